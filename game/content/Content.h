// The game's content: the boot scene (build index 0), the game scene (build index 1) and the
// templates they instantiate, registered with an engine.
#pragma once

#include "engine/core/Core.h"

namespace game::content {

inline constexpr int kBootScene = 0;
inline constexpr int kGameScene = 1;

void Register(engine::Engine& engine);

void BuildBootScene(engine::Scene& scene);
void BuildGameScene(engine::Scene& scene);

}  // namespace game::content
