/*
 * Turns game events into calls on the analytics clients and echoes them to the log. The reports
 * are static and work without a live component; the instance registered in Awake adds only the
 * level clock, which a level start resets and LateUpdate advances. Reports with parameters go to
 * the social client, custom ones also to the progression client, while the overloads that take
 * just a name or level number use the progression client or only the echo.
 */
#include "game/analytics/EventScript.h"

#include <cstdlib>
#include <limits>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/frame/SA.h"

namespace game {

bool EventScript::debug = true;
EventScript* EventScript::eventScript = nullptr;

void EventScript::Awake() {
    // The first instance stays in charge. A later one is disabled and never becomes the target of
    // the static reports.
    if (eventScript && eventScript != this) {
        SetEnabled(false);
        return;
    }
    eventScript = this;
}

void EventScript::LateUpdate() {
    if (!_startCountLevelTime) return;
    // Summed in double first; the float is only a copy, so its rounding never feeds back into the
    // count.
    levelSeconds_ += engine().time().unscaledDeltaTime();
    _levelTime = static_cast<float>(levelSeconds_);
}

void EventScript::OnDestroy() {
    // A disabled duplicate must not unregister the active dispatcher when it is destroyed.
    if (eventScript == this) eventScript = nullptr;
}

void EventScript::RestartLevelClock() {
    levelSeconds_ = 0.0;
    _levelTime = 0.0f;
    _startCountLevelTime = true;
}

// Resets static state only. A component that is still alive keeps its clock fields, but level
// starts and ends no longer reach it.
void EventScript::ResetProcess() {
    eventScript = nullptr;
    debug = true;
}

// ---- public reports ----------------------------------------------------------------------------

void EventScript::LevelStart(const EventParams& infos) {
    SendLevelStart(infos);
    Echo("level_start", &infos);
    if (eventScript) eventScript->RestartLevelClock();
}

void EventScript::LevelStart(const std::string& eventName) {
    Analytics::progression().ProgressionEvent(ProgressionStatus::Start, eventName);
    Echo(eventName, nullptr);
    if (eventScript) eventScript->RestartLevelClock();
}

// Takes the parameters by value because "time" is added before sending, and the caller's set must
// stay as it was.
void EventScript::LevelEnd(EventParams infos) {
    double seconds = 0.0;
    if (eventScript) {
        // Stops the count but keeps the total, so a second call before the next level start
        // reports the same time. With no dispatcher the time is 0.
        eventScript->_startCountLevelTime = false;
        seconds = eventScript->levelSeconds_;
    }
    // Truncated to whole seconds; the bound keeps the conversion defined on absurdly long sessions.
    constexpr double kMaxSeconds = std::numeric_limits<std::int32_t>::max();
    // 83.9 seconds gives 83. Values from 2147483647 up are capped, and negative or NaN input ends
    // as 0, because casting an out-of-range double to an integer is undefined.
    const std::int32_t whole = seconds >= kMaxSeconds
                                   ? std::numeric_limits<std::int32_t>::max()
                                   : static_cast<std::int32_t>(seconds > 0.0 ? seconds : 0.0);
    // Must precede the send and the echo so both carry it. A "time" passed in by the caller is
    // overwritten in its place.
    infos.Set("time", whole);

    const EventValue* result = infos.Find("result");
    if (!result) engine::Log::Warning("EventScript: level end without \"result\", reported as failed");
    // The match is exact, so "Win" counts as failed. Both branches send the same "levelFinish"
    // event, and only the "result" parameter tells a receiver how the level ended.
    if (result && EventValueText(*result) == "win")
        SendLevelCompleted(infos);
    else
        SendLevelFailed(infos);
    Echo("level_finish", &infos);
}

// Does not touch the level clock, and no time is reported.
void EventScript::LevelEnd(int level, bool win) {
    const std::string name = (win ? "levelComplete_" : "levelFail_") + FormatLevelNumber(level);
    Analytics::progression().ProgressionEvent(win ? ProgressionStatus::Complete : ProgressionStatus::Fail,
                                              name);
    Echo(name, nullptr);
}

void EventScript::CustomEvent(const std::string& eventName, const EventParams& infos) {
    SendCustomEvent(eventName, infos);
    Echo(eventName, &infos);
}

void EventScript::CustomEvent(const std::string& eventName) {
    Echo(eventName, nullptr);
}

void EventScript::NextScene() {
    SA::onStart.Clear();
    SA::onEnd.Clear();
}

void EventScript::LoadSceneFinished() {}

void EventScript::ShowBanner() {}

void EventScript::HideBanner() {}

// ---- formatting --------------------------------------------------------------------------------

std::string EventScript::FormatLevelNumber(std::int64_t level) {
    const bool negative = level < 0;
    // Magnitude as unsigned so the most negative value has one too.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(level + 1)) + 1u : static_cast<std::uint64_t>(level);
    std::string digits = std::to_string(magnitude);
    // The sign is added after padding, so it does not count towards the four digits.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// Title "level_finish" with result "win" and time 83 gives "level_finish\nresult = win\ntime =
// 83\n". Null and empty parameters both give just the title line.
std::string EventScript::EchoText(const std::string& title, const EventParams* infos) {
    std::string text = title;
    text += '\n';
    if (infos) {
        for (const auto& [key, value] : *infos) {
            text += key;
            text += " = ";
            text += EventValueText(value);
            text += '\n';
        }
    }
    return text;
}

void EventScript::Echo(const std::string& title, const EventParams* infos) {
    // Checked before the text is built, so a disabled echo costs no string work.
    if (!debug) return;
    engine::Log::Info(EchoText(title, infos));
}

// ---- senders -----------------------------------------------------------------------------------

void EventScript::SendLevelStart(const EventParams& infos) {
    Analytics::social().LogAppEvent("levelStart", std::nullopt, infos);
}

void EventScript::SendLevelStart(const std::string& eventName) {
    Analytics::progression().ProgressionEvent(ProgressionStatus::Start, eventName);
}

void EventScript::SendLevelCompleted(const EventParams& infos) {
    Analytics::social().LogAppEvent("levelFinish", std::nullopt, infos);
}

void EventScript::SendLevelCompleted(const std::string& eventName) {
    Analytics::progression().ProgressionEvent(ProgressionStatus::Complete, eventName);
}

void EventScript::SendLevelFailed(const EventParams& infos) {
    Analytics::social().LogAppEvent("levelFinish", std::nullopt, infos);
}

void EventScript::SendLevelFailed(const std::string& eventName) {
    Analytics::progression().ProgressionEvent(ProgressionStatus::Fail, eventName);
}

void EventScript::SendCustomEvent(const std::string& eventName, const EventParams& infos) {
    // The design event goes out before the social one, an order that shows up when both clients
    // record into one list.
    Analytics::progression().DesignEvent(eventName, infos, false);
    Analytics::social().LogAppEvent(eventName, std::nullopt, infos);
}

}  // namespace game
