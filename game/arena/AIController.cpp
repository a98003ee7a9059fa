#include "game/arena/AIController.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "game/arena/AnimationController.h"
#include "game/arena/ArenaPatrolling.h"
#include "game/buildphase/GameManager.h"

namespace game {

namespace {

constexpr float kGiveUpDistance = 6.0f;  // the player this far or farther lets a chase end, world units
constexpr float kStandDistance = 0.5f;   // closer than this the chaser keeps its agent running
// An agent braking onto its spot ends a few millimetres short of it; with a stopping distance of 0 it
// would never count as arrived. World units.
constexpr float kArrived = 0.05f;

bool StillGoing(const engine::NavMeshAgent* a) {
    return a && a->remainingDistance() > std::max(a->stoppingDistance, kArrived);
}

bool ArenaRunning() {
    return GameManager::instance && GameManager::instance->isArena;
}

}  // namespace

void AIController::Start() {
    m_playerInRange = false;
    m_PlayerNear = false;
    m_IsPatrol = false;
    m_CaughtPlayer = false;
    // The chase starts toward the centre of the arena the enemy patrols (the world origin when it
    // has none): the arena need not stand at the origin, and the origin may be off its mesh.
    m_PlayerPosition = patrolArea ? patrolArea->transform().position() : glm::vec3(0.0f);
    m_WaitTime = startWaitTime;
    m_TimeToRotate = timeToRotate;
    m_CurrentWaypointIndex = 0;

    if (!agent) agent = GetComponent<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* a = agent.get()) {
        a->isStopped = false;
        a->speed = speedWalk;
    }
    glm::vec3 first;
    if (CurrentWaypoint(first)) SetDestination(first);

    // The first patrol point is the designer's; the next five come from the arena's pool. A short
    // list grows to six entries so the loop always has them.
    if (waypoints.size() < 6) waypoints.resize(6);
    if (ArenaPatrolling* patrol = ArenaPatrolling::Instance)
        for (std::size_t i = 1; i <= 5; ++i) waypoints[i] = patrol->GetPatrolPoint();
}

void AIController::Update() {
    if (!ArenaRunning() || isDead) return;
    EnviromentView();
    if (m_IsPatrol)
        Patroling();
    else
        Chasing();
}

void AIController::EnviromentView() {
    playerLastPosition = glm::vec3(0.0f);
    engine::Scene* scene = gameObject().scene();
    if (!scene) return;
    const glm::vec3 own = transform().position();
    engine::Physics::OverlapSphere(*scene, own, viewRadius, playerInRange, playerMask);
    const glm::vec3 forward = transform().forward();
    for (engine::Collider* c : playerInRange) {
        if (!c) continue;
        const glm::vec3 p = c->gameObject().transform().position();
        const glm::vec3 to = p - own;
        const float distance = glm::length(to);
        const glm::vec3 dir = distance > 0.00001f ? to / distance : glm::vec3(0.0f);
        float angle = 0.0f;
        const float fl = glm::length(forward);
        if (fl > 0.00001f && distance > 0.00001f)
            angle = glm::degrees(std::acos(std::clamp(glm::dot(forward / fl, dir), -1.0f, 1.0f)));
        if (angle < viewAngle * 0.5f) {
            // A zero direction cannot be cast; the player standing on the enemy is in plain sight.
            const bool blocked = distance > 0.00001f &&
                                 engine::Physics::World(*scene).Raycast(own, dir, distance, obstacleMask);
            if (!blocked) {
                m_playerInRange = true;
                m_IsPatrol = false;
            } else {
                m_playerInRange = false;
            }
        }
        if (distance > viewRadius)
            m_playerInRange = false;
        else if (m_playerInRange)
            m_PlayerPosition = p;
    }
}

void AIController::Chasing() {
    if (!m_CaughtPlayer) {
        Move(speedRun);
        SetDestination(m_PlayerPosition);
    }
    if (StillGoing(agent.get())) return;

    engine::Scene* scene = gameObject().scene();
    engine::GameObject* target = scene ? scene->FindWithTag("Robot") : nullptr;
    robot = target;
    if (!target) {
        Stop();
        return;
    }
    const float distance = glm::distance(transform().position(), target->transform().position());
    if (m_WaitTime <= 0.0f && !m_CaughtPlayer && distance >= kGiveUpDistance) {
        m_IsPatrol = true;
        Move(speedWalk);
        m_WaitTime = startWaitTime;
        m_TimeToRotate = timeToRotate;
        glm::vec3 point;
        if (CurrentWaypoint(point)) SetDestination(point);
        return;
    }
    if (distance >= kStandDistance) Stop();
    m_WaitTime -= engine().time().deltaTime();
}

void AIController::Patroling() {
    glm::vec3 point;
    if (CurrentWaypoint(point)) SetDestination(point);
    if (StillGoing(agent.get())) return;
    if (m_WaitTime <= 0.0f) {
        NextPoint();
        Move(speedWalk);
        m_WaitTime = startWaitTime;
    } else {
        Stop();
        m_WaitTime -= engine().time().deltaTime();
    }
}

void AIController::NextPoint() {
    if (waypoints.empty()) return;
    m_CurrentWaypointIndex = (m_CurrentWaypointIndex + 1) % static_cast<int>(waypoints.size());
    glm::vec3 point;
    if (CurrentWaypoint(point)) SetDestination(point);
}

void AIController::CaughtPlayer() {
    m_CaughtPlayer = true;
}

void AIController::Move(float speed) {
    if (AnimationController* anim = animator.get()) anim->Move();
    if (engine::NavMeshAgent* a = agent.get()) {
        a->isStopped = false;
        a->speed = speed;
    }
}

void AIController::Stop() {
    if (AnimationController* anim = animator.get()) anim->MoveStop();
    if (engine::NavMeshAgent* a = agent.get()) {
        a->SetVelocity(glm::vec3(0.0f));
        a->isStopped = true;
        a->speed = 0.0f;
    }
}

bool AIController::CurrentWaypoint(glm::vec3& out) const {
    if (m_CurrentWaypointIndex < 0 || m_CurrentWaypointIndex >= static_cast<int>(waypoints.size()))
        return false;
    engine::Transform* t = waypoints[static_cast<std::size_t>(m_CurrentWaypointIndex)].get();
    if (!t) return false;
    out = t->position();
    return true;
}

void AIController::SetDestination(const glm::vec3& target) {
    if (engine::NavMeshAgent* a = agent.get()) a->SetDestination(target);
}

}  // namespace game
