// AIController: the steering brain of an enemy robot. It walks a loop of patrol points on the
// navigation mesh, watches a cone in front of it, runs to where it last saw the player's robot and
// returns to patrolling once the player has got away. Aiming and attacking belong to Robot.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
class Collider;
class NavMeshAgent;
class NavMeshObstacle;
}  // namespace engine

namespace game {

class AnimationController;

class AIController : public engine::Component {
public:
    // --- designer fields, in the game's order ---
    engine::Ref<engine::NavMeshAgent> agent;        // taken from the robot at the first frame when unset
    engine::Ref<engine::NavMeshObstacle> obstacle;  // kept for the designer; nothing reads it
    float startWaitTime = 4.0f;                     // seconds at a patrol point, and before giving up a chase
    float timeToRotate = 2.0f;
    float speedWalk = 6.0f;              // agent speed while patrolling, m/s
    float speedRun = 9.0f;               // agent speed while chasing, m/s
    float viewRadius = 15.0f;            // sight distance, world units
    float viewAngle = 90.0f;             // full opening of the sight cone, degrees
    engine::LayerMask playerMask = 0;    // layers on which the player's robot can be seen
    engine::LayerMask obstacleMask = 0;  // layers that block sight
    float meshResolution = 1.0f;
    int edgeIterations = 4;
    float edgeDistance = 0.5f;
    // The patrol loop (at least 6 entries): the first is the designer's, entries 1 to 5 are drawn
    // from the arena's patrol points at the first frame.
    std::vector<engine::Ref<engine::Transform>> waypoints;
    int m_CurrentWaypointIndex = 0;
    std::vector<engine::Collider*> playerInRange;  // last sight query; valid for this frame only
    glm::vec3 playerLastPosition{0.0f};
    glm::vec3 m_PlayerPosition{0.0f};  // where the player was last seen
    float m_WaitTime = 0.0f;
    float m_TimeToRotate = 0.0f;
    bool m_playerInRange = false;
    bool m_PlayerNear = false;
    bool m_IsPatrol = false;  // true: patrolling; false: chasing
    bool m_CaughtPlayer = false;
    engine::Ref<AnimationController> animator;
    engine::Ref<engine::GameObject> patrolArea;  // the arena patrolled: its centre is where a chase starts
    bool isDead = false;                         // set by Robot at destruction: stops all steering
    bool randomName = false;
    engine::Ref<engine::GameObject> robot;  // the player's robot as last found by tag

    // Advances to the next patrol point.
    void NextPoint();
    // Stops the chase's steering (no caller in the game; kept for scene events).
    void CaughtPlayer();

    void Start() override;
    void Update() override;

private:
    void EnviromentView();
    void Chasing();
    void Patroling();
    void Move(float speed);
    void Stop();
    // The current patrol point's position; false when the entry is missing or destroyed.
    bool CurrentWaypoint(glm::vec3& out) const;
    void SetDestination(const glm::vec3& target);
};

}  // namespace game
