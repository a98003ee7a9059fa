// CameraRig and VirtualCamera: the rig on a Camera shows the enabled virtual camera of highest
// priority (ties: the most recently enabled) and blends with an ease in and out when that changes.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

// Where a virtual camera puts the real camera this frame.
struct CameraPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 0.0f;  // degrees; 0: leave the camera's own
};

class VirtualCamera : public Component {
public:
    int priority = 10;
    // With a follow target the camera sits at target + followOffset, pulled back by cameraDistance
    // along its view direction (this object's forward). Without one it sits at this object's position.
    Ref<Transform> follow;
    glm::vec3 followOffset{0.0f};
    float cameraDistance = 10.0f;
    // With a look-at target the camera turns to it; else it keeps this object's rotation.
    Ref<Transform> lookAt;
    float fieldOfView = 0.0f;  // degrees; 0: the camera keeps its own

    void Follow(Transform* target) { follow = target; }
    void LookAt(Transform* target) { lookAt = target; }
    CameraPose State() const;
    ~VirtualCamera() override;
    // Stamp of the last enable (larger: more recent).
    std::uint64_t activationStamp() const { return activationStamp_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    int slot_ = -1;
    std::uint64_t activationStamp_ = 0;
};

// A blend time for one change of camera; null ends match any camera.
struct CameraBlend {
    Ref<VirtualCamera> from;
    Ref<VirtualCamera> to;
    float seconds = 2.0f;
};

class CameraRig : public Component {
public:
    float defaultBlend = 2.0f;  // seconds; 0 cuts
    std::vector<CameraBlend> customBlends;  // first match wins
    bool ignoreTimeScale = false;

    VirtualCamera* activeVirtualCamera() const { return active_.get(); }
    bool isBlending() const {
        // A hair of slack so that sixty steps of 1/60 s finish a one-second blend.
        return blendDuration_ > 0.0f && blendElapsed_ < blendDuration_ - 1e-4f;
    }
    // 0..1 through the current blend (1 when not blending).
    float blendProgress() const;

    // Chooses the winner and moves this object's transform (and its Camera's field of view).
    // Called once per frame by the camera-rig hook; call it yourself only in tools.
    void Step(float deltaTime);
    void Cut() { blendDuration_ = 0.0f; }
    ~CameraRig() override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    float BlendTimeFor(VirtualCamera* from, VirtualCamera* to) const;
    void Apply(const CameraPose& pose);

    Ref<VirtualCamera> active_;
    CameraPose blendFrom_;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    int slot_ = -1;
};

// Ease in and out over 0..1 (smoothstep).
float EaseInOut(float t);

}  // namespace engine
