// The 3D stage behind the menus: camera, sun and sea, and, while no level template is shipped, an
// island with a hologram pad, a little robot and a few scattered parts. Clean low-poly shapes in flat
// colours.
#pragma once

#include "engine/core/Core.h"

namespace game::content {

// `stage` false: camera, sun and sea only (the level brings its own ground and parts).
void BuildBackdrop(engine::Scene& scene, bool stage = true);

}  // namespace game::content
