// LevelTimer: the build phase's countdown, on the vehicle. It counts down while play is on and the
// vehicle may move, feeds the countdown display, and ends the build phase when time runs out.
#pragma once

#include "engine/core/Core.h"

namespace game {

class PlayerScript;
class TimerUIController;

class LevelTimer : public engine::Component {
public:
    static LevelTimer* Instance;

    float timer = 0.0f;      // seconds left
    float startTime = 0.0f;  // full length, seconds
    bool timesup = false;    // ran out; never counts again in this attempt
    engine::Ref<PlayerScript> player;
    engine::Ref<TimerUIController> timerUI;

    void SetTimer(float t);
    void FreezeTime();
    // Ends the pause of a magnet drop and gives 0.5 s back.
    void UnfreezeTime();
    // timer / startTime, 0 while no length was set (startTime 0).
    float Fill() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RunOut();
};

}  // namespace game
