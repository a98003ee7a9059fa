// NavWorld: the navigation mesh and the Detour crowd of one scene. NavMeshSurface hands it the baked
// mesh; NavMeshAgents register with it and are moved by it once per frame.
//
// Frame: the crowd advances in LateFrame (after every LateUpdate), by the frame's scaled delta time, so
// a time scale of 0 freezes the agents. Order inside the frame: game Update code sets destinations,
// stops or moves agents; then the crowd moves them; then each agent's transform is set from the crowd.
// A transform moved by other code between frames is taken as a Warp to that place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/nav/NavMeshBuilder.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace engine {

class NavMeshAgent;

class NavWorld final : public SceneSystem {
public:
    // Crowd capacity; agents beyond it are refused with a warning.
    static constexpr int kMaxAgents = 64;

    explicit NavWorld(Scene& scene);
    ~NavWorld() override;
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    Scene& scene() const { return *scene_; }

    // Replaces the scene's navigation mesh with baked data (BakeNavMesh's result). Registered agents are
    // (re)placed on it; their destinations are kept. False (with a warning) when the data is unusable
    // (a failed bake): the world then has no mesh and refuses destinations until the next good one.
    bool SetMesh(const NavMeshBakeResult& bake);
    // Removes the mesh; agents wait (and stay put) until the next one, keeping their destinations.
    void ClearMesh();
    bool hasMesh() const { return static_cast<bool>(crowd_); }
    int polygonCount() const { return polygonCount_; }

    // The point on the mesh nearest to `source` within `maxDistance` (per axis), on the ground (the
    // same height convention as agent transforms). False when there is none or there is no mesh.
    bool SamplePosition(const glm::vec3& source, float maxDistance, glm::vec3& hit) const;
    // Whether a walk over the mesh leads from `from` to `to` (each snapped onto the mesh within
    // placementExtents): false when either point is off the mesh or the path found stops short of
    // `to`'s polygon (separate islands). For content checks and tools; it allocates a path buffer.
    bool HasPath(const glm::vec3& from, const glm::vec3& to) const;

    // Advances the crowd by `dt` seconds of game time and moves the agents' transforms. LateFrame calls
    // this with the frame's scaled delta; nothing moves for dt <= 0.
    void Step(float dt);
    void LateFrame() override;
    void SceneUnloading() override;

    std::size_t registeredAgentCount() const { return agents_.size(); }
#ifndef __EMSCRIPTEN__
    // The Detour mesh and crowd behind the world (null without a mesh), read-only: for tools that
    // replay the same agents in bare Detour (the floor benchmark). The web back end has none.
    const dtNavMesh* detourMesh() const { return navMesh_.get(); }
    const dtCrowd* detourCrowd() const { return crowd_.get(); }
#endif
    std::size_t crowdAgentCount() const;

    // A crowd whose agents all hold still, apart and untouched, is a fixed point of Detour's update:
    // after a few real updates (which finish any abandoned path search) the update changes nothing but
    // each agent's replan clock, which Step then advances itself instead of updating. On by default;
    // off plays every update (the tests compare both).
    bool skipRestingUpdates = true;
    // Updates Step left out so (for tests and benchmarks).
    std::uint64_t skippedUpdates() const { return skippedUpdates_; }

    // How far (metres, per axis) from the mesh an agent or a destination may be and still be snapped
    // onto it. Beyond that the agent stays put, the destination is refused.
    glm::vec3 placementExtents{1.0f, 2.0f, 1.0f};
    glm::vec3 destinationExtents{3.0f, 4.0f, 3.0f};

private:
    friend class NavMeshAgent;

    // Agent side (called by NavMeshAgent).
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool AddToCrowd(NavMeshAgent& agent, const glm::vec3& worldPosition);
    void RemoveFromCrowd(NavMeshAgent& agent);
    // force: resolve and request again even when the destination did not change.
    bool SetDestination(NavMeshAgent& agent, const glm::vec3& worldTarget, bool force = false);
    bool Warp(NavMeshAgent& agent, const glm::vec3& worldPosition);
    void Move(NavMeshAgent& agent, const glm::vec3& offset);
    glm::vec3 Velocity(const NavMeshAgent& agent) const;
    void SetVelocity(NavMeshAgent& agent, const glm::vec3& velocity);
    float RemainingDistance(const NavMeshAgent& agent) const;
    bool PathPending(const NavMeshAgent& agent) const;

    void PushParams(NavMeshAgent& agent);
    void PreStep(NavMeshAgent& agent, float dt);
    void PostStep(NavMeshAgent& agent, float dt);
    void WriteTransform(NavMeshAgent& agent, bool rotate, float dt);
    void Hold(NavMeshAgent& agent);
    void DropPath(NavMeshAgent& agent);
    void DestroyMesh();
    // The polygon nearest to a mesh-space point within the extents (0: none) and the point on it.
    unsigned int Nearest(const glm::vec3& nav, const glm::vec3& extents, glm::vec3& nearest) const;

    glm::vec3 ToNav(const glm::vec3& world) const { return world + glm::vec3(0.0f, heightOffset_, 0.0f); }
    glm::vec3 ToWorld(const glm::vec3& nav) const { return nav - glm::vec3(0.0f, heightOffset_, 0.0f); }

    Scene* scene_;
#ifdef __EMSCRIPTEN__
    // The web back end (engine/nav/web): the id of this world's mesh, query and crowd in the JavaScript
    // navigation library; 0 without a mesh.
    int crowd_ = 0;
#else
    struct DetourFree {
        void operator()(dtNavMesh* p) const;
        void operator()(dtNavMeshQuery* p) const;
        void operator()(dtCrowd* p) const;
    };
    std::unique_ptr<dtNavMesh, DetourFree> navMesh_;
    std::unique_ptr<dtNavMeshQuery, DetourFree> query_;
    std::unique_ptr<dtCrowd, DetourFree> crowd_;
#endif
    int polygonCount_ = 0;
    // The mesh floats this far above the ground it was baked from (Recast rounds surfaces up to the
    // next voxel); agents and queries convert with it so transforms stand on the ground.
    float heightOffset_ = 0.0f;
    bool meshFailed_ = false;  // the last SetMesh had no usable mesh
    // Resting crowd (skipRestingUpdates): real updates in a row that began with every agent at rest and
    // nothing changed from outside since; skipping starts once there were enough of them.
    bool CrowdAtRest() const;
    void TouchCrowd() { restUpdates_ = 0; }
    int restUpdates_ = 0;
    std::uint64_t skippedUpdates_ = 0;
    std::vector<NavMeshAgent*> agents_;  // registered (enabled) agents, in registration order
};

}  // namespace engine
