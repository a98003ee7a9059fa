#include "engine/nav/NavMeshBuilder.h"

#include <DetourAlloc.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Poly flag every baked polygon carries; query filters include it.
constexpr unsigned short kWalkFlag = 0x01;
// Largest grid we agree to rasterise (cells per side); a 60 m arena at 0.25 m is 240.
constexpr int kMaxGridSide = 4096;
// Detour single-tile meshes index vertices with 16 bits.
constexpr int kMaxVertices = 0xfffe;
// Equals Detour's own limit per polygon; dtCreateNavMeshData refuses meshes built with more.
constexpr int kMaxVertsPerPoly = 6;

// Forwards Recast's own error lines as warnings (build steps report misuse through it).
class BakeContext final : public rcContext {
public:
    BakeContext() : rcContext(true) {}

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category != RC_LOG_ERROR) return;
        // A negative length would become a huge size_t, so it is raised to 0 first.
        Log::Warning("NavMeshSurface: Recast: " + std::string(msg, static_cast<std::size_t>(std::max(0, len))));
    }
};

// Recast objects must go back through their own free functions. One deleter with an overload per
// type lets each early return of the bake release whatever exists so far.
struct RecastFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Takes the result by value, so figures already filled in, such as sourceCount and cellHeight,
// survive into the failed result.
NavMeshBakeResult Fail(NavMeshBakeResult r, std::string why) {
    r.ok = false;
    r.error = std::move(why);
    r.data.clear();
    return r;
}

}  // namespace

void AppendBoxTriangles(const NavBuildBox& box, std::vector<float>& verts, std::vector<int>& tris) {
    // A negative size counts as 0, which flattens the box instead of turning it inside out.
    const glm::vec3 h = glm::max(box.size, glm::vec3(0.0f)) * 0.5f;
    // Indices are offset by the vertices already present, so many boxes can share one pair of
    // arrays.
    const int base = static_cast<int>(verts.size() / 3);
    glm::vec3 world[8];
    // Bits 0, 1 and 2 of the corner number choose the + side of x, y and z: corner 5 (binary 101)
    // is +x, -y, +z. The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 local = box.center + glm::vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        world[i] = glm::vec3(box.localToWorld * glm::vec4(local, 1.0f));
        verts.push_back(world[i].x);
        verts.push_back(world[i].y);
        verts.push_back(world[i].z);
    }
    // Each face as a quad of corner indices; the winding is fixed below against the face's outward
    // direction (the local axis carried to the world), so mirrored (negative-scale) transforms and flat
    // boxes still give outward normals.
    const glm::mat3 axes(box.localToWorld);
    static constexpr int kFaces[6][4] = {
        {0, 2, 6, 4},  // -x
        {1, 5, 7, 3},  // +x
        {0, 4, 5, 1},  // -y
        {2, 3, 7, 6},  // +y
        {0, 1, 3, 2},  // -z
        {4, 6, 7, 5},  // +z
    };
    // The table order encodes the direction: face / 2 is the axis and face % 2 the side. Face 3
    // gives axis 1, side 1, so +y.
    for (int face = 0; face < 6; ++face) {
        const int* f = kFaces[face];
        glm::vec3 localOut(0.0f);
        localOut[face / 2] = (face % 2) ? 1.0f : -1.0f;
        const glm::vec3 outward = axes * localOut;
        // Splits the quad into a fan around its first corner. For the +y face {2, 3, 7, 6} of an
        // unrotated box, the first triangle 2, 3, 7 has a normal pointing down, so it is swapped
        // to 2, 7, 3.
        for (int t = 0; t < 2; ++t) {
            int a = f[0], b = f[1 + t], c = f[2 + t];
            // Recast computes the normal as (b - a) x (c - a).
            const glm::vec3 n = glm::cross(world[b] - world[a], world[c] - world[a]);
            if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
            tris.push_back(base + a);
            tris.push_back(base + b);
            tris.push_back(base + c);
        }
    }
}

