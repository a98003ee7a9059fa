#include "ui_test_util.h"

namespace uitest {
namespace {

using engine::RectTransform;
using engine::UiRect;

// The two expected values live in different spaces; their sum gives a corner in the parent. In the
// top right case the left edge is 190 − 100 = 90, and the right edge 190, ten short of the
// parent's 200.
struct LayoutCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    UiRect expectedRect;  // relative to the element's pivot
    glm::vec2 expectedPivot;  // in the parent's pivot space
};

TEST(RectTransform, LayoutInsideAParentRect) {
    // Parent 400 × 200 with its pivot at its centre.
    const UiRect parent{-200, -100, 400, 200};
    const LayoutCase cases[] = {
        {"centred point", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {0, 0}},
        {"point at top right, pivot top right", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {100, 50}, {-100, -50, 100, 50},
         {190, 80}},
        {"point at bottom left, pivot bottom left", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {0, 0, 10, 10},
         {-195, -95}},
        {"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {0, 0}},
        {"stretch with 20 inset each side", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {-180, -80, 360, 160},
         {0, 0}},
        {"horizontal stretch, top bar 60 high", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 60}, {-200, -60, 400, 60},
         {0, 100}},
        {"left half", {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0, 200, 200}, {-200, -100}},
        {"offsets crossing collapse to zero size", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-500, -500},
         {0, 0, 0, 0}, {0, 0}},
    };
    for (const LayoutCase& c : cases) {
        RectTransform rt;
        rt.SetAnchorMin(c.anchorMin);
        rt.SetAnchorMax(c.anchorMax);
        rt.SetPivot(c.pivot);
        rt.SetAnchoredPosition(c.anchoredPosition);
        rt.SetSizeDelta(c.sizeDelta);
        const RectTransform::Layout l = rt.ComputeLayout(parent);
        EXPECT_NEAR(l.rect.x, c.expectedRect.x, 1e-4f) << c.what;
        EXPECT_NEAR(l.rect.y, c.expectedRect.y, 1e-4f) << c.what;
        EXPECT_NEAR(l.rect.width, c.expectedRect.width, 1e-4f) << c.what;
        EXPECT_NEAR(l.rect.height, c.expectedRect.height, 1e-4f) << c.what;
        EXPECT_NEAR(l.pivotInParent.x, c.expectedPivot.x, 1e-4f) << c.what;
        EXPECT_NEAR(l.pivotInParent.y, c.expectedPivot.y, 1e-4f) << c.what;
    }
}

TEST(RectTransform, OffsetsAreTheCornersDistancesFromTheAnchors) {
    RectTransform rt;
    rt.Stretch();
    rt.SetPivot({0.25f, 0.75f});
    rt.SetOffsetMin({10, 20});
    rt.SetOffsetMax({-30, -40});
    EXPECT_EQ(rt.offsetMin(), glm::vec2(10, 20));
    EXPECT_EQ(rt.offsetMax(), glm::vec2(-30, -40));
    const RectTransform::Layout l = rt.ComputeLayout({0, 0, 400, 200});
    // Corners in the parent's space: pivot position + rect.
    EXPECT_NEAR(l.pivotInParent.x + l.rect.x, 10.0f, 1e-4f);
    EXPECT_NEAR(l.pivotInParent.y + l.rect.y, 20.0f, 1e-4f);
    EXPECT_NEAR(l.pivotInParent.x + l.rect.x + l.rect.width, 370.0f, 1e-4f);
    EXPECT_NEAR(l.pivotInParent.y + l.rect.y + l.rect.height, 160.0f, 1e-4f);
    // Setting an offset keeps the other corner in place.
    rt.SetOffsetMin({0, 0});
    EXPECT_EQ(rt.offsetMax(), glm::vec2(-30, -40));
}

using RectLayout = UiFixture;

