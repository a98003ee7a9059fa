// Rigidbody: makes its object (and the solid colliders on it and its children) a body moved by Bullet's
// dynamics: gravity, forces, drag and collisions with solid colliders. Kinematic bodies follow their
// transform.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode {
    Force,           // newtons, applied over the next fixed step (continuous; divided by mass)
    Acceleration,    // m/s², applied over the next fixed step regardless of mass
    Impulse,         // N·s, applied at once at the next fixed step (divided by mass)
    VelocityChange,  // m/s, applied at once at the next fixed step regardless of mass
};

// Fields are read by the physics world before every fixed step; change them at any time.
// A dynamic body's pose is written back to its transform after each step; setting the transform
// yourself teleports the body.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    // Kilograms, > 0 (a bad value warns and 1 kg is used).
    float mass = 1.0f;
    // Linear drag, 1/s, >= 0: each step the velocity is scaled by 1 / (1 + drag · dt).
    float drag = 0.0f;
    // Angular drag, 1/s, >= 0, same rule for the angular velocity.
    float angularDrag = 0.05f;
    bool useGravity = true;
    // A kinematic body is not moved by physics: its colliders follow the transform and push dynamic
    // bodies. Switching it on keeps the current velocity value but stops integrating it.
    bool isKinematic = false;
    // Keeps the body from turning under contacts.
    bool freezeRotation = false;

    // World velocity, m/s, as of the last fixed step (or as last set).
    glm::vec3 velocity() const { return velocity_; }
    void SetVelocity(const glm::vec3& v);
    // World angular velocity, rad/s.
    glm::vec3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const glm::vec3& w);

    // Accumulates until the next fixed step, then is used up; Force and Acceleration act over that step.
    // Non-finite values warn and are ignored.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    // Force and impulse waiting for the next step (N and N·s, with the mass-free modes already scaled).
    glm::vec3 pendingForce() const { return force_; }
    glm::vec3 pendingImpulse() const { return impulse_; }

    bool registered() const { return world_ != nullptr; }

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    float EffectiveMass() const;

    PhysicsWorld* world_ = nullptr;  // not owned
    int slot_ = -1;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    bool velocityDirty_ = false;
    bool angularVelocityDirty_ = false;
    glm::vec3 force_{0.0f};
    glm::vec3 impulse_{0.0f};
    bool warnedMass_ = false;
};

}  // namespace engine
