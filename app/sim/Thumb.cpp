/*
 * Turns requests such as tapping a control into pointer events queued on the headless platform,
 * asking the UI system which graphic is topmost before it taps. A tap runs the engine for its two
 * frames itself, while pressing, moving and releasing only queue an event and update the
 * remembered finger, so the caller has to tick the engine afterwards. Both ways share one finger
 * id, which is why a tap is refused while the finger is held.
 */
#include "app/sim/Thumb.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace sim {

namespace {
// The finger id of the bot's single thumb (the mouse's id on a desktop).
constexpr int kFinger = 0;
}  // namespace

// The UI system is looked up once, so it has to be installed before the thumb is built; without it
// no control can be tapped.
Thumb::Thumb(engine::Engine& engine, engine::HeadlessPlatform& platform)
    : eng_(engine), platform_(platform), ui_(engine.FindSystem<engine::UiSystem>()) {}

bool Thumb::CentreOf(const engine::GameObject& go, glm::vec2& at) const {
    const auto* rect = go.GetComponent<engine::RectTransform>();
    if (!rect) return false;
    glm::vec3 corners[4];
    rect->GetOutputCorners(corners);
    // Corners 0 and 2 are opposite each other, so their midpoint is the centre even of a rotated
    // element.
    at = (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    return true;
}

bool Thumb::TapPoint(const engine::GameObject& go, glm::vec2& at) const {
    if (!ui_ || !go.activeInHierarchy()) return false;
    const auto* rect = go.GetComponent<engine::RectTransform>();
    if (!rect) return false;
    glm::vec3 c[4];
    rect->GetOutputCorners(c);
    // The centre first, then a grid over the control (a big control may lie partly under others).
    static constexpr float kSteps[] = {0.5f, 0.3f, 0.7f, 0.15f, 0.85f};
    for (float fy : kSteps)
        for (float fx : kSteps) {
            // Blends between the real corners, so the grid follows a rotated control: fx 0.3 with
            // fy 0.5 lies 30% along it and halfway up.
            const glm::vec2 lower = glm::mix(glm::vec2(c[0]), glm::vec2(c[3]), fx);
            const glm::vec2 upper = glm::mix(glm::vec2(c[1]), glm::vec2(c[2]), fx);
            const glm::vec2 p = glm::mix(lower, upper, fy);
            const engine::Graphic* hit = ui_->RaycastTopmost(p);
            if (!hit) continue;
            // Climbs from the hit graphic to its ancestors, so a label inside a button counts as
            // the button.
            for (const engine::Transform* t = &hit->transform(); t; t = t->parent())
                if (&t->gameObject() == &go) {
                    at = p;
                    return true;
                }
        }
    return false;
}

bool Thumb::CanTap(const engine::GameObject& go) const {
    glm::vec2 at;
    return TapPoint(go, at);
}

bool Thumb::Tap(engine::GameObject& go) {
    if (down_) return false;
    glm::vec2 at;
    if (!TapPoint(go, at)) return false;
    // Down and Up go into separate frames, both at the point found before the first one, so a
    // control that moves or vanishes meanwhile is not looked up again.
    platform_.QueuePointer({engine::PointerEvent::Phase::Down, kFinger, at});
    eng_.Tick();
    platform_.QueuePointer({engine::PointerEvent::Phase::Up, kFinger, at});
    eng_.Tick();
    return true;
}

void Thumb::Press(glm::vec2 at) {
    // A held finger is lifted where it was, so each Down is preceded by the Up of the last one.
    if (down_) Release();
    platform_.QueuePointer({engine::PointerEvent::Phase::Down, kFinger, at});
    down_ = true;
    pressAt_ = position_ = at;
}

void Thumb::MoveTo(glm::vec2 at) {
    if (!down_ || at == position_) return;
    platform_.QueuePointer({engine::PointerEvent::Phase::Move, kFinger, at});
    position_ = at;
}

void Thumb::Release() {
    if (!down_) return;
    platform_.QueuePointer({engine::PointerEvent::Phase::Up, kFinger, position_});
    down_ = false;
}

std::string Thumb::WhatIsAt(glm::vec2 at) const {
    const engine::Graphic* hit = ui_ ? ui_->RaycastTopmost(at) : nullptr;
    return hit ? engine::UiSystem::PathOf(hit->gameObject()) : std::string("nothing");
}

bool Thumb::FreeSpot(glm::vec2& at) const {
    const glm::vec2 screen = ui_ ? ui_->screenSize() : glm::vec2(platform_.ScreenSize());
    // Where a right thumb rests on a portrait phone first, then a widening search.
    static constexpr glm::vec2 kTries[] = {{0.5f, 0.35f}, {0.5f, 0.45f}, {0.35f, 0.4f}, {0.65f, 0.4f},
                                           {0.5f, 0.55f}, {0.3f, 0.6f},  {0.7f, 0.6f},  {0.5f, 0.7f}};
    // Spots are shares of the screen: {0.5, 0.35} on 1080 x 1920 pixels is (540, 672).
    if (hasPreferred_ && (!ui_ || !ui_->IsPointerOverUi(preferred_ * screen))) {
        at = preferred_ * screen;
        return true;
    }
    for (glm::vec2 f : kTries) {
        const glm::vec2 p = f * screen;
        if (!ui_ || !ui_->IsPointerOverUi(p)) {
            at = p;
            return true;
        }
    }
    return false;
}

}  // namespace sim
