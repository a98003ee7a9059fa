// Main-thread cost of sound: a burst of 20 effects started in one frame (a load of parts picked up at
// once, a volley of shots), on the null back end and on SDL_mixer's dummy device (the real mixer with
// its device lock, no sound card needed), plus the per-frame upkeep.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#ifdef MAGBOTS_BENCH_SDL_AUDIO
#include "engine/audio/sdl/SdlMixerAudio.h"
#endif

namespace {

std::vector<std::int16_t> Blip(double seconds) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * engine::kAudioSampleRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(std::lround(12000.0 * std::sin(static_cast<double>(i) * 0.2)));
    return s;
}

// Six sounds of the game's kinds; the burst cycles through them as a busy frame would.
void AddSounds(engine::Audio& audio) {
    const char* names[] = {"pickup", "shot", "hit", "limb", "boom", "tap"};
    for (const char* n : names)
        audio.AddSound(
            n, Blip(0.15),
            {.volume = 0.5f, .maxVoices = 3, .minGap = 0.0f, .pitchJitter = 0.05f, .pitchVariants = 3});
    audio.AddSound("music", Blip(4.0), {.bus = engine::AudioBus::Music, .volume = 0.5f});
}

void Burst(benchmark::State& state, bool sdl) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform);
    engine::Audio& audio = engine::Audio::Install(eng);
    AddSounds(audio);
#ifdef MAGBOTS_BENCH_SDL_AUDIO
    if (sdl) {
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!engine::InstallSdlAudio(eng)) {
            state.SkipWithError("no SDL audio device");
            return;
        }
    }
#else
    if (sdl) {
        state.SkipWithError("built without SDL_mixer");
        return;
    }
#endif
    audio.PlayMusic("music");
    static constexpr std::string_view kBurst[] = {"pickup", "shot", "hit", "limb", "boom", "tap"};
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(audio.Play(kBurst[i % 6]));
        audio.FrameEnd();
        state.PauseTiming();
        eng.Tick();  // the next frame: voices age, the gap between starts passes
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

void BM_Burst20Null(benchmark::State& state) {
    Burst(state, false);
}
void BM_Burst20SdlMixer(benchmark::State& state) {
    Burst(state, true);
}
BENCHMARK(BM_Burst20Null);
BENCHMARK(BM_Burst20SdlMixer);

}  // namespace

BENCHMARK_MAIN();
