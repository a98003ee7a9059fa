/*
 * Connects an agent to its scene's NavWorld: enabling registers it, disabling or destroying it
 * unregisters it, and path and movement calls are forwarded while world_ is set. Without a world,
 * queries return neutral values and most commands do nothing.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace engine {

namespace {

// SetDestination and Move pass the same flag, so an agent logs one warning in total, for whichever
// came first.
void WarnDisabled(const NavMeshAgent& agent, const char* what, bool& warned) {
    if (warned) return;
    warned = true;
    Log::Warning("NavMeshAgent '" + agent.gameObject().name + "': " + what + " on a disabled agent");
}

}  // namespace

NavMeshAgent::~NavMeshAgent() {
    if (world_) world_->Unregister(*this);
}

void NavMeshAgent::OnEnable() {
    Scene* scene = gameObject().scene();
    // Outside a scene there is no world to join, so the agent stays unregistered.
    if (!scene) return;
    lastWritten_ = transform().position();
    scene->System<NavWorld>().Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (world_) world_->Unregister(*this);
    // A disabled agent forgets its path, like one that was never given one.
    hasDestination_ = false;
    destinationPending_ = false;
    needRequest_ = false;
    phase_ = Phase::Idle;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!world_) {
        WarnDisabled(*this, "SetDestination", warnedOffMesh_);
        return false;
    }
    return world_->SetDestination(*this, target);
}

void NavMeshAgent::ResetPath() {
    if (world_) {
        world_->DropPath(*this);
        return;
    }
    hasDestination_ = false;
    destinationPending_ = false;
    needRequest_ = false;
    phase_ = Phase::Idle;
}

bool NavMeshAgent::pathPending() const { return world_ && world_->PathPending(*this); }

// Also 0 without a world, so 0 alone does not prove arrival.
float NavMeshAgent::remainingDistance() const { return world_ ? world_->RemainingDistance(*this) : 0.0f; }

glm::vec3 NavMeshAgent::velocity() const { return world_ ? world_->Velocity(*this) : glm::vec3(0.0f); }

void NavMeshAgent::SetVelocity(const glm::vec3& v) {
    if (world_) world_->SetVelocity(*this, v);
}

void NavMeshAgent::Move(const glm::vec3& offset) {
    if (!world_) {
        WarnDisabled(*this, "Move", warnedOffMesh_);
        return;
    }
    world_->Move(*this, offset);
}

// Without a world the transform is still placed, but the result is false because no world handled
// the move.
bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!world_) {
        transform().SetPosition(position);
        return false;
    }
    return world_->Warp(*this, position);
}

}  // namespace engine
