// The engine services every run of the game needs (input, tweens, UI, camera rig), installed in the
// order the frame expects. The renderer is added on top only when a window exists.
#pragma once

#include "engine/core/Core.h"

namespace game::content {

void InstallSystems(engine::Engine& engine);

}  // namespace game::content
