// Navigation build sources: the static boxes (ground, walls, obstacles) that a NavMeshSurface bakes
// from, and the NavMeshObstacle marker for blockers baked out of the walkable area.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

// How a source's triangles enter the bake.
enum class NavArea {
    // Up-facing faces (within the surface's slope limit) become walkable; the rest is solid.
    Walkable,
    // The whole box is solid and never walkable, not even its top: agents go around it, kept one
    // agent radius away.
    Obstacle,
};

// One box of static geometry for the navigation bake, in the object's local space: the same shape as
// the BoxCollider beside it (center and size in local units; the object's world transform, including
// rotation and scale, is applied at bake time). Content builders add one next to the collider of every
// piece of ground, wall and obstacle that should shape the navigation mesh. Only sources that are active
// and enabled when the surface bakes count; moving one afterwards changes nothing until the next bake.
class NavMeshSource : public Component {
public:
    NavMeshSource() = default;
    NavMeshSource(glm::vec3 center, glm::vec3 size, NavArea area) : center(center), size(size), area(area) {}

    glm::vec3 center{0.0f};  // local units
    glm::vec3 size{1.0f};    // local units, full extents; a zero or negative axis makes the box flat/ignored
    NavArea area = NavArea::Walkable;
};

// Marks a blocker that the bake cuts out of the walkable area ("carve"). The box (center, size, local
// space) is baked as an obstacle source; with carve off the marker is ignored by the bake. An object
// carrying both a NavMeshSource and a carving NavMeshObstacle is baked as an obstacle with the
// obstacle's box. The cut is made at bake time only: moving the object later does not move the hole.
class NavMeshObstacle : public Component {
public:
    NavMeshObstacle() = default;
    NavMeshObstacle(glm::vec3 center, glm::vec3 size) : center(center), size(size) {}

    glm::vec3 center{0.0f};  // local units
    glm::vec3 size{1.0f};    // local units, full extents
    bool carve = true;
};

}  // namespace engine
