// Navigation mesh bake on the web: the same input checks, triangles and Recast configuration as the
// desktop's NavMeshBuilder.cpp, with Recast's steps run by the npm library's WebAssembly build
// (engine/nav/web/nav-bridge.js). The steps, their order and every parameter match, so the same boxes
// give the same mesh on both.
#include "engine/nav/NavMeshBuilder.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

// Runs the bake in the library; see MagbotsNav.bake for the layout of cfg and out.
EM_JS(int, magbots_nav_bake,
      (const float* verts, int nv, const int* tris, int nt, const unsigned char* walkable, const float* cfg, int* out),
      { return Module.magbotsNav.bake(verts, nv, tris, nt, walkable, cfg, out); });

namespace engine {

namespace {

// Largest grid we agree to rasterise (cells per side); a 60 m arena at 0.25 m is 240.
constexpr int kMaxGridSide = 4096;
constexpr int kMaxVertsPerPoly = 6;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

NavMeshBakeResult Fail(NavMeshBakeResult r, std::string why) {
    r.ok = false;
    r.error = std::move(why);
    r.data.clear();
    return r;
}

}  // namespace

void AppendBoxTriangles(const NavBuildBox& box, std::vector<float>& verts, std::vector<int>& tris) {
    const glm::vec3 h = glm::max(box.size, glm::vec3(0.0f)) * 0.5f;
    const int base = static_cast<int>(verts.size() / 3);
    glm::vec3 world[8];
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
    for (int face = 0; face < 6; ++face) {
        const int* f = kFaces[face];
        glm::vec3 localOut(0.0f);
        localOut[face / 2] = (face % 2) ? 1.0f : -1.0f;
        const glm::vec3 outward = axes * localOut;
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
        areas.resize(tris.size() / 3, 0);
        // Candidates only: the library marks the walkable slopes among them.
        if (box.area == NavArea::Walkable) std::fill(areas.end() - static_cast<std::ptrdiff_t>(nt), areas.end(), 1);
        ++result.sourceCount;
    }
    if (result.sourceCount == 0) return Fail(result, "nothing to bake (no enabled navigation sources)");
    if (std::none_of(areas.begin(), areas.end(), [](unsigned char a) { return a != 0; }))
        return Fail(result, "no walkable surfaces among " + std::to_string(result.sourceCount) + " sources");

    const int nv = static_cast<int>(verts.size() / 3);
    const int nt = static_cast<int>(tris.size() / 3);

    // Recast's rcConfig, computed as the desktop computes it.
    const float cs = s.cellSize, ch = s.cellHeight;
    const int walkableHeight = std::max(1, static_cast<int>(std::ceil(s.agentHeight / ch)));
    const int walkableClimb = static_cast<int>(std::floor(s.agentClimb / ch));
    const int walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    glm::vec3 bmin(verts[0], verts[1], verts[2]), bmax = bmin;
    for (int i = 1; i < nv; ++i) {
        const glm::vec3 v(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
        bmin = glm::min(bmin, v);
        bmax = glm::max(bmax, v);
    }
    bmin.y = std::floor(bmin.y / ch) * ch - ch;
    bmax.y += s.agentHeight;
    const int width = static_cast<int>((bmax.x - bmin.x) / cs + 0.5f);
    const int height = static_cast<int>((bmax.z - bmin.z) / cs + 0.5f);
    result.boundsMin = bmin;
    result.boundsMax = bmax;
    if (width < 1 || height < 1) return Fail(result, "the navigation sources have no horizontal extent");
    if (width > kMaxGridSide || height > kMaxGridSide)
        return Fail(result, "the area to bake is too large for cell size " + std::to_string(cs) + " (" +
                                std::to_string(width) + " x " + std::to_string(height) + " cells)");
    const float cfg[24] = {cs,
                           ch,
                           s.maxSlope,
                           static_cast<float>(walkableHeight),
                           static_cast<float>(walkableClimb),
                           static_cast<float>(walkableRadius),
                           static_cast<float>(static_cast<int>(12.0f / cs)),
                           1.3f,
                           static_cast<float>(static_cast<int>(s.minRegionArea / (cs * cs))),
                           static_cast<float>(static_cast<int>(20.0f / (cs * cs))),
                           static_cast<float>(kMaxVertsPerPoly),
                           cs * 6.0f,
                           ch,
                           bmin.x, bmin.y, bmin.z,
                           bmax.x, bmax.y, bmax.z,
                           static_cast<float>(width),
                           static_cast<float>(height),
                           s.agentHeight,
                           s.agentRadius,
                           s.agentClimb};
    int out[6] = {};
    const int step = magbots_nav_bake(verts.data(), nv, tris.data(), nt, areas.data(), cfg, out);
    unsigned char* navData = reinterpret_cast<unsigned char*>(static_cast<std::uintptr_t>(out[1]));
    switch (step) {
        case 0: break;
        case 1: return Fail(result, "could not create the height field");
        case 2: return Fail(result, "could not rasterise the sources");
        case 3: return Fail(result, "could not build the compact height field");
        case 4: return Fail(result, "could not erode the walkable area");
        case 5: return Fail(result, "could not build the distance field");
        case 6: return Fail(result, "could not build the regions");
        case 7: return Fail(result, "could not build the contours");
        case 8:
            return Fail(result, "no walkable area left after the agent clearance (radius " +
                                    std::to_string(s.agentRadius) + ")");
        case 9: return Fail(result, "could not build the polygon mesh");
        case 10: return Fail(result, "could not build the detail mesh");
        case 11: return Fail(result, "the bake produced no polygons");
        case 12:
            return Fail(result, "the bake produced too many vertices (" + std::to_string(out[4]) +
                                    "); use a larger cell size");
        case 13: return Fail(result, "could not create the Detour mesh data");
        default: return Fail(result, "the navigation library failed (see the browser console)");
    }
    if (!navData || out[2] <= 0) return Fail(result, "could not create the Detour mesh data");
    result.data.assign(navData, navData + out[2]);
    std::free(navData);
    result.dataHash = NavBytesHash(result.data);

    result.ok = true;
    result.polygonCount = out[3];
    result.vertexCount = out[4];
    result.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace engine
