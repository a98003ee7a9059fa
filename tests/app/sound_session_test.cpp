// The bot plays a level of the shipped game headless (shop, build phase, hand-over, arena, end) and
// the null audio back end shows that every action made its sound; with the player's switches off the
// same play makes no sound, starts no music and vibrates nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/sim/Sim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/sound/Sfx.h"
#include "game/frame/AudioSettings.h"
#include "game/frame/SA.h"

namespace {

// Level 9: the countdown runs out before the robot is complete, and its arena sends a brawler (melee).
constexpr int kLevelIndex = 8;
// Game seconds the arena may take before the test ends the level itself.
constexpr double kArenaSeconds = 90.0;

class SoundSession : public ::testing::Test {
protected:
    void Play(bool switchesOn) {
        sim::SimOptions o;
        o.assetDir = MAGBOTS_ASSET_DIR;
        o.seed = 7;
        o.trace = std::getenv("MAGBOTS_SIM_TRACE") != nullptr;
        session_ = std::make_unique<sim::Session>(o, stdout);
        ASSERT_TRUE(session_->Boot()) << session_->error();
        audio_ = engine::Audio::Find(session_->engine());
        ASSERT_NE(audio_, nullptr);
        ASSERT_TRUE(audio_->HasSound("music_build")) << "the shipped sounds did not load";
        auto null = std::make_unique<engine::NullAudioBackend>(/*record=*/true);
        backend_ = null.get();
        audio_->SetBackend(std::move(null));
        if (!switchesOn) {
            game::Sfx::SetSound(false);
            game::Sfx::SetMusic(false);
            game::Sfx::SetHaptics(false);
        }
        // Money for the shop, and a save past the very first attempt so the shop shows.
        game::SA::SaveData->money = 60;  // one or two cheap upgrades; the magnet still fills
        game::SA::SaveData->attemp = 3;
        audio_->ResetCounts();
        backend_->ClearOps();
        vibrationsBefore_ = session_->platform().vibrationCount;
        ASSERT_TRUE(session_->StartLevel(kLevelIndex)) << session_->error();
        while (session_->BuildFrame())
            if (audio_->currentMusic() == "music_build") buildMusicHeard_ = true;
        ASSERT_TRUE(session_->error().empty()) << session_->error();
        // The hand-over and the arena run by themselves; the robot fights whoever comes near.
        engine::Engine& eng = session_->engine();
        const double end = eng.time().unscaledTime() + kArenaSeconds;
        while (game::SA::IsGame() && eng.time().unscaledTime() < end) eng.Tick();
        if (game::SA::IsGame() && game::GameManager::instance) game::GameManager::instance->FinishLevel();
        for (int i = 0; i < 240; ++i) eng.Tick();  // the end panel and its jingle
    }

    int Count(std::string_view name) const { return audio_->PlayCount(name); }
    int PickupCount() const {
        int n = 0;
        for (int i = 0; i < game::kPickupSteps; ++i) n += Count("pickup/" + std::to_string(i));
        return n;
    }

    void TearDown() override {
        session_.reset();
        game::AudioSettings::ResetProcess();
    }

    std::unique_ptr<sim::Session> session_;
    engine::Audio* audio_ = nullptr;
    engine::NullAudioBackend* backend_ = nullptr;
    std::size_t vibrationsBefore_ = 0;
    bool buildMusicHeard_ = false;  // the build-phase loop was on during the build phase
};

TEST_F(SoundSession, EveryActionOfALevelMakesItsSound) {
    Play(true);
    if (HasFatalFailure()) return;
    EXPECT_GT(PickupCount(), 0);
    // The tick climbs with the load: more than one of the baked steps is heard.
    int stepsHeard = 0;
    for (int i = 0; i < game::kPickupSteps; ++i) stepsHeard += Count("pickup/" + std::to_string(i)) > 0;
    EXPECT_GE(stepsHeard, 3);
    for (const char* name : {"magnet_full", "drop", "piece_light", "size_up", "time_tick", "purchase", "tap",
                             "reveal", "gate", "music_arena"})
        EXPECT_GT(Count(name), 0) << name;
    EXPECT_TRUE(buildMusicHeard_);
    const int shots = Count("shot_minigun") + Count("shot_flamethrower") + Count("shot_laser");
    EXPECT_GT(shots, 0);
    for (const char* name : {"melee_hit", "limb_break", "explosion"}) EXPECT_GT(Count(name), 0) << name;
    EXPECT_EQ(Count("win") + Count("lose"), 1);
    EXPECT_GT(session_->platform().vibrationCount, vibrationsBefore_);

    // Mixed offline, what was played never clips.
    const std::vector<engine::AudioOp>& ops = backend_->ops();
    ASSERT_FALSE(ops.empty());
    const std::vector<float> mix = engine::MixOffline(*audio_, ops, ops.back().time + 2.0);
    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(peak, 1.0f);
}

TEST_F(SoundSession, SwitchedOffThereIsNoSoundNoMusicAndNoVibration) {
    Play(false);
    if (HasFatalFailure()) return;
    for (const engine::AudioOp& op : backend_->ops())
        EXPECT_NE(op.kind, engine::AudioOp::Kind::Start)
            << audio_->BufferSound(op.buffer) << " at " << op.time;
    EXPECT_EQ(PickupCount(), 0);
    EXPECT_EQ(Count("music_build") + Count("music_arena"), 0);
    EXPECT_EQ(audio_->voicesPlaying(), 0);
    EXPECT_EQ(session_->platform().vibrationCount, vibrationsBefore_);
    // The switches were saved for the next start.
    game::AudioSettings read;
    std::string why;
    const std::string path = game::AudioSettingsPath();
    ASSERT_FALSE(path.empty());
    ASSERT_EQ(game::ReadAudioSettings(path, read, why), game::AudioSettingsStatus::Loaded) << why;
    EXPECT_EQ(read, (game::AudioSettings{false, false, false}));
}

}  // namespace
