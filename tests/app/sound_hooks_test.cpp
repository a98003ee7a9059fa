// Sounds the bot's play may not reach: a tap on a greyed (switched-off) shop button plays the refusal,
// a tap on a live one does not; a power-up or weapon pick-up sounds; the pick-up tick climbs its baked
// steps as the load fills; the scene's sound director turns the game's events into their sounds.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/arena/PowerUP.h"
#include "game/arena/PowerUpHandler.h"
#include "game/arena/Weapon.h"
#include "game/buildphase/GameManager.h"
#include "game/content/Sounds.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"
#include "game/ui/ButtonClick.h"

namespace {

// Runs a real engine with the game's asset folder on a headless platform, one per test. Sounds are
// judged by the play counts that the engine's audio keeps for each name.
class SoundHooks : public ::testing::Test {
protected:
    // Process state outlives a single engine, so what an earlier test left is cleared before the
    // sound and hide hooks are tied to this one.
    SoundHooks() : eng_(platform_, Config()) {
        game::ResetProcessState();
        game::Sfx::Install(eng_);
        game::SA::Hide::Bind(eng_);
        audio_ = engine::Audio::Find(eng_);
    }
    // The body runs before the members are destroyed, so the reset happens while the engine still
    // exists.
    ~SoundHooks() override { game::ResetProcessState(); }
    static engine::EngineConfig Config() {
        engine::EngineConfig c;
        c.assetDir = MAGBOTS_ASSET_DIR;
        return c;
    }

    // Must be declared before eng_, whose constructor takes it; members are built in this order
    // and destroyed in reverse.
    engine::HeadlessPlatform platform_;
    engine::Engine eng_;
    engine::Audio* audio_ = nullptr;
};

TEST_F(SoundHooks, ATapOnAGreyedButtonIsRefusedAndOnALiveOneIsNot) {
    ASSERT_NE(audio_, nullptr);
    // Without the loaded sound, the zero count expected below would prove nothing.
    ASSERT_TRUE(audio_->HasSound("refuse"));
    engine::Scene& scene = eng_.activeScene();
    engine::GameObject& go = scene.CreateGameObject("Upgrade");
    auto& button = go.AddComponent<game::ButtonClick>();
    auto& refuse = go.AddComponent<game::RefuseWhenDisabled>();
    eng_.Tick();
    refuse.OnPointerClick({});
    EXPECT_EQ(audio_->PlayCount("refuse"), 0);
    // Switches off the button component only; its object stays active and the same click is now
    // refused.
    button.SetEnabled(false);
    refuse.OnPointerClick({});
    EXPECT_EQ(audio_->PlayCount("refuse"), 1);
}

TEST_F(SoundHooks, APowerUpTakenSoundsOnce) {
    ASSERT_NE(audio_, nullptr);
    engine::Scene& scene = eng_.activeScene();
    auto& handler = scene.CreateGameObject("Robot").AddComponent<game::PowerUpHandler>();
    engine::GameObject& pickup = scene.CreateGameObject("PowerUp/shield");
    pickup.tag = "PowerUP";
    pickup.AddComponent<game::PowerUP>().powerUP = game::PowerUPs::shield;
    auto& collider = pickup.AddComponent<engine::SphereCollider>();
    collider.SetIsTrigger(true);
    eng_.Tick();
    handler.OnTriggerEnter(collider);
    EXPECT_EQ(audio_->PlayCount("powerup"), 1);
    EXPECT_FALSE(pickup.activeSelf());
    handler.OnTriggerEnter(collider);  // already taken
    EXPECT_EQ(audio_->PlayCount("powerup"), 1);
}

TEST_F(SoundHooks, TheDirectorTurnsTheGamesEventsIntoSounds) {
    ASSERT_NE(audio_, nullptr);
    engine::Scene& scene = eng_.activeScene();
    scene.CreateGameObject("SoundDirector").AddComponent<game::SoundDirector>();
    eng_.Tick();
    EXPECT_EQ(audio_->currentMusic(), "music_build");
    game::GameManager::MagnetFull.Raise(false);
    EXPECT_EQ(audio_->PlayCount("magnet_full"), 0) << "only filling up buzzes";
    game::GameManager::MagnetFull.Raise(true);
    // A weapon shares the "powerup" sound. No power-up is taken in this test, so the single count
    // below comes from this event.
    game::Weapon::weaponCollected.Raise();
    game::SA::onEnd.Raise(false);
    EXPECT_EQ(audio_->PlayCount("magnet_full"), 1);
    EXPECT_EQ(audio_->PlayCount("powerup"), 1);
    EXPECT_EQ(audio_->PlayCount("lose"), 1);
    EXPECT_EQ(audio_->PlayCount("win"), 0);
    // Gone with its scene object, it hears nothing more.
    scene.FindObjectOfType<game::SoundDirector>()->gameObject().SetActive(false);
    game::GameManager::MagnetFull.Raise(true);
    // A second of frames or so between the two raises, so the silence cannot be put down to the
    // minimum gap between plays of one sound.
    for (int i = 0; i < 60; ++i) eng_.Tick();
    game::GameManager::MagnetFull.Raise(true);
    EXPECT_EQ(audio_->PlayCount("magnet_full"), 1);
}

TEST_F(SoundHooks, ThePickupTickClimbsWithTheLoad) {
    ASSERT_NE(audio_, nullptr);
    struct Case {
        float fill;
        const char* step;
    };
    // Half a load must give step 4. A full load shares step 7 with 0.99, and -3 is held at step 0,
    // so a fill at or past the ends still picks an existing step.
    for (const Case c : {Case{0.0f, "pickup/0"}, Case{0.2f, "pickup/1"}, Case{0.5f, "pickup/4"},
                         Case{0.99f, "pickup/7"}, Case{1.0f, "pickup/7"}, Case{-3.0f, "pickup/0"}}) {
        // Steps 0 and 7 come up twice in the list, so the counts have to start from zero for each
        // case.
        audio_->ResetCounts();
        for (int i = 0; i < 10; ++i) eng_.Tick();  // past the sound's gap
        game::Sfx::Pickup(c.fill);
        EXPECT_EQ(audio_->PlayCount(c.step), 1) << c.fill;
    }
}

}  // namespace
