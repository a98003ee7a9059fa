// AnalyticsCatalogue: the content of the level director's reports — parameter lists in their fixed
// order, progression names, and the full start, end and tutorial reports across the three clients.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/analytics/AnalyticsClients.h"
#include "game/analytics/EventParams.h"

namespace game {

// What the level director knows about the level in play.
struct LevelReport {
    std::int32_t levelNumber = 1;  // one-based level number (the level spawner's levelNumber)
    std::int32_t levelName = 1;    // number of the level template in play (the spawner's levelName)
    std::int32_t levelCount = 0;   // SaveData.levelStarts, after the director's increment at level start
    std::int32_t loops = 0;        // the spawner's loops; reported as loops + 1
};

class AnalyticsCatalogue {
public:
    // "level_number", "level_name", "level_count", "level_loop", "level_random" "False",
    // "level_type" "normal".
    static EventParams LevelStartParams(const LevelReport& level);
    // "level_number", "level_name", "level_count", "level_loop", "result" "win"/"lose", "continue" 0,
    // "level_random" "False", "level_type" "normal", "progress" 100 ("time" is added by LevelEnd).
    static EventParams LevelEndParams(const LevelReport& level, bool win);
    // "level_number", "step_name".
    static EventParams TutorialParams(std::int32_t levelNumber, std::string_view stepName);
    // "level_number".
    static EventParams ExampleParams(std::int32_t levelNumber);
    // "levelStart_" and the level number with at least four digits.
    static std::string LevelStartName(std::int32_t levelNumber);

    // The level start report: social "levelStart", progression Start "levelStart_NNNN" (both through
    // EventScript, which starts the level clock), then the publisher's level object for
    // `publisherLevel` (SA.GetLevel() + 1) gets its progression start. Returns that object, to be kept
    // for the end report.
    static std::shared_ptr<PublisherLevel> ReportLevelStart(const LevelReport& level, int publisherLevel);
    // The level end report: social "levelFinish" (with "time"), progression Complete/Fail, then
    // progression complete or failed on `levelEvent` (the object kept from the start; may be null when
    // the level never started, then the publisher hears nothing).
    static void ReportLevelEnd(const LevelReport& level, bool win, PublisherLevel* levelEvent);
    // Design and social event "tutorial" with the step, then the echo-only "tutorial".
    static void ReportTutorial(std::int32_t levelNumber, std::string_view stepName);
    // Design and social event "exampleEventName", then the echo-only "exampleEventName".
    static void ReportCustomExample(std::int32_t levelNumber);
};

}  // namespace game
