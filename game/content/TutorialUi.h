// The tutorial's screen parts in the game scene: the hint cards (bold styled captions with small
// pictograms), the shop tutorial's backdrop and the hand cursor, wired to one TutorialManager.
#pragma once

#include "engine/core/Core.h"
#include "game/content/UiBuilder.h"

namespace engine {
class RectTransform;
}
namespace game {
class TutorialManager;
}

namespace game::content {

// Builds the overlay under `canvas` and the TutorialManager that drives it. The manager takes the
// upgrade buttons and the tap-to-start prompt from the director at its first frame.
TutorialManager& BuildTutorialUi(UiBuilder& ui, engine::GameObject& canvas);

// Paints the hand cursor's sprite once per sprite library (headless runs without a UI skip it).
void AddTutorialSprites(engine::Engine& engine);

// True when the two elements' laid-out rectangles overlap in the output (false before layout).
bool OutputRectsOverlap(const engine::RectTransform& a, const engine::RectTransform& b);

// On a hint card: its plate and contents step aside (hidden) while the countdown bar
// (TimerUIController) overlaps it, e.g. as the bar slides up to its place when play begins.
class ClearOfCountdown : public engine::Component {
public:
    void LateUpdate() override;
    void OnDisable() override;
    bool visible() const { return visible_; }

private:
    void Show(bool visible);
    bool visible_ = true;
};

}  // namespace game::content
