// The vehicle in the shipped game scene: wired to the director and the countdown, placed and bounded
// by the level, and the tap that starts play (on the full-screen start control) never takes the stick.
#include <gtest/gtest.h>

#include "engine/input/VirtualJoystick.h"
#include "engine/ui/RectTransform.h"
#include "frame_fixture.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"
#include "game/buildphase/PlayerSpawner.h"
#include "game/content/Content.h"
#include "game/content/Systems.h"
#include "game/levels/LevelBounds.h"
#include "game/frame/SA.h"
#include "game/ui/PanelManager.h"

namespace {

using game::PlayerScript;
using game::SA;

class VehicleSceneTest : public frametest::FrameTest {
protected:
    // Boots the shipped scenes headless up to the game scene's tap-to-start control.
    void Boot() {
        game::content::InstallSystems(*eng_);
        game::content::Register(*eng_);
        eng_->scenes().LoadScene(game::content::kBootScene);
        eng_->Run(0.0);
        for (int i = 0; i < 1200 && !(game::PanelManager::manager && eng_->activeScene().Find("TapToStart"));
             ++i)
            eng_->Tick();
        ASSERT_NE(eng_->activeScene().Find("TapToStart"), nullptr) << "the game scene's menu never came up";
        Frames(30);  // the control's popup finishes
    }
    glm::vec2 CentreOf(const std::string& name) {
        engine::GameObject* go = eng_->activeScene().Find(name);
        glm::vec3 corners[4];
        go->GetComponent<engine::RectTransform>()->GetOutputCorners(corners);
        return (glm::vec2(corners[0]) + glm::vec2(corners[2])) * 0.5f;
    }
};

TEST_F(VehicleSceneTest, TheShippedSceneWiresThePlacesAndTheStartTapNeverTakesTheStick) {
    Boot();
    PlayerScript* p = PlayerScript::Instance;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(&game::LevelTimer::Instance->gameObject(), &p->gameObject())
        << "the countdown sits on the vehicle";
    ASSERT_NE(game::GameManager::instance, nullptr);
    EXPECT_EQ(game::GameManager::instance->player.get(), &p->gameObject());
    ASSERT_NE(game::Magnet::Instance, nullptr);

    // The level's bounds and start.
    const auto* bounds = eng_->activeScene().FindObjectOfType<game::content::LevelBounds>();
    ASSERT_NE(bounds, nullptr);
    EXPECT_TRUE(p->boundsFromLevel());
    EXPECT_EQ(p->xClamp, bounds->xClamp);
    EXPECT_EQ(p->zClamp, bounds->zClamp);
    const auto* start = eng_->activeScene().FindObjectOfType<game::PlayerSpawner>(true);
    ASSERT_NE(start, nullptr);
    EXPECT_NEAR(p->transform().position().x, start->transform().position().x, 1e-4f);
    EXPECT_NEAR(p->transform().position().z, start->transform().position().z, 1e-4f);

    // The tap on the start control starts play, holding the finger down and dragging after it.
    const glm::vec2 at = CentreOf("TapToStart");
    platform_->QueuePointer({engine::PointerEvent::Phase::Down, 0, at});
    Frames(1);
    EXPECT_FALSE(p->joystick->held()) << "the finger went down on the start control";
    platform_->QueuePointer({engine::PointerEvent::Phase::Up, 0, at});
    Frames(1);
    ASSERT_TRUE(SA::IsGame());

    // A fresh touch on the play view drives, inside the level.
    const glm::vec3 before = p->transform().position();
    platform_->QueuePointer({engine::PointerEvent::Phase::Down, 0, {360.0f, 500.0f}});
    platform_->QueuePointer({engine::PointerEvent::Phase::Move, 0, {360.0f, 620.0f}});
    Frames(30);
    EXPECT_TRUE(p->joystick->held());
    EXPECT_GT(p->transform().position().z, before.z + 1.0f) << "up the screen drives along +z";
    Frames(600);
    EXPECT_LE(p->transform().position().z, p->zClamp.y + 1e-4f);
}

}  // namespace