TEST_F(RectLayout, NestedElementsAndTransformScaleAroundThePivot) {
    engine::GameObject& canvas = MakeCanvas();
    // A 400 × 400 panel at the canvas centre; a 100 × 100 child pinned to the panel's top right.
    engine::GameObject& panel = MakeElement(canvas, "Panel", {400, 400});
    engine::GameObject& badge = MakeElement(panel, "Badge", {100, 100}, {0, 0}, {1, 1});
    ui->Layout();
    glm::vec3 c[4];
    badge.GetComponent<RectTransform>()->GetOutputCorners(c);
    // Screen centre (360, 640) + 200 − 100 .. + 200.
    EXPECT_NEAR(c[0].x, 460.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 740.0f, 1e-3f);
    EXPECT_NEAR(c[2].x, 560.0f, 1e-3f);
    EXPECT_NEAR(c[2].y, 840.0f, 1e-3f);

    // A pop animation scales the panel through its Transform: around its pivot (the centre).
    panel.transform().SetLocalScale(glm::vec3(0.5f));
    ui->Layout();
    badge.GetComponent<RectTransform>()->GetOutputCorners(c);
    EXPECT_NEAR(c[0].x, 410.0f, 1e-3f);
    EXPECT_NEAR(c[2].x, 460.0f, 1e-3f);
    EXPECT_NEAR(c[2].y, 740.0f, 1e-3f);
    panel.GetComponent<RectTransform>()->GetOutputCorners(c);
    EXPECT_NEAR(c[0].x, 260.0f, 1e-3f);
    EXPECT_NEAR(c[2].x, 460.0f, 1e-3f);

    // A pivot at the bottom left scales toward that corner instead.
    panel.GetComponent<RectTransform>()->SetPivot({0, 0});
    panel.GetComponent<RectTransform>()->SetAnchoredPosition({-200, -200});
    ui->Layout();
    panel.GetComponent<RectTransform>()->GetOutputCorners(c);
    EXPECT_NEAR(c[0].x, 160.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 440.0f, 1e-3f);
    EXPECT_NEAR(c[2].x, 360.0f, 1e-3f);

    // The Transform's local position moves the element on top of its layout (local move tweens).
    panel.transform().SetLocalScale(glm::vec3(1.0f));
    panel.transform().SetLocalPosition({10, -20, 0});
    ui->Layout();
    panel.GetComponent<RectTransform>()->GetOutputCorners(c);
    EXPECT_NEAR(c[0].x, 170.0f, 1e-3f);
    EXPECT_NEAR(c[0].y, 420.0f, 1e-3f);
}

TEST_F(RectLayout, StretchedChildFollowsTheScreenSize) {
    engine::GameObject& canvas = MakeCanvas();
    engine::GameObject& bar = MakeElement(canvas, "TopBar", {0, 0});
    auto& rt = *bar.GetComponent<RectTransform>();
    rt.SetAnchorMin({0, 1});
    rt.SetAnchorMax({1, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetSizeDelta({-40, 120});  // 20 in from each side, 120 high
    platform.SetScreen({1080, 2340}, {0, 0, 1080, 2340});
    ui->Layout();
    // Match width: 1.5 pixels per unit, the canvas is 720 × 1560 units.
    EXPECT_NEAR(rt.rect().width, 680.0f, 1e-3f);
    EXPECT_NEAR(rt.rect().height, 120.0f, 1e-3f);
    glm::vec3 c[4];
    rt.GetOutputCorners(c);
    EXPECT_NEAR(c[1].x, 30.0f, 1e-3f);
    EXPECT_NEAR(c[1].y, 2340.0f, 1e-3f);
    EXPECT_NEAR(c[3].y, 2340.0f - 180.0f, 1e-3f);
    glm::vec2 local;
    ASSERT_TRUE(rt.ScreenPointToLocal({540, 2300}, local));
    EXPECT_NEAR(local.x, 0.0f, 1e-3f);
    EXPECT_NEAR(local.y, -40.0f / 1.5f, 1e-3f);
}

TEST_F(RectLayout, InactiveBranchesAreNotLaidOutOrDrawn) {
    engine::GameObject& canvas = MakeCanvas();
    engine::Image& shown = MakeImage(canvas, "Shown", {10, 10});
    engine::Image& hidden = MakeImage(canvas, "Hidden", {10, 10});
    hidden.gameObject().SetActive(false);
    ui->Layout();
    EXPECT_TRUE(shown.rectTransform()->laidOut());
    EXPECT_FALSE(hidden.rectTransform()->laidOut());
    EXPECT_EQ(ui->vertices().size(), 6u);
    // Disabling the image before reactivating its object leaves the component's own flag as the
    // one reason it is not drawn; the six vertices are the shown image's quad.
    hidden.SetEnabled(false);
    hidden.gameObject().SetActive(true);
    ui->Layout();
    EXPECT_EQ(ui->vertices().size(), 6u) << "a disabled image draws nothing";
}

}  // namespace
}  // namespace uitest
