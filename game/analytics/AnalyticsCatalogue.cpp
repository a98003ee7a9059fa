/*
 * Builds the parameter lists for level, tutorial and example events and sends each report through
 * EventScript, first with its parameters and then in a shorter form. Level reports also drive a
 * publisher level object: the start report fetches and returns it, and the caller passes it back
 * at the end. The class keeps no state between calls, so that hand-over is the only link between
 * the two.
 */
#include "game/analytics/AnalyticsCatalogue.h"

#include "game/analytics/EventScript.h"

namespace game {

EventParams AnalyticsCatalogue::LevelStartParams(const LevelReport& level) {
    EventParams p;
    p.Reserve(6);
    p.Set("level_number", level.levelNumber);
    p.Set("level_name", level.levelName);
    p.Set("level_count", level.levelCount);
    // loops counts from 0: the first pass is reported as 1, and loops = 2 as 3.
    p.Set("level_loop", level.loops + 1);
    p.Set("level_random", "False");
    p.Set("level_type", "normal");
    return p;
}

EventParams AnalyticsCatalogue::LevelEndParams(const LevelReport& level, bool win) {
    EventParams p;
    p.Reserve(10);  // room for the "time" EventScript appends
    p.Set("level_number", level.levelNumber);
    p.Set("level_name", level.levelName);
    p.Set("level_count", level.levelCount);
    p.Set("level_loop", level.loops + 1);
    p.Set("result", win ? "win" : "lose");
    p.Set("continue", 0);
    p.Set("level_random", "False");
    p.Set("level_type", "normal");
    p.Set("progress", 100);
    return p;
}

EventParams AnalyticsCatalogue::TutorialParams(std::int32_t levelNumber, std::string_view stepName) {
    EventParams p;
    p.Set("level_number", levelNumber);
    p.Set("step_name", std::string(stepName));
    return p;
}

EventParams AnalyticsCatalogue::ExampleParams(std::int32_t levelNumber) {
    EventParams p;
    p.Set("level_number", levelNumber);
    return p;
}

std::string AnalyticsCatalogue::LevelStartName(std::int32_t levelNumber) {
    // Level 7 gives "levelStart_0007"; 12345 keeps all five digits.
    return "levelStart_" + EventScript::FormatLevelNumber(levelNumber);
}

std::shared_ptr<PublisherLevel> AnalyticsCatalogue::ReportLevelStart(const LevelReport& level,
                                                                     int publisherLevel) {
    EventScript::LevelStart(LevelStartParams(level));
    EventScript::LevelStart(LevelStartName(level.levelNumber));
    std::shared_ptr<PublisherLevel> levelEvent = Analytics::publisher().GetLevel(publisherLevel);
    // A null level object skips only the publisher, and the caller then gets null back.
    if (levelEvent) levelEvent->ProgressionStart();
    return levelEvent;
}

// levelEvent is borrowed for the call; the caller's shared_ptr must keep it alive until this
// returns.
void AnalyticsCatalogue::ReportLevelEnd(const LevelReport& level, bool win, PublisherLevel* levelEvent) {
    EventScript::LevelEnd(LevelEndParams(level, win));
    EventScript::LevelEnd(level.levelNumber, win);
    // Both EventScript reports have already gone out here, so they don't depend on the publisher
    // object.
    if (!levelEvent) return;
    if (win)
        levelEvent->ProgressionComplete();
    else
        levelEvent->ProgressionFailed();
}

void AnalyticsCatalogue::ReportTutorial(std::int32_t levelNumber, std::string_view stepName) {
    EventScript::CustomEvent("tutorial", TutorialParams(levelNumber, stepName));
    EventScript::CustomEvent("tutorial");
}

void AnalyticsCatalogue::ReportCustomExample(std::int32_t levelNumber) {
    EventScript::CustomEvent("exampleEventName", ExampleParams(levelNumber));
    EventScript::CustomEvent("exampleEventName");
}

}  // namespace game
