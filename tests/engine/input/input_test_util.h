// Shared fixture for the input tests: a headless engine with the input system installed and helpers
// that queue pointer events for the next frame.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/input/Input.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace inputtest {

class InputFixture : public ::testing::Test {
protected:
    using Phase = engine::PointerEvent::Phase;

    engine::HeadlessPlatform platform;
    engine::Engine eng{platform, {MAGBOTS_ASSET_DIR}};
    engine::InputSystem& input = engine::InputSystem::Install(eng);

    void Queue(Phase phase, int finger, glm::vec2 position) {
        platform.QueuePointer({phase, finger, position});
    }
    void Down(int finger, glm::vec2 p) { Queue(Phase::Down, finger, p); }
    void Move(int finger, glm::vec2 p) { Queue(Phase::Move, finger, p); }
    void Up(int finger, glm::vec2 p) { Queue(Phase::Up, finger, p); }
    void Key(int key, bool down, bool repeat = false) { platform.QueueKey({key, down, repeat}); }
    void Frame() { eng.Tick(); }
};

}  // namespace inputtest
