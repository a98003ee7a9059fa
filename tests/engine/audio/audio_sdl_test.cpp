// The SDL_mixer back end: without a device the game gets one info line and plays on silently; with
// SDL's dummy driver (a device that outputs nothing) sounds and music start through the mixer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/SdlMixerAudio.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

// The samples are one constant level, so the buffer has no waveform. These tests only check that
// starts are accepted, not how they sound.
std::vector<std::int16_t> Beep() {
    return std::vector<std::int16_t>(2205, 8000);
}

TEST(SdlAudio, WithoutADeviceOneInfoLineAndNoError) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    // SDL reads SDL_AUDIODRIVER when its audio is initialised, so the variable has to be set
    // before this call. A false return still leaves an Audio service on the engine, which the
    // lines below look up and play through.
    EXPECT_FALSE(engine::InstallSdlAudio(eng));
    engine::Audio* audio = engine::Audio::Find(eng);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio->backend().name(), "null");
    ASSERT_TRUE(audio->AddSound("beep", Beep(), {}));
    EXPECT_TRUE(audio->Play("beep")) << "play goes on against the null back end";
    int infos = 0;
    for (const engine::LogLine& line : platform.logLines) {
        EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
        // find() == 0 accepts only lines that begin with "Audio:", so other info lines do not
        // disturb the count.
        if (line.level == engine::LogLevel::Info && line.text.find("Audio:") == 0) ++infos;
    }
    EXPECT_EQ(infos, 1);
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudio, TheDummyDeviceTakesSoundsAndMusic) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    engine::Audio& audio = engine::Audio::Install(eng);
    ASSERT_TRUE(audio.AddSound("beep", Beep(), {.maxVoices = 4, .minGap = 0.0f}));
    ASSERT_TRUE(audio.AddSound("loop", Beep(), {.bus = engine::AudioBus::Music}));
    // The service and both sounds exist before the SDL back end does, so installing it must also
    // make the sounds already added playable.
    ASSERT_TRUE(engine::InstallSdlAudio(eng));
    EXPECT_EQ(audio.backend().name(), "sdl_mixer");
    EXPECT_TRUE(audio.PlayMusic("loop"));
    for (int i = 0; i < 20; ++i) audio.Play("beep");
    for (int i = 0; i < 10; ++i) eng.Tick();
    // Only a lower bound is checked, so the test does not depend on how many beeps have ended
    // after ten ticks.
    EXPECT_GE(audio.voicesPlaying(), 1);
    audio.StopAll();
    EXPECT_EQ(audio.voicesPlaying(), 0);
    ::unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
