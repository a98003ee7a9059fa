// NavMeshSurface: bakes its scene's navigation mesh with Recast from the NavMeshSource boxes (ground,
// walls, obstacles) and carving NavMeshObstacles, when its scene starts, and hands it to the NavWorld.
//
// The bake runs in Start, so every object the scene builder made is there; agents that joined earlier
// wait for it. It is synchronous and deterministic (the same sources give the same mesh); its time is
// logged at info level. Later changes to the sources need BuildNavMesh() again. The mesh stays with the
// scene until the next bake or the scene's unload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/core/Component.h"
#include "engine/nav/NavMeshBuilder.h"

namespace engine {

// The process-wide memo of the last few good bakes, keyed by their exact input: every box's matrix,
// center, size and area and every setting, compared bit for bit (so -0 differs from 0 and a NaN never
// matches). Every attempt reloads the arena and bakes the same boxes again; a hit hands back a copy of
// the remembered result (the same bytes a fresh bake gives, milliseconds 0) and the memo keeps its own
// copy untouched, so each NavWorld's dtNavMesh owns the data it was given. Failed bakes are not kept.
// At most kCapacity entries (the oldest goes first). Safe to call from several threads.
//
// Shipped bakes: a scene whose mesh is known when the game is made (the arena) ships it as a file
// (`<shipped folder>/<key hash>.navmesh`, written by the navbake tool), so no process pays Recast's
// tens of milliseconds for it. A memo miss looks there first and takes the file only when its key is
// the input, bit for bit, and its data is intact; anything else (no file, another input, a damaged or
// foreign file) bakes as before, a damaged file with a warning. The web build bakes with another
// Recast and never reads them.
class NavBakeCache {
public:
    static constexpr std::size_t kCapacity = 4;
    struct Stats {
        std::size_t entries = 0;
        std::uint64_t hits = 0;
        std::uint64_t misses = 0;   // lookups that ran BakeNavMesh
        std::uint64_t shipped = 0;  // lookups served from a shipped file
        std::size_t bytes = 0;      // nav data and keys held
    };
    // BakeNavMesh(boxes, settings), from the memo when the same input was baked before, else from a
    // shipped file in `shippedFolder` (none when empty) when one holds this input.
    static NavMeshBakeResult Bake(std::span<const NavBuildBox> boxes, const NavMeshBuildSettings& settings,
                                  const std::string& shippedFolder = {});
    // Writes every remembered bake as a shipped file into `folder` (made if missing). The number of
    // files written, or -1 with `error` set.
    static int WriteShipped(const std::string& folder, std::string& error);
    // False: misses bake even where a shipped file exists (the navbake tool, which must bake afresh).
    static void UseShipped(bool use);
    static Stats stats();
    // Forgets every entry and zeroes the counters.
    static void Clear();
};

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
    // Folder of shipped bakes (NavBakeCache) the bake may come from; by default the engine's
    // resources' NavMeshes folder.
    static constexpr const char* kShippedFolder = "NavMeshes";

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
