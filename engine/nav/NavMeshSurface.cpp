/*
 * Gathers the boxes of a scene, bakes them or reuses an earlier identical bake, and hands the mesh
 * to the scene's NavWorld. CollectSources decides what counts, CachedBake compares the boxes and
 * settings with a short list of kept bakes, and BuildNavMesh passes the outcome on, failed or not,
 * then keeps only its figures. The kept bakes are shared by all surfaces and outlive a scene.
 */
#include "engine/nav/NavMeshSurface.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace engine {

namespace {

// The layer must be below 32, the width of the mask.
bool InMask(const GameObject& go, std::uint32_t mask) { return (mask >> go.layer()) & 1u; }

// The bake is a pure function of its boxes and settings, and a scene that is loaded again (every
// attempt reloads the arena) bakes the same input: the last few good bakes are kept by their input.
struct BakeMemo {
    std::vector<float> key;
    NavMeshBakeResult result;
};
constexpr std::size_t kBakeMemoSize = 4;

// Flattens the whole bake input into floats: 7 settings, then 23 per box (16 matrix, 3 center, 3
// size, 1 area), so two boxes give 53. Any new setting or box field that affects the bake must be
// added here, or a stale mesh will match.
void BakeKey(const std::vector<NavBuildBox>& boxes, const NavMeshBuildSettings& s, std::vector<float>& key) {
    key.clear();
    key.reserve(boxes.size() * 23 + 7);
    key.insert(key.end(), {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlope, s.cellSize, s.cellHeight,
                           s.minRegionArea});
    for (const NavBuildBox& b : boxes) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) key.push_back(b.localToWorld[c][r]);
        key.insert(key.end(), {b.center.x, b.center.y, b.center.z, b.size.x, b.size.y, b.size.z,
                               static_cast<float>(static_cast<int>(b.area))});
    }
}

// Same bits (so -0 differs from 0 and a NaN never matches): exactly the input that was baked.
bool SameKey(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

NavMeshBakeResult CachedBake(const std::vector<NavBuildBox>& boxes, const NavMeshBuildSettings& settings) {
    // Static and without a lock, so bakes have to stay on one thread.
    static std::vector<BakeMemo> memo;  // newest last
    std::vector<float> key;
    BakeKey(boxes, settings, key);
    for (std::size_t i = 0; i < memo.size(); ++i) {
        if (!SameKey(memo[i].key, key)) continue;
        NavMeshBakeResult hit = memo[i].result;
        // The copy took no bake time, so the log line shows 0.0 ms.
        hit.milliseconds = 0.0;
        return hit;
    }
    NavMeshBakeResult bake = BakeNavMesh(boxes, settings);
    // Failed bakes are not kept and run again next time. When the list is full the oldest entry
    // goes; a hit does not renew an entry.
    if (bake.ok) {
        if (memo.size() == kBakeMemoSize) memo.erase(memo.begin());
        memo.push_back({std::move(key), bake});
    }
    return bake;
}

}  // namespace

// Appends to `out` without clearing it: sources first, then carving obstacles.
void NavMeshSurface::CollectSources(std::vector<NavBuildBox>& out) {
    std::vector<NavMeshSource*> sources;
    std::vector<NavMeshObstacle*> obstacles;
    if (collectObjects == CollectObjects::Children) {
        gameObject().GetComponentsInChildren(sources);
        gameObject().GetComponentsInChildren(obstacles);
    } else {
        gameObject().scene()->FindObjectsOfType(sources);
        gameObject().scene()->FindObjectsOfType(obstacles);
    }
    for (NavMeshSource* s : sources) {
        GameObject& go = s->gameObject();
        if (!s->isActiveAndEnabled() || !InMask(go, layerMask)) continue;
        // A carving obstacle on the same object replaces the source (its box is added below).
        if (NavMeshObstacle* o = go.GetComponent<NavMeshObstacle>(); o && o->isActiveAndEnabled() && o->carve)
            continue;
        out.push_back({go.transform().localToWorldMatrix(), s->center, s->size, s->area});
    }
    for (NavMeshObstacle* o : obstacles) {
        GameObject& go = o->gameObject();
        if (!o->isActiveAndEnabled() || !o->carve || !InMask(go, layerMask)) continue;
        out.push_back({go.transform().localToWorldMatrix(), o->center, o->size, NavArea::Obstacle});
    }
}

bool NavMeshSurface::BuildNavMesh() {
    std::vector<NavBuildBox> boxes;
    CollectSources(boxes);
    NavMeshBakeResult bake = CachedBake(boxes, settings);
    NavWorld& world = gameObject().scene()->System<NavWorld>();
    // Called even after a failed bake, so that the previous mesh is removed too.
    const bool ok = world.SetMesh(bake);
    if (bake.ok) {
        if (ok) {
            char line[160];
            std::snprintf(line, sizeof(line), "NavMeshSurface '%s': baked %d polygons from %d sources in %.1f ms",
                          gameObject().name.c_str(), bake.polygonCount, bake.sourceCount, bake.milliseconds);
            Log::Info(line);
        }
    } else {
        Log::Warning("NavMeshSurface '" + gameObject().name + "': " + bake.error +
                     "; the scene has no navigation mesh and agents stay put");
    }
    // NavWorld has made its own copy of the bytes by now, so only the figures are kept.
    bake.data.clear();
    bake.data.shrink_to_fit();
    lastBake_ = std::move(bake);
    // True only if the bake worked and NavWorld also accepted the mesh.
    lastBake_.ok = ok;
    return ok;
}

void NavMeshSurface::Start() {
    if (bakeOnStart) BuildNavMesh();
}

}  // namespace engine
