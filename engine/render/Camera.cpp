#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/platform/Platform.h"
#include "engine/render/RenderWorld.h"

namespace engine {

Camera::~Camera() {
    // A slot of 0 or more means the list still holds this pointer, which must not outlive the
    // object.
    if (slot_ >= 0) OnDisable();
}
void Camera::OnEnable() { RenderWorld::Of(engine()).cameras.Add(this, slot_); }
void Camera::OnDisable() { RenderWorld::Of(engine()).cameras.Remove(slot_); }

glm::ivec2 Camera::screenSize() const { return glm::max(engine().platform().ScreenSize(), glm::ivec2(1)); }

glm::vec4 Camera::pixelRect() const {
    const glm::vec2 s = screenSize();
    // A rect of (0.5, 0, 0.5, 1) on a 1920×1080 screen gives (960, 0, 960, 1080).
    const glm::vec4 r = glm::clamp(rect, glm::vec4(0.0f), glm::vec4(1.0f));
    return {r.x * s.x, r.y * s.y, r.z * s.x, r.w * s.y};
}

float Camera::aspect() const {
    const glm::vec4 r = pixelRect();
    // Written as negated tests so that NaN also falls back to 1.
    if (!(r.z >= 1.0f) || !(r.w >= 1.0f)) return 1.0f;
    return r.z / r.w;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    return glm::lookAtLH(p, p + q * glm::vec3(0, 0, 1), q * glm::vec3(0, 1, 0));
}

glm::mat4 Camera::ProjectionMatrix(float aspectRatio) const {
    if (!(aspectRatio > 1e-4f) || !std::isfinite(aspectRatio)) aspectRatio = 1.0f;
    const float n = std::max(nearClipPlane, 1e-4f);
    // Keeps the depth range from being empty or reversed: near 0.3 with far 0.1 uses 0.301 as far.
    const float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        const float h = std::max(orthographicSize, 1e-4f);
        return glm::orthoLH_NO(-h * aspectRatio, h * aspectRatio, -h, h, n, f);
    }
    const float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
    return glm::perspectiveLH_NO(fov, aspectRatio, n, f);
}

const Camera::Kept& Camera::Matrices() const {
    const Transform& t = transform();
    const glm::vec3 p = t.position();
    const glm::quat q = t.rotation();
    const glm::vec4 rotation(q.x, q.y, q.z, q.w);
    const glm::vec4 r = pixelRect();
    const float lens[5] = {fieldOfView, nearClipPlane, farClipPlane, orthographicSize, orthographic ? 1.0f : 0.0f};
    // Compared as bytes: a NaN that stays is the same input, a -0 for a 0 merely recomputes.
    if (kept_.valid && std::memcmp(&kept_.position, &p, sizeof p) == 0 &&
        std::memcmp(&kept_.rotation, &rotation, sizeof rotation) == 0 &&
        std::memcmp(&kept_.pixelRect, &r, sizeof r) == 0 && std::memcmp(kept_.lens, lens, sizeof lens) == 0)
        return kept_;
    kept_.position = p;
    kept_.rotation = rotation;
    kept_.pixelRect = r;
    std::memcpy(kept_.lens, lens, sizeof lens);
    kept_.view = ViewMatrix();
    kept_.projection = ProjectionMatrix();
    kept_.inverseViewProjection = glm::inverse(kept_.projection * kept_.view);
    kept_.valid = true;
    return kept_;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const Kept& m = Matrices();
    const glm::vec4 view = m.view * glm::vec4(world, 1.0f);
    const glm::vec4 clip = m.projection * view;
    const float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    const glm::vec4 r = m.pixelRect;
    return {r.x + (ndc.x * 0.5f + 0.5f) * r.z, r.y + (ndc.y * 0.5f + 0.5f) * r.w, view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const CameraRay ray = ScreenPointToRay(glm::vec2(screen));
    // Distance along the ray that lies `screen.z` in front of the camera.
    const float along = glm::dot(ray.direction, transform().forward());
    const glm::vec3 eye = transform().position();
    // The ray starts on the near plane, so that distance is already covered: z 10 with near 0.3
    // moves 9.7.
    if (orthographic || std::abs(along) < 1e-6f) return ray.origin + transform().forward() * (screen.z - nearClipPlane);
    // `along` is the cosine between ray and forward: at 0.8, depth 8 needs 10 units along the ray.
    return eye + ray.direction * (screen.z / along);
}

CameraRay Camera::ScreenPointToRay(const glm::vec2& screen) const {
    const Kept& m = Matrices();
    const glm::vec4 r = m.pixelRect;
    const glm::vec2 ndc((screen.x - r.x) / std::max(r.z, 1.0f) * 2.0f - 1.0f,
                        (screen.y - r.y) / std::max(r.w, 1.0f) * 2.0f - 1.0f);
    const glm::mat4& inv = m.inverseViewProjection;
    glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
    nearP /= nearP.w;
    farP /= farP.w;
    CameraRay ray;
    ray.origin = glm::vec3(nearP);
    const glm::vec3 d = glm::vec3(farP) - glm::vec3(nearP);
    const float len = glm::length(d);
    ray.direction = len > 1e-9f ? d / len : transform().forward();
    return ray;
}

}  // namespace engine
