#include "engine/nav/NavMeshSurface.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace engine {

namespace {

bool InMask(const GameObject& go, std::uint32_t mask) { return (mask >> go.layer()) & 1u; }

}  // namespace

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
    NavMeshBakeResult bake = BakeNavMesh(boxes, settings);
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
