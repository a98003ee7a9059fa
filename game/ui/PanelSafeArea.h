// PanelSafeArea: keeps a full-screen panel inside the screen's safe area (notches, rounded corners,
// gesture bars) by setting its anchors from the safe area once per scene load.
#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Core.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"

namespace game {

class PanelSafeArea : public engine::Component {
public:
    engine::Ref<engine::RectTransform> Panel;  // run time: this object's rectangle
    engine::SafeArea LastSafeArea{};  // run time: the area of the last fit (pixels); all zero at first

    // The screen's safe area in pixels, origin bottom left.
    engine::SafeArea GetSafeArea() const;

    // Anchors (fractions of the screen) of a safe area on a screen of that size. The area is clipped
    // to the screen; a screen with a side below one pixel, or an area that is not finite, gives the
    // whole screen (0..1), so nothing ever divides by zero and max is never below min.
    static void AnchorsFor(const engine::SafeArea& area, glm::ivec2 screenSize, glm::vec2& anchorMin,
                           glm::vec2& anchorMax);

    // The fit: zero offsets, the name "pan_safeArea", and new anchors when the safe area changed.
    void Refresh();

    void Awake() override { Refresh(); }
    void Start() override { Refresh(); }
    void OnValidate() override { Refresh(); }
    // One fit in the first tick, then the component switches itself off: later changes of the safe
    // area are not followed until the next scene load.
    void Update() override;
};

}  // namespace game
