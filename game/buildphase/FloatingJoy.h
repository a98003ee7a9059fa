// FloatingJoy: the display parts of the floating joystick (its base rectangle and the knob). The
// vehicle's joystick view shows them under the thumb in the build phase; the arena's touch movement
// places, sizes, shows and hides them in the arena.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
class VirtualJoystick;
}  // namespace engine

namespace game {

class FloatingJoy : public engine::Component {
public:
    // The scene's joystick display; a second one destroys itself at creation.
    static FloatingJoy* Instance;

    engine::Ref<engine::RectTransform> BaseRect;  // its own rectangle, taken at creation
    engine::Ref<engine::RectTransform> Knob;      // the knob, set in the scene

    void Awake() override;
    void OnDestroy() override;
};

// Shows the joystick display while the vehicle's stick is held and the vehicle is in play: the base
// where the thumb went down, the knob under the thumb (both kept in canvas units of the display's
// canvas). Hidden again when the thumb lifts.
class FloatingJoyView : public engine::Component {
public:
    engine::Ref<engine::VirtualJoystick> joystick;
    engine::Ref<FloatingJoy> display;
    engine::Ref<engine::GameObject> visual;  // what is shown and hidden (the base with its knob)

    void Start() override;
    void LateUpdate() override;

private:
    bool shown_ = false;
};

}  // namespace game
