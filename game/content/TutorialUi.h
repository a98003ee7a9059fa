// The tutorial's screen parts in the game scene: the hint cards (bold styled captions with small
// pictograms), the shop tutorial's backdrop and the hand cursor, wired to one TutorialManager.
#pragma once

#include "engine/core/Core.h"
#include "game/content/UiBuilder.h"

namespace game {
class TutorialManager;
}

namespace game::content {

// Builds the overlay under `canvas` and the TutorialManager that drives it. The manager takes the
// upgrade buttons and the tap-to-start prompt from the director at its first frame.
TutorialManager& BuildTutorialUi(UiBuilder& ui, engine::GameObject& canvas);

}  // namespace game::content
