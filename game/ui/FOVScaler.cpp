/*
 * Derives the camera's vertical angle from the picture's aspect and a reference horizontal angle.
 * Start takes the main camera and fits once; Update refits only while updateInEditor is set.
 * HorizontalForVertical is the inverse calculation, for working out a new reference angle.
 */
#include "game/ui/FOVScaler.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/render/RenderWorld.h"
#include "game/ui/CanvasModifier.h"

namespace game {

namespace {
constexpr float kNineBySixteen = 9.0f / 16.0f;

bool UsableAspect(float a) {
    return std::isfinite(a) && a > 0.0f;
}
}  // namespace

float FOVScaler::VerticalFieldOfView(float aspect, float defaultFOV, float defaultAspect) {
    if (!UsableAspect(defaultAspect)) defaultAspect = kNineBySixteen;
    if (!UsableAspect(aspect)) aspect = defaultAspect;
    if (!std::isfinite(defaultFOV)) defaultFOV = 60.0f;
    // Keeps the half angle below 90 degrees, where the tangent has no finite value.
    defaultFOV = std::clamp(defaultFOV, 1.0f, 179.0f);
    // With the default 35.98339, the tangent of the half angle is about 0.325. Aspect 0.5625 gives
    // 0.577, so 60 degrees; aspect 0.45 gives 0.722, so about 71.6. Wider pictures are capped at
    // defaultAspect and stay at 60.
    const float a = std::min(aspect, defaultAspect);
    const double halfHorizontal = glm::radians(static_cast<double>(defaultFOV)) * 0.5;
    return static_cast<float>(glm::degrees(2.0 * std::atan(std::tan(halfHorizontal) / a)));
}

float FOVScaler::HorizontalForVertical(float verticalDegrees, float aspect) {
    if (!UsableAspect(aspect)) aspect = kNineBySixteen;
    if (!std::isfinite(verticalDegrees)) verticalDegrees = 60.0f;
    verticalDegrees = std::clamp(verticalDegrees, 1.0f, 179.0f);
    const double halfVertical = glm::radians(static_cast<double>(verticalDegrees)) * 0.5;
    return static_cast<float>(glm::degrees(2.0 * std::atan(std::tan(halfVertical) * aspect)));
}

void FOVScaler::Fit() {
    engine::Camera* camera = cam.get();
    if (isVirtualCamera || !camera) return;
    float aspect = defaultAspect;
    if (!CameraAspect(*camera, aspect)) aspect = defaultAspect;
    camera->fieldOfView = VerticalFieldOfView(aspect, defaultFOV, defaultAspect);
}

void FOVScaler::Start() {
    if (isVirtualCamera) return;
    cam = engine::RenderWorld::Of(engine()).mainCamera();
    Fit();
}

void FOVScaler::Update() {
    if (updateInEditor) Fit();
}

}  // namespace game
