// The shipped game played into its arena with a thumb on the stick: when play ends, won or lost, the
// stick leaves the screen at once, though the thumb is still down, and stays away under the panel.
#include <gtest/gtest.h>

#include "content_fixture.h"
#include "game/arena/LevelManager.h"
#include "game/arena/Robot.h"
#include "game/buildphase/FloatingJoy.h"
#include "game/buildphase/GameManager.h"

namespace {

using game::PanelType;

class EndStickTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        ASSERT_TRUE(Boot());
    }
    bool StickShown() const {
        const game::FloatingJoy* joy = game::FloatingJoy::Instance;
        return joy && joy->gameObject().activeInHierarchy();
    }
    // The first level played with the developer key (the robot complete at once) until its enemies
    // stand in the arena, then a thumb down and dragged on the stick.
    void IntoTheArenaWithAThumbDown() {
        Tap("TapToStart");
        platform_->QueueKey({'v', true});
        eng_->Tick();
        ASSERT_NE(game::GameManager::instance, nullptr);
        for (int i = 0; i < 60 * 30 && !(game::GameManager::instance->isArena && Enemies() > 0); ++i)
            eng_->Tick();
        ASSERT_TRUE(game::GameManager::instance->isArena);
        ASSERT_GT(Enemies(), 0);
        const glm::vec2 at{200.0f, 300.0f};
        platform_->QueuePointer({engine::PointerEvent::Phase::Down, 1, at});
        eng_->Tick();
        platform_->QueuePointer({engine::PointerEvent::Phase::Move, 1, at + glm::vec2(0.0f, 60.0f)});
        eng_->Tick();
        ASSERT_TRUE(StickShown()) << "the stick is under the thumb while the robot fights";
    }
    static int Enemies() {
        const game::LevelManager* manager = game::LevelManager::Instance;
        int n = 0;
        if (manager)
            for (const auto& e : manager->enemyRobots) n += e && e->activeInHierarchy() ? 1 : 0;
        return n;
    }
};

TEST_F(EndStickTest, TheStickLeavesAtOnceWhenPlayEndsAndStaysAwayUnderThePanel) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        if (!win) {
            // A fresh process for the same first level.
            TearDown();
            SetUp();
        }
        IntoTheArenaWithAThumbDown();
        if (win) {
            for (const auto& e : game::LevelManager::Instance->enemyRobots)
                if (game::Robot* r = e ? e->GetComponent<game::Robot>() : nullptr) r->Damage(1000000);
        } else {
            game::GameManager::instance->robot->GetComponent<game::Robot>()->Damage(1000000);
        }
        eng_->Tick();
        EXPECT_FALSE(StickShown()) << "gone in the frame play stops";
        const PanelType panel = win ? PanelType::win : PanelType::lose;
        for (int i = 0; i < 60 * 10 && !Shown(panel); ++i) {
            eng_->Tick();
            EXPECT_FALSE(StickShown());
        }
        ASSERT_TRUE(Shown(panel));
        RunFor(1.0);
        EXPECT_FALSE(StickShown()) << "the thumb is still down, the panel is up";
        platform_->QueuePointer({engine::PointerEvent::Phase::Up, 1, {200.0f, 360.0f}});
        eng_->Tick();
    }
}

}  // namespace
