// Safe-area panels: anchors from the safe area on notched and plain screens, the laid-out rectangle,
// the once-per-load rule and odd screens.
#include <limits>

#include "fit_fixture.h"
#include "game/ui/PanelSafeArea.h"

namespace fittest {
namespace {

using engine::SafeArea;
using game::PanelSafeArea;

// Checks how a safe area in pixels becomes panel anchors, first as arithmetic and then on a panel
// in a canvas. The lower anchor is the area's corner divided by the screen size, the upper one is
// corner plus size divided likewise, both held within 0 to 1. MakePanel activates the tree last,
// which fits the panel at once; the first frame then disables the component. The screen must
// therefore be set before MakePanel is called.
TEST(SafeAreaAnchors, FractionsOfTheScreenClippedToIt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        // Given as x, y, width and height in pixels, so the notch row ends at 102 + 2202 = 2304.
        SafeArea area;
        glm::ivec2 screen;
        glm::vec2 min, max;
    };
    // With a negative size the far edge, 100 - 50 = 50, would fall below the near edge at 100, so
    // the upper anchor is raised to the lower one. A zero screen side or a NaN gives the full
    // panel.
    const Case cases[] = {
        {"no insets", {0, 0, 720, 1280}, {720, 1280}, {0, 0}, {1, 1}},
        {"notch and home bar", {0, 102, 1125, 2202}, {1125, 2436}, {0, 102.0f / 2436}, {1, 2304.0f / 2436}},
        {"side cut-outs", {60, 0, 1000, 2000}, {1080, 2000}, {60.0f / 1080, 0}, {1060.0f / 1080, 1}},
        {"area past the screen", {-10, -20, 900, 1400}, {720, 1280}, {0, 0}, {1, 1}},
        {"negative size",
         {100, 200, -50, -60},
         {720, 1280},
         {100.0f / 720, 200.0f / 1280},
         {100.0f / 720, 200.0f / 1280}},
        {"zero screen", {0, 0, 0, 0}, {0, 0}, {0, 0}, {1, 1}},
        {"zero width", {0, 0, 0, 1280}, {0, 1280}, {0, 0}, {1, 1}},
        {"zero height", {0, 0, 720, 0}, {720, 0}, {0, 0}, {1, 1}},
        {"not a number", {nan, 0, 720, 1280}, {720, 1280}, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        // Started outside the valid range, so an output that is never written fails.
        glm::vec2 min(-7.0f), max(-7.0f);
        PanelSafeArea::AnchorsFor(c.area, c.screen, min, max);
        EXPECT_NEAR(min.x, c.min.x, 1e-6) << c.name;
        EXPECT_NEAR(min.y, c.min.y, 1e-6) << c.name;
        EXPECT_NEAR(max.x, c.max.x, 1e-6) << c.name;
        EXPECT_NEAR(max.y, c.max.y, 1e-6) << c.name;
    }
}

class PanelSafeAreaTest : public FitTest {
protected:
    // A stretched panel with stray offsets under a scaled canvas; the safe-area component added while
    // the tree is inactive, then the tree shown.
    PanelSafeArea& MakePanel() {
        canvas_ = &MakeCanvas();
        // The parent canvas is inactive, so the panel's components do not wake until the canvas is
        // shown.
        engine::GameObject& go = scene().CreateGameObject("Panel", &canvas_->transform());
        auto& rect = go.AddComponent<engine::RectTransform>();
        rect.Stretch();
        // The fit has to clear these offsets, or the panel's edges would sit beside its anchors.
        rect.SetOffsetMin({15.0f, 25.0f});
        rect.SetOffsetMax({-35.0f, -45.0f});
        PanelSafeArea& safe = go.AddComponent<PanelSafeArea>();
        canvas_->SetActive(true);
        return safe;
    }
    engine::GameObject* canvas_ = nullptr;
    // Stays null except in the test that lays the panel out; FitTest itself adds no UI system. The
    // engine owns it.
    engine::UiSystem* ui_ = nullptr;
};

TEST_F(PanelSafeAreaTest, NotchedScreenPutsThePanelInsideTheSafeArea) {
    ui_ = &eng_->AddSystem<engine::UiSystem>(*eng_);
    const SafeArea notch{0, 102, 1125, 2202};
    platform_->SetScreen({1125, 2436}, notch);
    PanelSafeArea& safe = MakePanel();
    engine::RectTransform& rect = *safe.Panel;
    EXPECT_EQ(&rect, safe.GetComponent<engine::RectTransform>());
    EXPECT_EQ(safe.gameObject().name, "pan_safeArea");
    EXPECT_EQ(rect.offsetMin(), glm::vec2(0.0f));
    EXPECT_EQ(rect.offsetMax(), glm::vec2(0.0f));
    EXPECT_NEAR(rect.anchorMin().y, 102.0f / 2436.0f, 1e-6);
    EXPECT_NEAR(rect.anchorMax().y, 2304.0f / 2436.0f, 1e-6);
    EXPECT_EQ(safe.LastSafeArea.y, 102.0f);

    // Laid out on the real screen, the panel covers exactly the safe pixels.
    ui_->Layout();
    glm::vec3 corners[4];
    rect.GetOutputCorners(corners);
    EXPECT_NEAR(corners[0].x, 0.0f, 0.01f);
    EXPECT_NEAR(corners[0].y, 102.0f, 0.01f);
    EXPECT_NEAR(corners[2].x, 1125.0f, 0.01f);
    EXPECT_NEAR(corners[2].y, 2304.0f, 0.01f);
}

TEST_F(PanelSafeAreaTest, PlainScreenGivesTheWholeScreen) {
    Screen(720, 1280);
    PanelSafeArea& safe = MakePanel();
    EXPECT_EQ(safe.Panel->anchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(safe.Panel->anchorMax(), glm::vec2(1.0f));
}

TEST_F(PanelSafeAreaTest, FitsOnceAndSwitchesItselfOffInTheFirstTick) {
    platform_->SetScreen({1125, 2436}, SafeArea{0, 102, 1125, 2202});
    PanelSafeArea& safe = MakePanel();
    Frames(1);
    EXPECT_FALSE(safe.enabled());
    // A later change of the safe area (rotation, a new cut-out) is not followed in this scene.
    platform_->SetScreen({1125, 2436}, SafeArea{0, 0, 1125, 2436});
    Frames(3);
    EXPECT_NEAR(safe.Panel->anchorMin().y, 102.0f / 2436.0f, 1e-6);
    // Design-time validation does follow it.
    safe.OnValidate();
    EXPECT_EQ(safe.Panel->anchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(safe.Panel->anchorMax(), glm::vec2(1.0f));
}

TEST_F(PanelSafeAreaTest, ZeroSizedScreenKeepsAFiniteFullPanel) {
    platform_->SetScreen({0, 0}, SafeArea{0, 0, 0, 0});
    PanelSafeArea& safe = MakePanel();
    Frames(1);
    // An all-zero safe area equals the initial record: the designer's stretch stays.
    EXPECT_EQ(safe.Panel->anchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(safe.Panel->anchorMax(), glm::vec2(1.0f));
    EXPECT_EQ(safe.Panel->offsetMin(), glm::vec2(0.0f));

    Restart();
    platform_->SetScreen({0, 2436}, SafeArea{0, 102, 1125, 2202});
    PanelSafeArea& other = MakePanel();
    EXPECT_EQ(other.Panel->anchorMin(), glm::vec2(0.0f));
    EXPECT_EQ(other.Panel->anchorMax(), glm::vec2(1.0f));
}

TEST_F(FitTest, SafeAreaPanelWithoutRectangleDoesNothing) {
    engine::GameObject& go = scene().CreateGameObject("Bare");
    PanelSafeArea& safe = go.AddComponent<PanelSafeArea>();
    Frames(1);
    EXPECT_EQ(safe.Panel.get(), nullptr);
    // The name is unchanged too: without a rectangle the renaming is skipped.
    EXPECT_EQ(go.name, "Bare");
}

}  // namespace
}  // namespace fittest
