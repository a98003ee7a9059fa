// Steady play of the shipped scenes allocates nothing per frame: the idle menu and the in-game
// panel, headless, once their popups and fades have settled and every buffer has been warmed up.
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "engine/ui/UiSystem.h"

namespace {

using game::PanelType;

class SteadyFrame : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ASSERT_TRUE(Boot());
    }

    // The UI's vertex count: proves the counted frames still laid out and gathered the panels.
    std::size_t UiVertices() { return eng_->FindSystem<engine::UiSystem>()->vertices().size(); }
};

TEST_F(SteadyFrame, IdleMenuAllocatesNothing) {
    Settle();
    const double before = eng_->time().unscaledTime();
    EXPECT_EQ(AllocationsOver(120), 0) << "120 frames of the idle menu";
    EXPECT_NEAR(eng_->time().unscaledTime() - before, 2.0, 1e-6);
    EXPECT_TRUE(Shown(PanelType::menu));
    EXPECT_GT(UiVertices(), 0u);
}

TEST_F(SteadyFrame, InGamePanelAllocatesNothing) {
    Settle();
    Tap("TapToStart");
    ASSERT_TRUE(game::SA::IsGame());
    ASSERT_TRUE(Shown(PanelType::game));
    Settle();
    EXPECT_EQ(AllocationsOver(120), 0) << "120 frames of the in-game panel";
    EXPECT_TRUE(game::SA::IsGame());
    EXPECT_TRUE(Shown(PanelType::game));
    EXPECT_GT(UiVertices(), 0u);
}

}  // namespace
