// EventScript: the single analytics dispatcher on the boot object. Reports level starts, level ends
// and custom events to the analytics clients, echoes every report to the log and runs the level clock.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "game/analytics/AnalyticsClients.h"
#include "game/analytics/EventParams.h"

namespace game {

class EventScript : public engine::Component {
public:
    // Echo every report to the platform log (information level).
    static bool debug;
    // The single dispatcher; a second EventScript disables itself.
    static EventScript* eventScript;

    // The level clock: real (unscaled) seconds since the last level start, counted in LateUpdate.
    bool _startCountLevelTime = false;
    float _levelTime = 0.0f;  // seconds, >= 0 (mirrors the double-precision count below)

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Social app event "levelStart" with `infos`; echo "level_start"; resets and starts the level clock.
    static void LevelStart(const EventParams& infos);
    // Progression Start named `eventName`; echo with no parameters; resets and starts the level clock.
    static void LevelStart(const std::string& eventName);
    // Stops the level clock and appends "time" (whole seconds, truncated); social app event
    // "levelFinish" (completed when infos["result"] is "win", failed otherwise); echo "level_finish".
    static void LevelEnd(EventParams infos);
    // Progression Complete "levelComplete_0007" or Fail "levelFail_0007"; echo with no parameters.
    static void LevelEnd(int level, bool win);
    // Design event (fields not merged) and social app event `eventName` with `infos`; echo.
    static void CustomEvent(const std::string& eventName, const EventParams& infos);
    // Echo only; no client receives it.
    static void CustomEvent(const std::string& eventName);
    // Empties SA.onStart and SA.onEnd; the frame calls it just before a scene reload.
    static void NextScene();
    // Called after the loaders request the game scene; nothing to do.
    static void LoadSceneFinished();
    // Banner placeholders (no ad network); nothing calls them.
    static void ShowBanner();
    static void HideBanner();

    // A level number with at least four digits, zero-padded: 7 → "0007", 12345 → "12345", -7 → "-0007".
    static std::string FormatLevelNumber(std::int64_t level);
    // The debug echo text: title, "\n", then "key = value\n" per parameter in order.
    static std::string EchoText(const std::string& title, const EventParams* infos);

    // Forgets the dispatcher and restores `debug` (tests start each case from a fresh process state).
    static void ResetProcess();

private:
    void RestartLevelClock();
    // Counted in double so that long sessions lose no frame time to float rounding.
    double levelSeconds_ = 0.0;
    static void Echo(const std::string& title, const EventParams* infos);

    static void SendLevelStart(const EventParams& infos);
    static void SendLevelStart(const std::string& eventName);
    static void SendLevelCompleted(const EventParams& infos);
    static void SendLevelCompleted(const std::string& eventName);
    static void SendLevelFailed(const EventParams& infos);
    static void SendLevelFailed(const std::string& eventName);
    static void SendCustomEvent(const std::string& eventName, const EventParams& infos);
};

}  // namespace game
