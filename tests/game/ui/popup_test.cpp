// The pop-in animation: the built-in overshoot curve, its timing in game time, playing backwards
// and a designer's own curve.
#include <glm/glm.hpp>

#include "game/ui/AnimationPopup.h"
#include "popup_fixture.h"

namespace uikit {
namespace {

using game::AnimationPopup;

class PopupTest : public KitTest {
protected:
    // A hidden object of design scale 2 with a popup; shown by the test.
    AnimationPopup& MakePopup(bool ownCurve = false) {
        go_ = &scene().CreateGameObject("Popup");
        go_->transform().SetLocalScale(glm::vec3(2.0f));
        go_->SetActive(false);
        popup_ = &go_->AddComponent<AnimationPopup>();
        popup_->ownCurve = ownCurve;
        return *popup_;
    }
    float Scale() const { return go_->transform().localScale().x; }

    engine::GameObject* go_ = nullptr;
    AnimationPopup* popup_ = nullptr;
};

TEST_F(PopupTest, BuiltInCurveHoldsThreeSmoothKeys) {
    MakePopup();
    popup_->scaleCurve = engine::AnimationCurve::Linear(0.0f, 5.0f, 3.0f, 7.0f);  // replaced at enable
    go_->SetActive(true);
    const auto& keys = popup_->scaleCurve.keys();
    ASSERT_EQ(keys.size(), 3u);
    const float times[] = {0.0f, 0.5f, 1.0f}, values[] = {0.0f, 1.1f, 1.0f};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(keys[i].time, times[i]);
        EXPECT_FLOAT_EQ(keys[i].value, values[i]);
        EXPECT_FLOAT_EQ(keys[i].inTangent, keys[i].outTangent);  // smooth: no corner at a key
    }
    // The middle key's slope averages its two segments (2.2 up, -0.2 down).
    EXPECT_NEAR(keys[1].outTangent, 1.0f, 1e-5f);
}

TEST_F(PopupTest, PopsInWithOvershootAtHalfTimeInAQuarterSecond) {
    MakePopup();
    go_->SetActive(true);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);  // set at once at enable
    Frames(8);                       // 0.125 s: half-way
    EXPECT_NEAR(Scale(), 2.0f * 1.1f, 1e-4f);
    EXPECT_TRUE(popup_->startAnimation);
    Frames(7);
    EXPECT_TRUE(popup_->startAnimation);
    Frames(1);  // 0.25 s
    EXPECT_FALSE(popup_->startAnimation);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
}

TEST_F(PopupTest, RunsOnGameTime) {
    MakePopup();
    eng_->time().timeScale = 0.5f;
    go_->SetActive(true);
    Frames(16);  // 0.25 s real, 0.125 s of game time
    EXPECT_NEAR(Scale(), 2.2f, 1e-4f);
    eng_->time().timeScale = 0.0f;
    Frames(16);
    EXPECT_NEAR(Scale(), 2.2f, 1e-4f);
}

TEST_F(PopupTest, ReversedPopShrinksAShownObjectToNothing) {
    MakePopup();
    go_->SetActive(true);
    Frames(20);
    ASSERT_FLOAT_EQ(Scale(), 2.0f);
    popup_->StartPopup(true);
    EXPECT_TRUE(popup_->reverse);
    EXPECT_FLOAT_EQ(popup_->t, 1.0f);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
    Frames(8);
    EXPECT_NEAR(Scale(), 2.2f, 1e-4f);
    Frames(7);
    EXPECT_GT(Scale(), 0.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(Scale(), 0.0f);
    EXPECT_FALSE(popup_->startAnimation);
    // Forwards again from the start.
    popup_->StartPopup(false);
    Frames(16);
    EXPECT_FLOAT_EQ(Scale(), 2.0f);
}

TEST_F(PopupTest, OwnCurveIsKept) {
    MakePopup(true);
    popup_->scaleCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 2.0f, 1.0f);  // 0.5 s at × 4
    go_->SetActive(true);
    EXPECT_EQ(popup_->scaleCurve.length(), 2u);
    Frames(16);
    EXPECT_NEAR(Scale(), 1.0f, 1e-5f);  // half of the design scale at 0.25 s
    Frames(16);
    EXPECT_NEAR(Scale(), 2.0f, 1e-5f);
    EXPECT_FALSE(popup_->startAnimation);
}

}  // namespace
}  // namespace uikit
