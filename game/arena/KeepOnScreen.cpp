#include "game/arena/KeepOnScreen.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace game {

glm::vec2 KeepOnScreen::Fit(glm::vec2 at, glm::vec2 half, glm::vec4 area, float margin) {
    glm::vec2 out = at;
    for (int axis = 0; axis < 2; ++axis) {
        const float lo = area[axis] + margin + half[axis];
        const float hi = area[axis] + area[axis + 2] - margin - half[axis];
        // For an area from 0 to 1000, margin 6 and half size 100, the limits are 106 and 894, so
        // 950 becomes 894. std::clamp requires lo <= hi, hence the separate case for a label that
        // is too large.
        out[axis] = lo > hi ? area[axis] + area[axis + 2] * 0.5f : std::clamp(at[axis], lo, hi);
    }
    return out;
}

void KeepOnScreen::Start() {
    rest_ = transform().localPosition();
}

engine::Camera* KeepOnScreen::Camera() {
    if (!camera_) camera_ = engine::RenderWorld::Of(engine()).mainCamera();
    return static_cast<engine::Camera*>(camera_.get());
}

namespace {

// The last inverse of a camera's projection × view, for the labels that follow in the same frame
// (every label of a frame sees the same camera unless it moved in between, and then the matrices
// differ and the inverse is taken afresh). Keyed by the bits of both matrices: the inverse is a
// function of them alone.
struct InverseMemo {
    glm::mat4 view{0.0f}, projection{0.0f}, inverse{1.0f};
    bool valid = false;
};

bool SameBits(const glm::mat4& a, const glm::mat4& b) {
    return std::memcmp(&a, &b, sizeof(glm::mat4)) == 0;
}

const glm::mat4& InverseOf(const glm::mat4& view, const glm::mat4& projection) {
    thread_local InverseMemo memo;
    if (!memo.valid || !SameBits(memo.view, view) || !SameBits(memo.projection, projection)) {
        memo.view = view;
        memo.projection = projection;
        memo.inverse = glm::inverse(projection * view);
        memo.valid = true;
    }
    return memo.inverse;
}

}  // namespace

void KeepOnScreen::LateUpdate() {
    engine::Transform& own = transform();
    engine::Camera* cam = Camera();
    if (!cam) {
        if (own.localPosition() != rest_) own.SetLocalPosition(rest_);
        return;
    }
    // Each value below is what the Transform and Camera accessors give (the same expressions in the
    // same order, so the same bits), read once: the label's parent matrix serves both its place at
    // rest and the world-to-local step at the end; the camera's pose serves the view matrix, its
    // axes and the screen-to-world step.
    const engine::Transform* parent = own.parent();
    const glm::mat4 parentMatrix = parent ? parent->localToWorldMatrix() : glm::mat4(1.0f);
    const glm::vec3 world = parent ? glm::vec3(parentMatrix * glm::vec4(rest_, 1.0f)) : rest_;
    const engine::Transform& camT = cam->transform();
    const glm::vec3 eye = camT.position();
    const glm::quat turn = camT.rotation();
    const glm::vec3 forward = turn * glm::vec3(0, 0, 1);
    const glm::vec3 up = turn * glm::vec3(0, 1, 0);
    const glm::vec4 rect = cam->pixelRect();
    const glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
    engine::SafeArea a = engine().platform().GetSafeArea();
    const glm::ivec2 screen = cam->screenSize();
    // Everything the place below is worked out from; the same as last frame, the same place.
    const Inputs inputs{parentMatrix,
                        rest_,
                        eye,
                        turn,
                        rect,
                        {cam->fieldOfView, cam->nearClipPlane, cam->farClipPlane, cam->orthographicSize},
                        cam->orthographic ? 1u : 0u,
                        parent ? 1u : 0u,
                        parentScale,
                        own.localScale(),
                        {a.x, a.y, a.width, a.height},
                        screen,
                        halfExtent,
                        marginPixels};
    if (haveLast_ && std::memcmp(&inputs, &lastInputs_, sizeof(Inputs)) == 0) {
        if (own.localPosition() != lastPlace_) own.SetLocalPosition(lastPlace_);
        return;
    }
    const glm::mat4 view = glm::lookAtLH(eye, eye + forward, up);
    const glm::mat4 projection = cam->ProjectionMatrix();
    const auto toScreen = [&](const glm::vec3& p) {
        const glm::vec4 v = view * glm::vec4(p, 1.0f);
        const glm::vec4 clip = projection * v;
        const float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
        const glm::vec2 ndc = glm::vec2(clip) / w;
        return glm::vec3(rect.x + (ndc.x * 0.5f + 0.5f) * rect.z, rect.y + (ndc.y * 0.5f + 0.5f) * rect.w, v.z);
    };
    const glm::vec3 s = toScreen(world);
    // Behind the camera: nothing to keep on screen, the label rests over its robot.
    glm::vec3 place = rest_;
    if (s.z > 0.0f) {
        // Pixels per world unit at the label's depth, along the camera's right and up.
        const glm::vec3 sx = toScreen(world + turn * glm::vec3(1, 0, 0));
        const glm::vec3 sy = toScreen(world + up);
        const glm::vec3 scale = glm::abs(parent ? parentScale * own.localScale() : own.localScale());
        const glm::vec2 half{halfExtent.x * glm::length(glm::vec2(sx - s)) * scale.x,
                             halfExtent.y * glm::length(glm::vec2(sy - s)) * scale.y};
        if (!(a.width > 0.0f && a.height > 0.0f))
            a = {0.0f, 0.0f, static_cast<float>(screen.x), static_cast<float>(screen.y)};
        const glm::vec2 fit = Fit(glm::vec2(s), half, {a.x, a.y, a.width, a.height}, marginPixels);
        if (fit != glm::vec2(s)) {
            // The point at the fitted pixel and the label's depth (Camera::ScreenToWorldPoint).
            const glm::vec2 ndc((fit.x - rect.x) / std::max(rect.z, 1.0f) * 2.0f - 1.0f,
                                (fit.y - rect.y) / std::max(rect.w, 1.0f) * 2.0f - 1.0f);
            const glm::mat4& inv = InverseOf(view, projection);
            glm::vec4 nearP = inv * glm::vec4(ndc, -1.0f, 1.0f);
            glm::vec4 farP = inv * glm::vec4(ndc, 1.0f, 1.0f);
            nearP /= nearP.w;
            farP /= farP.w;
            const glm::vec3 origin = glm::vec3(nearP);
            const glm::vec3 d = glm::vec3(farP) - glm::vec3(nearP);
            const float len = glm::length(d);
            const glm::vec3 direction = len > 1e-9f ? d / len : forward;
            const float along = glm::dot(direction, forward);
            const glm::vec3 target = cam->orthographic || std::abs(along) < 1e-6f
                                         ? origin + forward * (s.z - cam->nearClipPlane)
                                         : eye + direction * (s.z / along);
            place = parent ? glm::vec3(glm::inverse(parentMatrix) * glm::vec4(target, 1.0f)) : target;
        }
    }
    lastInputs_ = inputs;
    lastPlace_ = place;
    haveLast_ = true;
    if (own.localPosition() != place) own.SetLocalPosition(place);
}

}  // namespace game
