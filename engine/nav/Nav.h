// Public header of the navigation module: bake a navigation mesh from marked static boxes with Recast,
// and walk agents on it with a Detour crowd. Include this rather than the single headers.
//
// How a scene uses it:
//   - Every piece of ground, wall and obstacle that shapes the mesh gets a NavMeshSource next to its
//     BoxCollider, with the same center and size (local space) and NavArea::Walkable (ground, ramps) or
//     NavArea::Obstacle (walls, crates: solid, never walked on). A NavMeshObstacle (carve on) marks a
//     blocker explicitly; its own box is baked as an obstacle. The module never reads colliders itself.
//   - One object carries a NavMeshSurface (settings: agent radius, height, climb, slope, cell size). It
//     bakes in its Start and hands the mesh to the scene's NavWorld (Scene::System<NavWorld>()).
//   - Characters carry a NavMeshAgent: SetDestination / isStopped / SetVelocity for walkers steered by
//     paths, Move(offset) for one steered directly (the player's robot). NavWorld moves them in
//     LateFrame by the frame's scaled time and sets their transforms.
#pragma once

#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavWorld.h"
