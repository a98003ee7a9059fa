// NavMeshSurface: bakes its scene's navigation mesh with Recast from the NavMeshSource boxes (ground,
// walls, obstacles) and carving NavMeshObstacles, when its scene starts, and hands it to the NavWorld.
//
// The bake runs in Start, so every object the scene builder made is there; agents that joined earlier
// wait for it. It is synchronous and deterministic (the same sources give the same mesh); its time is
// logged at info level. Later changes to the sources need BuildNavMesh() again. The mesh stays with the
// scene until the next bake or the scene's unload.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/nav/NavMeshBuilder.h"

namespace engine {

class NavMeshSurface : public Component {
public:
    enum class CollectObjects {
        All,       // every source in the scene
        Children,  // sources on this object and below it
    };

    NavMeshBuildSettings settings;  // agent radius, height, climb, slope, cell size
    CollectObjects collectObjects = CollectObjects::All;
    std::uint32_t layerMask = 0xFFFFFFFFu;  // object layers whose sources count
    bool bakeOnStart = true;

    // Collects the sources, bakes, and replaces the scene's mesh. False (with a warning) when nothing
    // walkable came out; the scene then has no mesh and agents stay put.
    bool BuildNavMesh();
    // The last bake's figures (no mesh data).
    const NavMeshBakeResult& lastBake() const { return lastBake_; }
    // The world-space boxes the next bake would use, in collection order.
    void CollectSources(std::vector<NavBuildBox>& out);

    void Start() override;

private:
    NavMeshBakeResult lastBake_;
};

}  // namespace engine
