// uicamera: stacks a UI camera over the scene camera: the same vertical angle, depth-only clearing
// so it draws over the scene's picture, and a draw order after it.
#pragma once

#include "engine/core/Core.h"
#include "engine/render/Camera.h"

namespace game {

class uicamera : public engine::Component {
public:
    static constexpr float kDepth = 3.0f;  // draw order of the UI camera (the scene camera is lower)

    engine::Ref<engine::Camera> cam;        // the UI camera
    engine::Ref<engine::Camera> refCamera;  // the scene camera whose vertical angle it copies

    // Without a UI camera nothing happens; without a scene camera the angle is left as it is.
    void Fit();

    void Start() override { Fit(); }
    void OnValidate() override { Fit(); }
};

}  // namespace game
