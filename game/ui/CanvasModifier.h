// CanvasModifier: sets up a UI canvas for the phone's screen: its camera, scaling with the screen from
// the 720 × 1280 reference, matching width on phones and height on tablets (by aspect ratio).
#pragma once

#include "engine/core/Core.h"

namespace engine {
class Camera;
}

namespace game {

// Width / height of the camera's picture in pixels. False when the screen has no usable size (a side
// below one pixel: a minimised window, a broken display mode), so callers keep their previous fit.
bool CameraAspect(const engine::Camera& camera, float& aspect);

class CanvasModifier : public engine::Component {
public:
    static constexpr float kReferenceWidth = 720.0f;
    static constexpr float kReferenceHeight = 1280.0f;

    // The scaler's match for a screen of that aspect: 0 (match width) when the aspect rounded down to
    // a tenth is at most 0.5 (every phone up to 0.59, 9:16 is 0.5625), else 1 (match height: 0.6 and
    // wider, tablets). A hair of slack keeps an exact 0.6 that float arithmetic gave as 0.5999999
    // on the tablet side. Non-finite or non-positive aspects count as 9:16.
    static float MatchForAspect(float aspect);

    // The whole fit: camera, then the scaler's mode, reference and match.
    void Apply();
    // Design-time reset: the canvas draws as a screen-space overlay.
    void Reset();

    void Awake() override { Apply(); }
    // A scene may build its canvases before its camera: the match is then taken at the first frame.
    void Start() override {
        if (!matchedWithCamera_) Apply();
    }
    void OnValidate() override { Apply(); }

private:
    bool matchedWithCamera_ = false;
};

}  // namespace game
