/*
 * Buffers velocity, force and impulse requests in the component's own fields and makes no Bullet
 * call itself; PhysicsWorld, a friend, has access to them for its fixed step. Enabling registers
 * the body with its scene's world, and disabling or destruction unregisters it.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

Rigidbody::~Rigidbody() {
    // A null world_ means the body is not registered, so there is nothing to undo.
    if (world_) world_->Unregister(*this);
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!Finite(v)) {
        Log::Warning("Rigidbody on \"" + gameObject().name + "\": velocity is not finite; ignored");
        return;
    }
    velocity_ = v;
    velocityDirty_ = true;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!Finite(w)) {
        Log::Warning("Rigidbody on \"" + gameObject().name + "\": angular velocity is not finite; ignored");
        return;
    }
    angularVelocity_ = w;
    angularVelocityDirty_ = true;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!Finite(force)) {
        Log::Warning("Rigidbody on \"" + gameObject().name + "\": AddForce with a non-finite value; ignored");
        return;
    }
    switch (mode) {
        case ForceMode::Force:
            force_ += force;
            break;
        case ForceMode::Acceleration:
            // Scaling here keeps force_ in newtons, so both continuous modes share one sum: at
            // mass 2, an acceleration of 3 adds 6. The mass at the time of the call counts;
            // changing it later does not rescale what was added.
            force_ += force * EffectiveMass();
            break;
        case ForceMode::Impulse:
            impulse_ += force;
            break;
        case ForceMode::VelocityChange:
            impulse_ += force * EffectiveMass();
            break;
    }
}

float Rigidbody::EffectiveMass() const {
    if (std::isfinite(mass) && mass > 0.0f) return mass;
    return 1.0f;
}

void Rigidbody::OnEnable() {
    gameObject().scene()->System<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this);
}

}  // namespace engine
