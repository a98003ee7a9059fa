// Robot part visuals for the eleven stages: templates "Part/<1..11>/<Variant>", each root carrying a
// `Parts` marker, sized to grow with the stage. Props of the levels live in PropModels.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"

namespace game::content {

// Registers every "Part/<stage>/<Variant>" template.
void RegisterPartTemplates(engine::Engine& engine);

// Full template names of stage `stageIndex0` (0 = stage 1 .. 10 = stage 11); empty out of range.
const std::vector<std::string>& PartVisuals(int stageIndex0);

// The full template name for a variant given by its short ("Gear") or full ("Part/2/Gear") name, or
// empty when the stage has no such variant.
std::string PartVisualName(int stageIndex0, std::string_view variant);

// Rough radius of a stage's parts in world units (collider and spacing); grows with the stage.
float PartRadius(int stageIndex0);

// What the stage's family is ("bolts and nuts", "gears", ...), for tools and docs.
std::string_view PartFamily(int stageIndex0);

}  // namespace game::content
