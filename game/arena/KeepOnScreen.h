// KeepOnScreen: keeps a world-space label (a robot's health bar and name tag) inside the screen's
// safe area. Each late frame the label starts from its place over the robot; when that place would
// put part of it under a notch or past a screen edge, it slides along the view plane (same depth)
// just far enough to be whole on screen again.
#pragma once

#include <glm/glm.hpp>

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
};

}  // namespace game
