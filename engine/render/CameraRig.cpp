/*
 * Chooses one enabled virtual camera per Step, works out its pose and writes it to the rig's own
 * transform and Camera. State() only computes a pose; Apply() writes it. When the winner changes,
 * Step stores the current view as the blend's start and then moves from it towards the winner's
 * live pose. Virtual cameras and rigs find each other through lists in the RenderWorld, which they
 * join on enable and leave on disable.
 */
#include "engine/render/CameraRig.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWorld.h"

namespace engine {

// The slope is zero at both ends, so motion starts and stops gently; 0.25 gives 0.0625 * 2.5 =
// 0.156.
float EaseInOut(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// ---- VirtualCamera ----

VirtualCamera::~VirtualCamera() {
    if (slot_ >= 0) OnDisable();
}

void VirtualCamera::OnEnable() {
    RenderWorld& world = RenderWorld::Of(engine());
    // A fresh stamp on each enable lets a re-enabled camera win ties again.
    activationStamp_ = world.NextActivationStamp();
    world.virtualCameras.Add(this, slot_);
}

void VirtualCamera::OnDisable() { RenderWorld::Of(engine()).virtualCameras.Remove(slot_); }

CameraPose VirtualCamera::State() const {
    const Transform& self = transform();
    CameraPose pose;
    pose.rotation = self.rotation();
    pose.fieldOfView = fieldOfView;
    // The pull-back uses this object's own rotation, before any look-at turn. With no rotation, a
    // target at the origin, offset (0, 2, 0) and distance 10, the position is (0, 2, -10).
    if (Transform* target = follow.get())
        pose.position = target->position() + followOffset - (pose.rotation * glm::vec3(0, 0, 1)) * cameraDistance;
    else
        pose.position = self.position();
    // Comes after the position is settled, because the aim direction is measured from there.
    if (Transform* aim = lookAt.get()) {
        const glm::vec3 dir = aim->position() - pose.position;
        // A target at the camera's own position gives no direction to normalize, so the rotation
        // stays.
        if (glm::length(dir) > 1e-5f) {
            const glm::vec3 f = glm::normalize(dir);
            // Straight up or down: keep the camera's own up so the turn stays defined.
            const glm::vec3 up = std::abs(f.y) > 0.9999f ? pose.rotation * glm::vec3(0, 1, 0) : glm::vec3(0, 1, 0);
            pose.rotation = glm::quatLookAtLH(f, up);
        }
    }
    return pose;
}

// ---- CameraRig ----

CameraRig::~CameraRig() {
    if (slot_ >= 0) OnDisable();
}

void CameraRig::OnEnable() { RenderWorld::Of(engine()).rigs.Add(this, slot_); }
void CameraRig::OnDisable() { RenderWorld::Of(engine()).rigs.Remove(slot_); }

void CameraRig::LateUpdate() {
    // Only when no system drives the rigs in the camera-rig hook of the frame.
    Engine& e = engine();
    if (e.FindSystem<CameraRigSystem>()) return;
    RenderWorld::Of(e).DriveCameraRigs(e.time().frameCount(), e.time().deltaTime(), e.time().unscaledDeltaTime());
}

float CameraRig::blendProgress() const {
    // Also guards the division, since isBlending() is false for a zero duration.
    if (!isBlending()) return 1.0f;
    return blendElapsed_ / blendDuration_;
}

float CameraRig::BlendTimeFor(VirtualCamera* from, VirtualCamera* to) const {
    for (const CameraBlend& b : customBlends) {
        // Tests id() for the wildcard, so an end that named a now destroyed camera does not start
        // matching every camera.
        const bool fromOk = !b.from.id() || b.from.get() == from;
        const bool toOk = !b.to.id() || b.to.get() == to;
        if (fromOk && toOk) return std::max(b.seconds, 0.0f);
    }
    return std::max(defaultBlend, 0.0f);
}

void CameraRig::Apply(const CameraPose& pose) {
    Transform& t = transform();
    t.SetPosition(pose.position);
    t.SetRotation(pose.rotation);
    if (pose.fieldOfView > 0.0f)
        if (Camera* cam = GetComponent<Camera>()) cam->fieldOfView = pose.fieldOfView;
}

void CameraRig::Step(float deltaTime) {
    // The winner: highest priority, then the most recently enabled.
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : RenderWorld::Of(engine()).virtualCameras.items())
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activationStamp() > best->activationStamp()))
            best = v;
    if (!best) {
        // With no active camera remembered, the next winner cuts in instead of blending.
        active_.reset();
        return;  // nothing to show: the camera stays where it is
    }

    VirtualCamera* previous = active_.get();
    const bool hadOne = static_cast<bool>(active_.id());  // a destroyed previous camera still blends
    if (best != previous) {
        const float seconds = hadOne ? BlendTimeFor(previous, best) : 0.0f;
        // Start from where the camera is now, so an interrupted blend carries on smoothly.
        blendFrom_.position = transform().position();
        blendFrom_.rotation = transform().rotation();
        const Camera* cam = GetComponent<Camera>();
        blendFrom_.fieldOfView = cam ? cam->fieldOfView : 0.0f;
        blendDuration_ = seconds;
        // The step that starts a blend adds no time, so it shows the starting pose; with zero
        // seconds the target is applied at once.
        blendElapsed_ = 0.0f;
        active_ = best;
    } else if (isBlending()) {
        // A negative delta counts as zero, so a blend cannot run backwards.
        blendElapsed_ += std::max(deltaTime, 0.0f);
    }

    // Evaluated on every step, so a blend follows a target that is still moving.
    const CameraPose target = best->State();
    if (!isBlending()) {
        Apply(target);
        return;
    }
    const float k = EaseInOut(blendElapsed_ / blendDuration_);
    CameraPose pose;
    pose.position = glm::mix(blendFrom_.position, target.position, k);
    pose.rotation = glm::slerp(blendFrom_.rotation, target.rotation, k);
    // Zero means "not set" rather than an angle, so mixing with it would wrongly narrow the view.
    // From 60 to 40 at k 0.5 gives 50.
    pose.fieldOfView = (target.fieldOfView > 0.0f && blendFrom_.fieldOfView > 0.0f)
                           ? glm::mix(blendFrom_.fieldOfView, target.fieldOfView, k)
                           : target.fieldOfView;
    Apply(pose);
}

}  // namespace engine
