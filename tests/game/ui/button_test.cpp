// The kit's button through the real pointer routing: click, single-click, call-on-hold, joystick,
// the shrink and spring-back on real time, the haptic tick through the director's gate.
#include <glm/glm.hpp>

#include "game/buildphase/GameManager.h"
#include "game/ui/ButtonClick.h"
#include "popup_fixture.h"

namespace uikit {
namespace {

using game::ButtonClick;
using Phase = engine::PointerEvent::Phase;

const glm::vec2 kOnButton{360.0f, 640.0f};
const glm::vec2 kOffButton{60.0f, 60.0f};

class ButtonTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        canvas_ = &MakeCanvas();
        go_ = &MakeElement(*canvas_, "Button", {200.0f, 100.0f});
        go_->AddComponent<engine::Image>();
        button_ = &go_->AddComponent<ButtonClick>();
        button_->onClick.Subscribe([this] { ++fired_; });
        Frames(1);  // laid out
    }

    void Press(glm::vec2 at = kOnButton) {
        platform_->QueuePointer({Phase::Down, 0, at});
        Frames(1);
    }
    void Release(glm::vec2 at = kOnButton) {
        platform_->QueuePointer({Phase::Up, 0, at});
        Frames(1);
    }
    void Tap() {
        game::GameManager::canPlayHaptic = true;  // as the director reopens it between taps
        Press();
        Release();
    }
    float Scale() const { return go_->transform().localScale().x; }

    engine::GameObject* canvas_ = nullptr;
    engine::GameObject* go_ = nullptr;
    ButtonClick* button_ = nullptr;
    int fired_ = 0;
};

TEST_F(ButtonTest, ClickFiresOnReleaseWithALightImpact) {
    game::GameManager::canPlayHaptic = true;
    Press();
    EXPECT_EQ(fired_, 0);
    Release();
    EXPECT_EQ(fired_, 1);
    ASSERT_EQ(platform_->vibrations.size(), 1u);
    EXPECT_EQ(platform_->vibrations[0].durationsMs, (std::vector<long>{0, 20}));
    EXPECT_EQ(platform_->vibrations[0].amplitudes, (std::vector<int>{0, 40}));
    EXPECT_FALSE(game::GameManager::canPlayHaptic);

    // The gate stays closed until the director reopens it: the action fires, the tick does not.
    Press();
    Release();
    EXPECT_EQ(fired_, 2);
    EXPECT_EQ(platform_->vibrations.size(), 1u);

    // Released away from the button: a press and release, no click.
    Press();
    Release(kOffButton);
    EXPECT_EQ(fired_, 2);
}

TEST_F(ButtonTest, SingleClickFiresOnceAndLaterPressesOnlyAnimate) {
    button_->singleClick = true;
    Tap();
    Tap();
    Tap();
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(platform_->vibrations.size(), 1u);
    EXPECT_TRUE(button_->_clickedOnce);
    Press();
    EXPECT_LT(Scale(), 1.0f);
}

TEST_F(ButtonTest, CallOnHoldFiresAtThePressOnly) {
    button_->callOnHold = true;
    Press();
    EXPECT_EQ(fired_, 1);
    Release();
    EXPECT_EQ(fired_, 1);
    Tap();
    EXPECT_EQ(fired_, 2);
}

TEST_F(ButtonTest, ShrinksTowardSevenEighthsAndSpringsBackAtThreeUnitsPerRealSecond) {
    go_->transform().SetLocalScale(glm::vec3(1.0f));
    eng_->time().timeScale = 0.0f;  // real time drives it
    const float step = 3.0f / 64.0f;
    const glm::vec3 pressed(0.875f);
    glm::vec3 previous = go_->transform().localScale();
    Press();
    for (int frame = 0; frame < 10; ++frame) {
        const glm::vec3 now = go_->transform().localScale();
        EXPECT_LE(glm::length(now - previous), step + 1e-6f);
        // Never past the pressed scale, and there once the distance allows.
        EXPECT_GE(now.x, 0.875f - 1e-6f);
        previous = now;
        Frames(1);
    }
    EXPECT_LT(glm::length(go_->transform().localScale() - pressed), 1e-6f);
    // 0.125 * sqrt(3) = 0.2165 of scale-space distance takes five frames at 3/64 per frame.
    Release();
    Frames(3);
    EXPECT_TRUE(button_->startAnimate);
    EXPECT_LT(Scale(), 1.0f);
    Frames(1);
    EXPECT_EQ(go_->transform().localScale(), glm::vec3(1.0f));
    EXPECT_FALSE(button_->startAnimate);
}

TEST_F(ButtonTest, JoystickButtonNeverChangesScale) {
    button_->joystick = true;
    game::GameManager::canPlayHaptic = true;
    Press();
    Frames(10);
    EXPECT_EQ(go_->transform().localScale(), glm::vec3(1.0f));
    Release();
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(go_->transform().localScale(), glm::vec3(1.0f));
}

TEST_F(ButtonTest, HidingAPressedButtonRestoresItsDesignScale) {
    // The click closes the panel in the frame of the release, before the spring-back could run.
    go_->transform().SetLocalScale(glm::vec3(2.0f));
    button_->onClick.Subscribe([this] { go_->SetActive(false); });
    Press();
    Frames(4);
    ASSERT_LT(Scale(), 2.0f);
    Release();
    EXPECT_EQ(fired_, 1);
    EXPECT_EQ(go_->transform().localScale(), glm::vec3(2.0f));
    go_->SetActive(true);
    Frames(1);
    Press();
    Frames(10);
    EXPECT_NEAR(Scale(), 2.0f * 0.875f, 1e-6f);  // shrinks from the design scale, not from a shrunk one
}

}  // namespace
}  // namespace uikit
