// NavMeshAgent: a character that walks on its scene's navigation mesh, steered by the Detour crowd
// (paths, acceleration, avoidance of other agents) and its transform following it.
//
// Settings are plain fields read every frame (speed, acceleration, ...). Joining the crowd: an agent
// enabled before its scene's NavMeshSurface has baked waits, and joins (snapped onto the mesh from its
// transform) as soon as the mesh is ready; a destination set meanwhile is kept and used then. An agent
// too far from the mesh stays put with a warning until it is warped onto it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class NavWorld;

enum class ObstacleAvoidance { None, Low, Medium, Good, High };

class NavMeshAgent : public Component {
public:
    NavMeshAgent() = default;
    ~NavMeshAgent() override;

    // Steering settings (read each frame).
    float speed = 3.5f;             // top speed, m/s [>= 0]
    float acceleration = 8.0f;      // m/s² [> 0]; also the braking rate before a destination
    float angularSpeed = 120.0f;    // turn rate of the transform toward the walking direction, deg/s
    float stoppingDistance = 0.0f;  // stop this far (m) from the destination, measured along the path
    float radius = 0.5f;            // m, for avoidance between agents
    float height = 2.0f;            // m
    float baseOffset = 0.0f;        // transform height above the ground it stands on, m
    // The agent halts (decelerating) but keeps its destination; clearing it walks on.
    bool isStopped = false;
    bool updatePosition = true;  // the transform follows the agent
    bool updateRotation = true;  // the transform turns toward the walking direction
    ObstacleAvoidance obstacleAvoidance = ObstacleAvoidance::Good;
    float separationWeight = 0.5f;  // how strongly it keeps clear of nearby agents

    // Sets the point to walk to (snapped onto the mesh). False, with a warning, when the point is not
    // near the mesh or the agent is not on a mesh; the agent then drops its path and stays put. Setting
    // the same destination again is cheap and keeps the current path.
    bool SetDestination(const glm::vec3& target);
    // Drops the destination; the agent decelerates and stands.
    void ResetPath();
    // The destination on the mesh, in world space (the requested point before the mesh is ready).
    glm::vec3 destination() const { return destination_; }
    bool hasPath() const { return hasDestination_; }
    // A path request that the crowd has not answered yet.
    bool pathPending() const;
    // Metres left along the path to the destination (0 without one). Right after SetDestination, before
    // the path is known, the straight-line distance.
    float remainingDistance() const;

    // Current velocity in m/s (zero when not on the mesh).
    glm::vec3 velocity() const;
    // Overrides the current velocity; zero stops the current motion at once (the agent accelerates
    // again toward its destination unless it is stopped or its speed is 0).
    void SetVelocity(const glm::vec3& v);

    // Moves by `offset` (metres, world space) along the mesh surface right now: walls and obstacles
    // block the move and the agent slides along them; the height follows the mesh. No path needed.
    void Move(const glm::vec3& offset);
    // Teleports onto the mesh at the nearest point to `position`; keeps the destination. False, with a
    // warning, when the point is not near the mesh (the agent stays where it was).
    bool Warp(const glm::vec3& position);

    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavWorld;
    enum class Phase {
        Idle,      // no destination: standing (other agents may push it)
        Pathing,   // following the crowd's path
        Braking,   // the destination is in a straight line and near: braking onto it
        Arrived,   // within stopping distance
        Failed,    // no path could be found
    };

    NavWorld* world_ = nullptr;
    int crowdIndex_ = -1;
    Phase phase_ = Phase::Idle;
    bool hasDestination_ = false;
    bool needRequest_ = false;        // the crowd has not been told about the destination yet
    bool destinationPending_ = false;  // set before the mesh was ready
    glm::vec3 destination_{0.0f};     // world space
    glm::vec3 navDestination_{0.0f};  // on the mesh
    unsigned int destinationRef_ = 0;
    glm::vec3 pathEnd_{0.0f};  // on the mesh: where the path ends (the destination, or the nearest
                               // reachable point when the destination cannot be reached)
    glm::vec3 brakeFrom_{0.0f};    // position before this frame's step while braking
    bool finalApproach_ = false;   // braking, and within two radii of the spot
    glm::vec3 lastWritten_{0.0f};  // transform position the crowd last wrote (to detect outside moves)
    bool warnedOffMesh_ = false;
    bool warnedNoPath_ = false;
    glm::vec3 lastRefused_{1.0e30f};  // last refused destination, so repeats do not log every frame
};

}  // namespace engine
