#include "game/arena/KeepOnScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace game {

glm::vec2 KeepOnScreen::Fit(glm::vec2 at, glm::vec2 half, glm::vec4 area, float margin) {
    glm::vec2 out = at;
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = area[axis] + margin + half[axis];
        const float hi = area[axis] + area[axis + 2] - margin - half[axis];
        out[axis] = lo > hi ? area[axis] + area[axis + 2] * 0.5f : std::clamp(at[axis], lo, hi);
    }
    return out;
}

void KeepOnScreen::Start() {
    rest_ = transform().localPosition;
}

engine::Camera* KeepOnScreen::Camera() {
    if (!camera_) camera_ = engine::RenderWorld::Of(engine()).mainCamera();
    return static_cast<engine::Camera*>(camera_.get());
}

void KeepOnScreen::LateUpdate() {
    if (transform().localPosition != rest_) transform().localPosition = rest_;
    engine::Camera* cam = Camera();
    if (!cam) return;
    const glm::vec3 world = transform().position();
    // The camera's matrices once for the three points (each Camera::WorldToScreenPoint builds both
    // again); the same arithmetic, so the same pixels.
    const glm::mat4 view = cam->ViewMatrix();
    const glm::mat4 projection = cam->ProjectionMatrix();
    const glm::vec4 rect = cam->pixelRect();
    const auto toScreen = [&](const glm::vec3& p) {
        const glm::vec4 v = view * glm::vec4(p, 1.0f);
        const glm::vec4 clip = projection * v;
        const float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
        const glm::vec2 ndc = glm::vec2(clip) / w;
        return glm::vec3(rect.x + (ndc.x * 0.5f + 0.5f) * rect.z, rect.y + (ndc.y * 0.5f + 0.5f) * rect.w, v.z);
    };
    const glm::vec3 s = toScreen(world);
    if (!(s.z > 0.0f)) return;  // behind the camera: nothing to keep on screen
    // Pixels per world unit at the label's depth, along the camera's right and up.
    const glm::vec3 sx = toScreen(world + cam->transform().right());
    const glm::vec3 sy = toScreen(world + cam->transform().up());
    const glm::vec3 scale = glm::abs(transform().lossyScale());
    const glm::vec2 half{halfExtent.x * glm::length(glm::vec2(sx - s)) * scale.x,
                         halfExtent.y * glm::length(glm::vec2(sy - s)) * scale.y};
    engine::SafeArea a = engine().platform().GetSafeArea();
    const glm::ivec2 screen = cam->screenSize();
    if (!(a.width > 0.0f && a.height > 0.0f))
        a = {0.0f, 0.0f, static_cast<float>(screen.x), static_cast<float>(screen.y)};
    const glm::vec2 fit = Fit(glm::vec2(s), half, {a.x, a.y, a.width, a.height}, marginPixels);
    if (fit == glm::vec2(s)) return;
    transform().SetPosition(cam->ScreenToWorldPoint({fit.x, fit.y, s.z}));
}

}  // namespace game
