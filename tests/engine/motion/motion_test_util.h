// Shared fixture for the motion tests: a headless engine at 60 frames per second with the tween
// service installed and one object to animate.
#pragma once

#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/motion/Motion.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace motiontest {

class MotionFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    engine::HeadlessPlatform platform;
    engine::Engine eng{platform, {MAGBOTS_ASSET_DIR}};
    engine::TweenSystem& tweens = engine::TweenSystem::Install(eng);
    engine::GameObject& box = eng.activeScene().CreateGameObject("Box");

    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng.Tick();
    }
    // Frames covering `seconds` of time (rounded down), so the next frame is the first one past it.
    void Seconds(double seconds) { Frames(static_cast<int>(std::floor(seconds / kFrame + 1e-6))); }
};

}  // namespace motiontest
