// KeepOnScreen: keeps a world-space label (a robot's health bar and name tag) inside the screen's
// safe area. Each late frame the label starts from its place over the robot; when that place would
// put part of it under a notch or past a screen edge, it slides along the view plane (same depth)
// just far enough to be whole on screen again.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Core.h"

namespace engine {
class Camera;
}

namespace game {

class KeepOnScreen : public engine::Component {
public:
    // Half the label's width and height in its own units (canvas units on a world-space canvas),
    // around its position.
    glm::vec2 halfExtent{120.0f, 60.0f};
    float marginPixels = 6.0f;  // kept free between the label and the safe area's edge

    // The on-screen centre (pixels, origin bottom left) of a label of half size `half` (pixels)
    // centred at `at`, moved the least so it lies inside `area` less `margin`: unchanged when it
    // already fits; centred on an axis where the area is narrower than the label.
    static glm::vec2 Fit(glm::vec2 at, glm::vec2 half, glm::vec4 area, float margin);

    void Start() override;
    void LateUpdate() override;

private:
    engine::Camera* Camera();
    engine::Ref<engine::Component> camera_;
    glm::vec3 rest_{0.0f};
    // What the last place was worked out from (compared bit for bit; every member is 4-byte words,
    // so there is no padding), and that place.
    struct Inputs {
        glm::mat4 parentMatrix;
        glm::vec3 rest, eye;
        glm::quat turn;
        glm::vec4 pixelRect;
        glm::vec4 lens;  // field of view, near, far, orthographic size
        std::uint32_t orthographic, hasParent;
        glm::vec3 parentScale, localScale;
        glm::vec4 safeArea;
        glm::ivec2 screen;
        glm::vec2 halfExtent;
        float margin;
    };
    static_assert(sizeof(Inputs) == (16 + 3 + 3 + 4 + 4 + 4 + 2 + 3 + 3 + 4 + 2 + 2 + 1) * 4, "no padding");
    Inputs lastInputs_{};
    glm::vec3 lastPlace_{0.0f};
    bool haveLast_ = false;
};

}  // namespace game
