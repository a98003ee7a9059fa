#include "game/buildphase/FloatingJoy.h"

#include "engine/core/Core.h"
#include "engine/input/VirtualJoystick.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/buildphase/PlayerScript.h"

namespace game {

FloatingJoy* FloatingJoy::Instance = nullptr;

void FloatingJoy::Awake() {
    BaseRect = GetComponent<engine::RectTransform>();
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
}

void FloatingJoy::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void FloatingJoyView::Start() {
    if (visual) visual->SetActive(false);
}

void FloatingJoyView::LateUpdate() {
    engine::VirtualJoystick* stick = joystick.get();
    FloatingJoy* joy = display.get();
    engine::GameObject* shown = visual.get();
    if (!stick || !joy || !shown) return;

    // Canvas units per pixel: the stick's travel is given in canvas units.
    const engine::Canvas* canvas = joy->gameObject().GetComponentInParent<engine::Canvas>();
    const float scale = canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
    stick->pixelsPerUnit = scale;

    const PlayerScript* vehicle = PlayerScript::Instance;
    const bool want = stick->held() && vehicle && vehicle->gameObject().activeInHierarchy();
    if (want != shown_) {
        shown_ = want;
        shown->SetActive(want);
    }
    if (!want) return;
    if (engine::RectTransform* base = joy->BaseRect.get())
        base->SetAnchoredPosition(stick->baseScreenPosition() / scale);
    if (engine::RectTransform* knob = joy->Knob.get())
        knob->SetAnchoredPosition((stick->knobScreenPosition() - stick->baseScreenPosition()) / scale);
}

}  // namespace game
