// On-screen joystick driven by raw finger events: fixed (the base stays put) or floating (the base
// appears where the finger touches). Gives a direction in -1..1 per axis; visuals are wired by the UI.
#pragma once

#include <cstdint>
#include <functional>

#include <glm/glm.hpp>

#include "engine/input/InputSystem.h"

namespace engine {

// A rectangle on the screen in pixels, origin bottom left. Zero width or height: empty.
struct ScreenRect {
    glm::vec2 min{0.0f};
    glm::vec2 size{0.0f};
    bool empty() const { return size.x <= 0.0f || size.y <= 0.0f; }
    bool Contains(glm::vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

enum class JoystickMode { Fixed, Floating };

class VirtualJoystick : public FingerListener {
public:
    JoystickMode mode = JoystickMode::Floating;
    // Where a finger may take the stick. Empty: the whole screen (floating) or the base circle (fixed).
    ScreenRect area;
    // Fixed mode: centre of the base in pixels.
    glm::vec2 fixedCenter{0.0f};
    // Knob travel in UI units, and the UI's pixels per unit (the canvas scale factor).
    float radius = 150.0f;
    float pixelsPerUnit = 1.0f;
    // Deflections up to this fraction of the radius read as zero, 0..1.
    float deadZone = 0.0f;
    // Optional veto for a touch-down position, such as "the finger went down on a UI button".
    std::function<bool(glm::vec2 screenPosition)> ignoreTouch;

    // (x, y) in -1..1, length at most 1; zero while no finger holds the stick.
    glm::vec2 Direction() const { return direction_; }
    float Horizontal() const { return direction_.x; }
    float Vertical() const { return direction_.y; }
    bool held() const { return fingerSerial_ != 0; }
    // Platform id of the finger holding the stick, or -1.
    int fingerId() const { return fingerId_; }
    // For the visuals, in pixels: the base centre and the knob centre (the knob stays within the radius).
    glm::vec2 baseScreenPosition() const { return base_; }
    glm::vec2 knobScreenPosition() const { return knob_; }
    float radiusPixels() const;

    // Lets go of the stick (direction zero), as if the finger lifted.
    void Release();

    // The stick maths: a finger `offset` pixels from the base with the given travel gives a direction of
    // length at most 1; within the dead zone (a fraction of the travel) it is zero.
    static glm::vec2 ComputeDirection(glm::vec2 offset, float radiusPixels, float deadZone);

protected:
    void OnEnable() override { SetListening(true); }
    void OnDisable() override {
        SetListening(false);
        Release();
    }
    void OnFingerDown(const Finger& finger) override;
    void OnFingerMove(const Finger& finger) override;
    void OnFingerUp(const Finger& finger) override;

private:
    bool Accepts(glm::vec2 position) const;
    void Track(glm::vec2 position);

    std::uint32_t fingerSerial_ = 0;
    int fingerId_ = -1;
    glm::vec2 base_{0.0f};
    glm::vec2 knob_{0.0f};
    glm::vec2 direction_{0.0f};
};

}  // namespace engine
