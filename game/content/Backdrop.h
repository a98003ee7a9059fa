// The 3D stage behind the menus until a level is loaded: camera, sun, an island with a hologram pad,
// a little robot and a few scattered parts. Clean low-poly shapes in flat colours.
#pragma once

#include "engine/core/Core.h"

namespace game::content {

void BuildBackdrop(engine::Scene& scene);

}  // namespace game::content
