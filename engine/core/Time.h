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
    // Frames that ran play; frames paused in the background do not count.
    std::int64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // Seconds per physics step.
    float fixedDeltaTime = 0.02f;
    // Multiplies real time into game time; 0 freezes gameplay (fades and timers keep running).
    float timeScale = 1.0f;
    // Upper bound of one frame's scaled delta, so a stall never triggers a burst of fixed steps. On a
    // real clock (a window) it bounds the unscaled delta too: a frame stalled by dragging the window,
    // a busy machine or a blocking dialog counts as at most this much time of any kind. A headless
    // clock is exact, so its unscaled delta is the frame the caller chose.
    float maximumDeltaTime = 1.0f / 3.0f;
    // Upper bound of fixed steps in one frame (with the defaults a capped frame needs 17); steps due
    // beyond it are dropped, so a tiny step size cannot make each frame slower than the one before.
    int maximumFixedStepsPerFrame = 20;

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
