// The sound, music and haptics switches in settings.json: defaults when the file is missing, defaults
// and a warning naming the file and field when it is damaged, atomic writes that leave no temporary
// file, the switches applied to the audio at start-up, and haptics off meaning no vibration at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/buildphase/GameManager.h"
#include "game/sound/Sfx.h"
#include "game/frame/AudioSettings.h"
#include "game/frame/ProcessState.h"
#include "game/frame/SA.h"

namespace {

namespace fs = std::filesystem;

class SoundSettings : public ::testing::Test {
protected:
    void SetUp() override {
        game::ResetProcessState();
        dir_ = fs::temp_directory_path() / ("magbots-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / game::kAudioSettingsFileName).string();
    }
    void TearDown() override {
        game::ResetProcessState();
        fs::remove_all(dir_);
    }
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }

    fs::path dir_;
    std::string path_;
};

TEST_F(SoundSettings, AMissingFileGivesTheDefaultsQuietly) {
    game::AudioSettings s{false, false, false};
    std::string why;
    EXPECT_EQ(game::ReadAudioSettings(path_, s, why), game::AudioSettingsStatus::Missing);
    EXPECT_EQ(s, game::AudioSettings{});
    EXPECT_TRUE(why.empty());
}

TEST_F(SoundSettings, ADamagedFileGivesTheDefaultsAndSaysWhere) {
    struct Case {
        const char* text;
        const char* expected;
    };
    for (const Case c : {Case{"{\"sound\": fals", "not JSON"}, Case{"[true, false]", "expected an object"},
                         Case{"{\"music\": \"off\"}", "/music: expected true or false"},
                         Case{"{\"haptics\": 0}", "/haptics: expected true or false"}}) {
        Write(c.text);
        game::AudioSettings s{false, false, false};
        std::string why;
        EXPECT_EQ(game::ReadAudioSettings(path_, s, why), game::AudioSettingsStatus::Damaged) << c.text;
        EXPECT_EQ(s, game::AudioSettings{}) << c.text;
        EXPECT_NE(why.find(path_), std::string::npos) << why;
        EXPECT_NE(why.find(c.expected), std::string::npos) << why;
    }
    // The game's load warns once, with the frame's prefix, and goes on with everything on.
    Write("{\"sound\": 3}");
    engine::HeadlessPlatform platform;
    game::LoadAudioSettings(path_);
    int warnings = 0;
    for (const engine::LogLine& l : platform.logLines)
        if (l.level == engine::LogLevel::Warning && l.text.rfind("SA: ", 0) == 0 &&
            l.text.find("/sound: expected true or false") != std::string::npos)
            ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(game::AudioSettings::Current(), game::AudioSettings{});
}

TEST_F(SoundSettings, WritesAtomicallyAndReadsBack) {
    std::string error;
    const game::AudioSettings off{false, true, false};
    ASSERT_TRUE(game::WriteAudioSettings(path_, off, error)) << error;
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    game::AudioSettings back;
    std::string why;
    ASSERT_EQ(game::ReadAudioSettings(path_, back, why), game::AudioSettingsStatus::Loaded) << why;
    EXPECT_EQ(back, off);
    // A field it does not know is ignored; one missing keeps its default.
    Write("{\"music\": false, \"volume\": 7}");
    ASSERT_EQ(game::ReadAudioSettings(path_, back, why), game::AudioSettingsStatus::Loaded) << why;
    EXPECT_EQ(back, (game::AudioSettings{true, false, true}));
    // No folder to write into: a failure with the reason, and nothing left behind.
    const std::string nowhere = (dir_ / "missing" / "settings.json").string();
    EXPECT_FALSE(game::WriteAudioSettings(nowhere, off, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

TEST_F(SoundSettings, TheSavedSwitchesApplyAtStartAndHapticsOffStopsVibration) {
    std::string error;
    ASSERT_TRUE(game::WriteAudioSettings(path_, {false, false, false}, error)) << error;
    engine::HeadlessPlatform::Options o;
    o.dataFolder = dir_.string();
    engine::HeadlessPlatform platform(o);
    engine::EngineConfig config;
    config.assetDir = MAGBOTS_ASSET_DIR;
    engine::Engine eng(platform, config);
    game::Sfx::Install(eng);
    game::SA::Hide::Bind(eng);
    engine::Audio* audio = engine::Audio::Find(eng);
    ASSERT_NE(audio, nullptr);
    EXPECT_FALSE(audio->effectsEnabled());
    EXPECT_FALSE(audio->musicEnabled());
    EXPECT_FALSE(game::Sfx::audio()->Play("tap"));

    game::GameManager::canPlayHaptic = true;
    game::SA::PlayHaptic(game::SA::HapticTypes::HeavyImpact);
    EXPECT_EQ(platform.vibrationCount, 0u);
    // Switched back on from the panel: saved at once, and the next pulse vibrates.
    game::Sfx::SetHaptics(true);
    game::Sfx::SetSound(true);
    game::SA::PlayHaptic(game::SA::HapticTypes::HeavyImpact);
    EXPECT_EQ(platform.vibrationCount, 1u);
    EXPECT_TRUE(game::Sfx::audio()->Play("tap"));
    game::AudioSettings back;
    std::string why;
    ASSERT_EQ(game::ReadAudioSettings(path_, back, why), game::AudioSettingsStatus::Loaded) << why;
    EXPECT_EQ(back, (game::AudioSettings{true, false, true}));
}

}  // namespace
