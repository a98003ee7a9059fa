// FOVScaler: keeps the 3D camera's view steady across screen shapes: narrow phones keep the
// horizontal view of a 9:16 screen, wider screens keep its vertical view of 60 degrees.
#pragma once

#include "engine/core/Core.h"
#include "engine/render/Camera.h"

namespace game {

class FOVScaler : public engine::Component {
public:
    engine::Ref<engine::Camera> cam;  // run time: the main camera, taken at the first frame
    bool isVirtualCamera = false;     // a virtual camera's view is the rig's business: do nothing
    bool updateInEditor = false;      // refit every frame (follows window resizes)
    // Horizontal angle, degrees, of a 60 degree vertical view on a 9:16 screen.
    float defaultFOV = 35.98339f;
    float defaultAspect = 0.5625f;  // 9:16, fixed

    // The vertical angle, degrees, for a picture of that aspect: 2·atan(tan(defaultFOV / 2) / a) with
    // a = min(aspect, defaultAspect). An aspect that is not finite and positive counts as
    // defaultAspect; defaultAspect likewise falls back to 9:16 and defaultFOV is clamped to 1..179.
    static float VerticalFieldOfView(float aspect, float defaultFOV, float defaultAspect);
    // The horizontal angle, degrees, of a vertical angle at an aspect: the defaultFOV that keeps
    // `verticalDegrees` on screens of that aspect (60 at 9:16 gives the default 35.98339). The vertical
    // angle is clamped to 1..179; an unusable aspect counts as 9:16.
    static float HorizontalForVertical(float verticalDegrees, float aspect);

    // Sets the camera's vertical angle for the current screen; a screen without a size counts as 9:16.
    void Fit();

    void Start() override;
    void Update() override;
    void OnValidate() override { Start(); }
};

}  // namespace game
