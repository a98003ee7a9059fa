#include "game/ui/PanelSafeArea.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// NaN is unequal to itself, so an area holding one counts as changed at each call.
bool SameArea(const engine::SafeArea& a, const engine::SafeArea& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

engine::SafeArea PanelSafeArea::GetSafeArea() const {
    return engine().platform().GetSafeArea();
}

void PanelSafeArea::AnchorsFor(const engine::SafeArea& area, glm::ivec2 screenSize, glm::vec2& anchorMin,
                               glm::vec2& anchorMax) {
    anchorMin = glm::vec2(0.0f);
    anchorMax = glm::vec2(1.0f);
    const bool finite = std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) &&
                        std::isfinite(area.height);
    if (screenSize.x < 1 || screenSize.y < 1 || !finite) return;
    const glm::vec2 screen(screenSize);
    // A negative size is an empty area at its corner.
    const glm::vec2 lo(area.x, area.y);
    // On a 1000 × 2000 screen the area (0, 100, 1000, 1800) has hi = (1000, 1900), which gives the
    // anchors (0, 0.05) and (1, 0.95).
    const glm::vec2 hi = lo + glm::max(glm::vec2(area.width, area.height), glm::vec2(0.0f));
    anchorMin = glm::clamp(lo / screen, 0.0f, 1.0f);
    anchorMax = glm::clamp(hi / screen, 0.0f, 1.0f);
}

void PanelSafeArea::Refresh() {
    engine::RectTransform* panel = GetComponent<engine::RectTransform>();
    Panel = panel;
    if (!panel) return;
    panel->SetOffsetMin(glm::vec2(0.0f));
    panel->SetOffsetMax(glm::vec2(0.0f));
    gameObject().name = "pan_safeArea";

    const engine::SafeArea area = GetSafeArea();
    if (SameArea(area, LastSafeArea)) return;
    LastSafeArea = area;
    glm::vec2 anchorMin, anchorMax;
    AnchorsFor(area, engine().platform().ScreenSize(), anchorMin, anchorMax);
    panel->SetAnchorMin(anchorMin);
    panel->SetAnchorMax(anchorMax);
}

void PanelSafeArea::Update() {
    Refresh();
    SetEnabled(false);
}

}  // namespace game
