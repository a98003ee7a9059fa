#include "game/ui/CanvasColor.h"

#include "engine/motion/TweenSystem.h"

namespace game {

CanvasColor* CanvasColor::Instance = nullptr;

void CanvasColor::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
}

void CanvasColor::OnDestroy() {
    // A rejected duplicate is destroyed too; the check keeps it from clearing the pointer to the
    // real holder.
    if (Instance == this) Instance = nullptr;
}

void CanvasColor::MoveStart() {
    MoveTo(startColor);
}
void CanvasColor::MoveEnd() {
    MoveTo(endColor);
}

void CanvasColor::MoveTo(glm::vec4 color) {
    engine::Image* target = image.get();
    if (!target) return;
    auto* tweens = engine().FindSystem<engine::TweenSystem>();
    if (!tweens) {
        // No tween service (a bare tool run): the colour is set at once.
        target->SetColor(color);
        return;
    }
    tweens->Kill(*target);
    // The getter and setter are called only while the target exists.
    tweens->DOColor(
        *target, [target] { return target->color(); }, [target](const glm::vec4& v) { target->SetColor(v); }, color,
        kMoveSeconds);
}

}  // namespace game
