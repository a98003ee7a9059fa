// Navigation mesh bake: turns world-space boxes into Detour navigation mesh data with Recast. Pure
// function of its input (no engine state), so the same boxes and settings always give the same bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/nav/NavMeshSource.h"

namespace engine {

// Bake settings. Distances in metres, angles in degrees.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;  // clearance kept from walls and obstacles [>= 0]
    float agentHeight = 2.0f;  // free height needed above a walkable cell [> 0]
    float agentClimb = 0.4f;   // highest step an agent walks up or down [>= 0]
    float maxSlope = 45.0f;    // steepest walkable face [0..89]
    float cellSize = 0.25f;    // horizontal voxel size [> 0]; smaller is finer and slower
    float cellHeight = 0.0f;   // vertical voxel size; 0 uses half the cell size
    float minRegionArea = 2.0f;  // walkable islands smaller than this (square metres) are dropped
};

// One box to bake: a local box (center, size) placed by a local-to-world matrix.
struct NavBuildBox {
    glm::mat4 localToWorld{1.0f};
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    NavArea area = NavArea::Walkable;
};

struct NavMeshBakeResult {
    bool ok = false;  // false: no mesh; `error` says why (the caller logs it)
    std::string error;
    // Detour tile data for dtNavMesh::init (single tile); empty unless ok.
    std::vector<unsigned char> data;
    int polygonCount = 0;
    int vertexCount = 0;
    int sourceCount = 0;  // boxes that entered the bake
    float cellHeight = 0.0f;  // the vertical voxel size used; the mesh floats about this much above the ground
    glm::vec3 boundsMin{0.0f}, boundsMax{0.0f};
    std::uint64_t dataHash = 0;  // FNV-1a of `data`: equal bakes give equal hashes
    double milliseconds = 0.0;  // wall-clock bake time
};

// FNV-1a (64 bits) of bytes: NavMeshBakeResult::dataHash of the data, and the name of a shipped bake's key.
inline std::uint64_t NavBytesHash(std::span<const unsigned char> bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// Bakes the boxes. Bad input (no boxes, no walkable faces, non-finite transforms, a grid too large)
// gives ok = false and a reason, never an abort. Recast's own error lines go to the log as warnings.
NavMeshBakeResult BakeNavMesh(std::span<const NavBuildBox> boxes, const NavMeshBuildSettings& settings);

// The world-space triangles of one box, wound so that each face's normal points out of the box
// (Recast's convention: counter-clockwise seen from outside). Appends 8 vertices and 12 triangles.
void AppendBoxTriangles(const NavBuildBox& box, std::vector<float>& verts, std::vector<int>& tris);

}  // namespace engine
