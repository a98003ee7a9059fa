// The bot's thumb: one finger on the headless platform's scripted input. It taps UI controls where
// the layout put them (only once the control is really the topmost thing under that point) and
// presses, drags and releases the floating joystick as a player's thumb would.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace engine {
class UiSystem;
}

namespace sim {

class Thumb {
public:
    Thumb(engine::Engine& engine, engine::HeadlessPlatform& platform);

    // Window pixels (origin bottom left) of the centre of a UI element after the last layout; false
    // when it has no rectangle.
    bool CentreOf(const engine::GameObject& go, glm::vec2& at) const;
    // A point of `go` where a tap would reach it (or a child): it is active, laid out and the topmost
    // raycast target there belongs to it. The centre when possible.
    bool TapPoint(const engine::GameObject& go, glm::vec2& at) const;
    bool CanTap(const engine::GameObject& go) const;
    // Presses and releases on that point over two frames (runs them). False when the control cannot
    // be tapped now; the frames are not run then.
    bool Tap(engine::GameObject& go);

    // Joystick: touch down at `at` (pixels) in the next frame.
    void Press(glm::vec2 at);
    // Moves the held finger to `at` in the next frame.
    void MoveTo(glm::vec2 at);
    // Lifts the finger in the next frame (no-op when not down).
    void Release();
    bool down() const { return down_; }
    glm::vec2 pressedAt() const { return pressAt_; }
    glm::vec2 position() const { return position_; }

    // A point of the lower middle of the screen that no raycast target covers, where a thumb rests to
    // steer; false when the whole screen is covered.
    bool FreeSpot(glm::vec2& at) const;
    // A spot (shares of the screen, origin bottom left) FreeSpot tries before its own list; the
    // screenshot tour rests the thumb below the car so the joystick does not hide it.
    void PreferRestingSpot(glm::vec2 share) {
        preferred_ = share;
        hasPreferred_ = true;
    }
    // The path of the topmost raycast target at a window point, or "nothing" (for messages).
    std::string WhatIsAt(glm::vec2 at) const;

private:
    engine::Engine& eng_;
    engine::HeadlessPlatform& platform_;
    engine::UiSystem* ui_ = nullptr;
    bool down_ = false;
    glm::vec2 pressAt_{0.0f}, position_{0.0f};
    glm::vec2 preferred_{0.5f, 0.35f};
    bool hasPreferred_ = false;
};

}  // namespace sim
