// Coarse procedural meshes for the many small models of a level (parts, props): prisms, a low
// sphere, rings and a coil. Same unit sizes as engine::Mesh's primitives; built once, cached. Prisms
// of 8 sides and more, the sphere, rings and coils carry coarser versions for the renderer to draw
// small on screen (engine::Mesh::coarser).
#pragma once

#include "engine/render/Mesh.h"

namespace game::content::lowpoly {

// A flat-shaded prism standing along y, `sides` 3..16, circumscribed radius 0.5, height 1 (a hex
// nut is Prism(6)). Same footprint as engine::Mesh::Cylinder() for a given scale.
const engine::Mesh& Prism(int sides);
// A flat-shaded pyramid/cone with `sides` 3..16, base radius 0.5 at y = -0.5, apex at +0.5.
const engine::Mesh& Pyramid(int sides);
// A sphere of diameter 1 with 8 segments and 6 rings (about a quarter of the engine's sphere).
const engine::Mesh& LowSphere();
// A ring lying in the xz plane: outer diameter 1, tube radius `tube` (0.03..0.25), coarse.
const engine::Mesh& Ring(float tube);
// A flat-shaded gear standing along y: `teeth` 4..16, tip diameter 1, root diameter 0.78, height 1.
const engine::Mesh& Gear(int teeth);
// A coil spring along y: height 1, outer diameter 1, `turns` 2..8, tube radius 0.07.
const engine::Mesh& Coil(int turns);

// A unit square in the xz plane (y = 0, facing up, like engine::Mesh::Plane()) with a centred
// rectangular hole of `hole` (fractions of the side, 0..0.98): a sea drawn round an island, not
// under it, where the island's solid hides it anyway.
const engine::Mesh& Frame(glm::vec2 hole);
// engine::Mesh::Box() with such a hole in its top face: a rim slab whose middle a top slab covers.
const engine::Mesh& BoxOpenTop(glm::vec2 hole);

}  // namespace game::content::lowpoly