NavMeshBakeResult BakeNavMesh(std::span<const NavBuildBox> boxes, const NavMeshBuildSettings& in) {
    const auto started = std::chrono::steady_clock::now();
    NavMeshBakeResult result;

    // Sanitise the settings: Recast asserts or divides by zero on nonsense.
    NavMeshBuildSettings s = in;
    auto sane = [](float v, float lo, float hi, float fallback) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    s.cellSize = s.cellSize > 0.0f ? sane(s.cellSize, 0.02f, 10.0f, 0.25f) : 0.25f;
    s.agentRadius = sane(s.agentRadius, 0.0f, 100.0f, 0.5f);
    s.agentHeight = sane(s.agentHeight, 0.1f, 100.0f, 2.0f);
    s.agentClimb = sane(s.agentClimb, 0.0f, 100.0f, 0.4f);
    s.cellHeight = (std::isfinite(s.cellHeight) && s.cellHeight > 0.0f) ? std::min(s.cellHeight, 10.0f)
                                                                         : s.cellSize * 0.5f;
    // Compact spans count heights in 8 bits: the agent's height and climb must fit in 250 cells.
    s.cellHeight = std::max({s.cellHeight, s.agentHeight / 250.0f, s.agentClimb / 250.0f, 0.005f});
    s.maxSlope = sane(s.maxSlope, 0.0f, 89.0f, 45.0f);
    s.minRegionArea = sane(s.minRegionArea, 0.0f, 1.0e6f, 2.0f);
    result.cellHeight = s.cellHeight;

    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    verts.reserve(boxes.size() * 24);
    tris.reserve(boxes.size() * 36);
    for (const NavBuildBox& box : boxes) {
        const glm::vec3 c = box.center;
        if (!Finite(c) || !Finite(box.size) || box.size.x <= 0.0f || box.size.y < 0.0f || box.size.z <= 0.0f)
            continue;
        bool finiteMatrix = true;
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row) finiteMatrix = finiteMatrix && std::isfinite(box.localToWorld[col][row]);
        if (!finiteMatrix) continue;
        const std::size_t firstTri = tris.size() / 3;
        AppendBoxTriangles(box, verts, tris);
        const std::size_t nt = tris.size() / 3 - firstTri;
        areas.resize(tris.size() / 3, RC_NULL_AREA);
        if (box.area == NavArea::Walkable) {
            rcContext quiet(false);
            rcMarkWalkableTriangles(&quiet, s.maxSlope, verts.data(), static_cast<int>(verts.size() / 3),
                                    tris.data() + firstTri * 3, static_cast<int>(nt), areas.data() + firstTri);
        }
        ++result.sourceCount;
    }
    if (result.sourceCount == 0) return Fail(result, "nothing to bake (no enabled navigation sources)");
    if (std::none_of(areas.begin(), areas.end(), [](unsigned char a) { return a != RC_NULL_AREA; }))
        return Fail(result, "no walkable surfaces among " + std::to_string(result.sourceCount) + " sources");

    const int nv = static_cast<int>(verts.size() / 3);
    const int nt = static_cast<int>(tris.size() / 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = std::max(1, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = kMaxVertsPerPoly;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(verts.data(), nv, cfg.bmin, cfg.bmax);
    // Recast rounds each surface up to the top of its voxel; with the grid on multiples of the cell
    // height, surfaces at such heights (0, 0.5, 1, ... with the default) come out exactly one cell
    // height above the ground, which the agents take off again. Others read up to one cell low.
    cfg.bmin[1] = std::floor(cfg.bmin[1] / cfg.ch) * cfg.ch - cfg.ch;
    // Room above the highest surface for the agent's height check.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    result.boundsMin = {cfg.bmin[0], cfg.bmin[1], cfg.bmin[2]};
    result.boundsMax = {cfg.bmax[0], cfg.bmax[1], cfg.bmax[2]};
    if (cfg.width < 1 || cfg.height < 1)
        return Fail(result, "the navigation sources have no horizontal extent");
    if (cfg.width > kMaxGridSide || cfg.height > kMaxGridSide)
        return Fail(result, "the area to bake is too large for cell size " + std::to_string(cfg.cs) + " (" +
                                std::to_string(cfg.width) + " x " + std::to_string(cfg.height) + " cells)");

    BakeContext ctx;
    RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return Fail(result, "could not create the height field");
    if (!rcRasterizeTriangles(&ctx, verts.data(), nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb))
        return Fail(result, "could not rasterise the sources");
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return Fail(result, "could not build the compact height field");
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return Fail(result, "could not erode the walkable area");
    if (!rcBuildDistanceField(&ctx, *chf)) return Fail(result, "could not build the distance field");
    if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return Fail(result, "could not build the regions");

    RecastPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return Fail(result, "could not build the contours");
    if (cset->nconts == 0)
        return Fail(result, "no walkable area left after the agent clearance (radius " +
                                std::to_string(s.agentRadius) + ")");

    RecastPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
        return Fail(result, "could not build the polygon mesh");
    RecastPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return Fail(result, "could not build the detail mesh");
    if (pmesh->npolys == 0) return Fail(result, "the bake produced no polygons");
    if (pmesh->nverts >= kMaxVertices)
        return Fail(result, "the bake produced too many vertices (" + std::to_string(pmesh->nverts) +
                                "); use a larger cell size");

    for (int i = 0; i < pmesh->npolys; ++i) {
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    std::copy(pmesh->bmin, pmesh->bmin + 3, params.bmin);
    std::copy(pmesh->bmax, pmesh->bmax + 3, params.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* navData = nullptr;
    int navDataSize = 0;
    if (!dtCreateNavMeshData(&params, &navData, &navDataSize) || !navData || navDataSize <= 0) {
        if (navData) dtFree(navData);
        return Fail(result, "could not create the Detour mesh data");
    }
    result.data.assign(navData, navData + navDataSize);
    dtFree(navData);
    result.dataHash = NavBytesHash(result.data);

    result.ok = true;
    result.polygonCount = pmesh->npolys;
    result.vertexCount = pmesh->nverts;
    result.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace engine
