// Frame time. Scaled time drives gameplay; unscaled (real) time drives fades, timers and UI.
#pragma once

#include <cstdint>

namespace engine {

class Time {
public:
    // Seconds of scaled time this frame; inside FixedUpdate it is the fixed step.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime : deltaTime_; }
    // Seconds of real time this frame, whatever the time scale.
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Scaled seconds since start (double so long sessions keep frame precision).
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double unscaledTime() const { return unscaledTime_; }
    double fixedTime() const { return fixedTime_; }
    std::int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Seconds per physics step.
    float fixedDeltaTime = 0.02f;
    // Multiplies real time into game time; 0 freezes gameplay (fades and timers keep running).
    float timeScale = 1.0f;
    // Upper bound of one frame's scaled delta, so a stall never triggers a burst of fixed steps.
    float maximumDeltaTime = 1.0f / 3.0f;

private:
    friend class Engine;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    double fixedTime_ = 0.0;
    std::int64_t frameCount_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace engine
