// Sounds the bot's play cannot reach: a tap on a greyed (switched-off) shop button plays the refusal,
// a tap on a live one does not; the pick-up tick climbs its baked steps as the load fills.
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/content/Sounds.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"
#include "game/ui/ButtonClick.h"

namespace {

class SoundHooks : public ::testing::Test {
protected:
    SoundHooks() : eng_(platform_, Config()) {
        game::ResetProcessState();
        game::Sfx::Install(eng_);
        game::SA::Hide::Bind(eng_);
        audio_ = engine::Audio::Find(eng_);
    }
    ~SoundHooks() override { game::ResetProcessState(); }
    static engine::EngineConfig Config() {
        engine::EngineConfig c;
        c.assetDir = MAGBOTS_ASSET_DIR;
        return c;
    }

    engine::HeadlessPlatform platform_;
    engine::Engine eng_;
    engine::Audio* audio_ = nullptr;
};

TEST_F(SoundHooks, ATapOnAGreyedButtonIsRefusedAndOnALiveOneIsNot) {
    ASSERT_NE(audio_, nullptr);
    ASSERT_TRUE(audio_->HasSound("refuse"));
    engine::Scene& scene = eng_.activeScene();
    engine::GameObject& go = scene.CreateGameObject("Upgrade");
    auto& button = go.AddComponent<game::ButtonClick>();
    auto& refuse = go.AddComponent<game::RefuseWhenDisabled>();
    eng_.Tick();
    refuse.OnPointerClick({});
    EXPECT_EQ(audio_->PlayCount("refuse"), 0);
    button.SetEnabled(false);
    refuse.OnPointerClick({});
    EXPECT_EQ(audio_->PlayCount("refuse"), 1);
}

TEST_F(SoundHooks, ThePickupTickClimbsWithTheLoad) {
    ASSERT_NE(audio_, nullptr);
    struct Case {
        float fill;
        const char* step;
    };
    for (const Case c : {Case{0.0f, "pickup/0"}, Case{0.2f, "pickup/1"}, Case{0.5f, "pickup/4"},
                         Case{0.99f, "pickup/7"}, Case{1.0f, "pickup/7"}, Case{-3.0f, "pickup/0"}}) {
        audio_->ResetCounts();
        for (int i = 0; i < 10; ++i) eng_.Tick();  // past the sound's gap
        game::Sfx::Pickup(c.fill);
        EXPECT_EQ(audio_->PlayCount(c.step), 1) << c.fill;
    }
}

}  // namespace
