#include "game/ui/CanvasModifier.h"

#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Canvas.h"

namespace game {

bool CameraAspect(const engine::Camera& camera, float& aspect) {
    const glm::ivec2 screen = camera.engine().platform().ScreenSize();
    if (screen.x < 1 || screen.y < 1) return false;
    const glm::vec4 r = camera.pixelRect();
    // Written as a negated >= so that a NaN side is rejected too.
    if (!(r.z >= 1.0f) || !(r.w >= 1.0f)) return false;  // a viewport squeezed to nothing
    aspect = r.z / r.w;
    return true;
}

float CanvasModifier::MatchForAspect(float aspect) {
    if (!std::isfinite(aspect) || aspect <= 0.0f) aspect = 0.5625f;
    // 0.5625 gives floor(5.6251) = 5, so 0.5 and match 0; 0.75 gives 7, so 0.7 and match 1.
    const double tenths = std::floor(static_cast<double>(aspect) * 10.0 + 1e-4);
    return tenths / 10.0 <= 0.5 ? 0.0f : 1.0f;
}

void CanvasModifier::Apply() {
    engine::Camera* mainCamera = engine::RenderWorld::Of(engine()).mainCamera();
    if (auto* canvas = GetComponent<engine::Canvas>()) canvas->worldCamera = mainCamera;

    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (!scaler) return;
    scaler->SetUiScaleMode(engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetScreenMatchMode(engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight);
    scaler->SetReferenceResolution({kReferenceWidth, kReferenceHeight});
    // Without a camera (or without a screen size) the match keeps its value.
    float aspect = 0.0f;
    if (!mainCamera) return;
    matchedWithCamera_ = true;
    if (CameraAspect(*mainCamera, aspect)) scaler->SetMatchWidthOrHeight(MatchForAspect(aspect));
}

void CanvasModifier::Reset() {
    if (auto* canvas = GetComponent<engine::Canvas>())
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceOverlay);
}

}  // namespace game
