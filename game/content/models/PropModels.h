// Low-poly props that dress a level (crates, barrels, rocks, trees, fences, tyres, scrap, cones ...)
// as templates "Prop/<Name>", and the ground slabs levels stand on.
#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Core.h"

namespace game::content {

// Registers every "Prop/<Name>" template.
void RegisterPropTemplates(engine::Engine& engine);

// Full template names of every prop.
const std::vector<std::string>& PropNames();

// Rough footprint radius of a prop at scale 1, world units (0 for an unknown name).
float PropRadius(std::string_view templateName);

enum class GroundShape;
enum class GroundTheme;

// The level's ground: a slab whose top is at y = 0 (round island with a sand rim, rectangle or
// rounded rectangle) of `size` (x, z) around `at`, over a sea plane. Returns the ground's root.
engine::GameObject& BuildGround(engine::Scene& scene, engine::Transform* parent, GroundShape shape,
                                GroundTheme theme, glm::vec2 size, glm::vec2 at);

// The drop area's pad (visual only) sized `size` (x, z), under `parent`.
void BuildDropAreaPad(engine::Scene& scene, engine::Transform& parent, glm::vec2 size);

}  // namespace game::content
