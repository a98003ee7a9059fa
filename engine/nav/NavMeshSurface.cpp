#include "engine/nav/NavMeshSurface.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace engine {

namespace {

bool InMask(const GameObject& go, std::uint32_t mask) { return (mask >> go.layer()) & 1u; }

// The bake is a pure function of its boxes and settings, and a scene that is loaded again (every
// attempt reloads the arena) bakes the same input.
struct BakeMemo {
    std::vector<std::uint32_t> key;  // the input's bits (BakeKey)
    NavMeshBakeResult result;        // pristine: only ever copied out
};

struct BakeMemory {
    std::mutex mutex;
    std::vector<BakeMemo> memo;  // newest last, at most NavBakeCache::kCapacity
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
};

BakeMemory& Memory() {
    static BakeMemory memory;
    return memory;
}

void BakeKey(std::span<const NavBuildBox> boxes, const NavMeshBuildSettings& s, std::vector<std::uint32_t>& key) {
    auto bits = [&key](float v) { key.push_back(std::bit_cast<std::uint32_t>(v)); };
    key.clear();
    key.reserve(boxes.size() * 23 + 8);
    key.push_back(static_cast<std::uint32_t>(boxes.size()));
    for (float v : {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlope, s.cellSize, s.cellHeight, s.minRegionArea})
        bits(v);
    for (const NavBuildBox& b : boxes) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) bits(b.localToWorld[c][r]);
        for (float v : {b.center.x, b.center.y, b.center.z, b.size.x, b.size.y, b.size.z}) bits(v);
        key.push_back(static_cast<std::uint32_t>(b.area));
    }
}

}  // namespace

NavMeshBakeResult NavBakeCache::Bake(std::span<const NavBuildBox> boxes, const NavMeshBuildSettings& settings) {
    std::vector<std::uint32_t> key;
    BakeKey(boxes, settings, key);
    BakeMemory& m = Memory();
    std::lock_guard lock(m.mutex);
    for (const BakeMemo& entry : m.memo) {
        if (entry.key != key) continue;
        ++m.hits;
        NavMeshBakeResult hit = entry.result;
        hit.milliseconds = 0.0;
        return hit;
    }
    ++m.misses;
    NavMeshBakeResult bake = BakeNavMesh(boxes, settings);
    if (bake.ok) {
        if (m.memo.size() == kCapacity) m.memo.erase(m.memo.begin());
        m.memo.push_back({std::move(key), bake});
    }
    return bake;
}

NavBakeCache::Stats NavBakeCache::stats() {
    BakeMemory& m = Memory();
    std::lock_guard lock(m.mutex);
    Stats s;
    s.entries = m.memo.size();
    s.hits = m.hits;
    s.misses = m.misses;
    for (const BakeMemo& entry : m.memo)
        s.bytes += entry.key.size() * sizeof(std::uint32_t) + entry.result.data.size() + entry.result.error.size();
    return s;
}

void NavBakeCache::Clear() {
    BakeMemory& m = Memory();
    std::lock_guard lock(m.mutex);
    m.memo.clear();
    m.memo.shrink_to_fit();
    m.hits = 0;
    m.misses = 0;
}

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
    NavMeshBakeResult bake = NavBakeCache::Bake(boxes, settings);
    NavWorld& world = gameObject().scene()->System<NavWorld>();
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
    bake.data.clear();
    bake.data.shrink_to_fit();
    lastBake_ = std::move(bake);
    lastBake_.ok = ok;
    return ok;
}

void NavMeshSurface::Start() {
    if (bakeOnStart) BuildNavMesh();
}

}  // namespace engine
