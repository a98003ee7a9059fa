// soundtrack: plays a scripted session of the shipped game headless (the simulator's bot: menu, shop,
// a build phase, the hand-over and the arena) with a recording null audio back end, then mixes what
// was played offline into a WAV file, so the mix can be heard without an audio device.
//
//   soundtrack [--level N] [--seconds S] [--seed N] [--assets DIR] OUT.wav
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim/Sim.h"
#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/platform/AssetFolder.h"
#include "game/buildphase/GameManager.h"
#include "game/sound/Sfx.h"
#include "game/frame/SA.h"

namespace {

int Usage(const char* message) {
    std::fprintf(
        stderr,
        "soundtrack: %s\nusage: soundtrack [--level N] [--seconds S] [--seed N] [--assets DIR] OUT.wav\n"
        "  --level N    level to play, 1-based (default 4)\n"
        "  --seconds S  length of the soundtrack in game seconds, 5..600 (default 60)\n",
        message);
    return 2;
}

template <class T>
bool Parse(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

int main(int argc, char** argv) {
    int level = 4;
    int seconds = 60;
    std::uint64_t seed = 7;
    std::string assets, out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--level" && hasValue) {
            if (!Parse(std::string_view(argv[++i]), level) || level < 1)
                return Usage("--level takes a whole number >= 1");
        } else if (arg == "--seconds" && hasValue) {
            if (!Parse(std::string_view(argv[++i]), seconds) || seconds < 5 || seconds > 600)
                return Usage("--seconds takes a whole number from 5 to 600");
        } else if (arg == "--seed" && hasValue) {
            if (!Parse(std::string_view(argv[++i]), seed)) return Usage("--seed takes a whole number");
        } else if (arg == "--assets" && hasValue) {
            assets = argv[++i];
        } else if (!arg.empty() && arg.front() == '-') {
            return Usage("unknown option");
        } else if (out.empty()) {
            out = arg;
        } else {
            return Usage("only one output file");
        }
    }
    if (out.empty()) return Usage("no output file");
    std::string error;
    sim::SimOptions o;
    o.assetDir = engine::LocateGameAssets(assets, argv[0], error);
    if (o.assetDir.empty()) {
        std::fprintf(stderr, "soundtrack: %s\n", error.c_str());
        return 1;
    }
    o.seed = seed;
    sim::Session session(o, stdout);
    if (!session.Boot()) {
        std::fprintf(stderr, "soundtrack: %s\n", session.error().c_str());
        return 1;
    }
    engine::Engine& eng = session.engine();
    engine::Audio* audio = engine::Audio::Find(eng);
    if (!audio) {
        std::fprintf(stderr, "soundtrack: the game installed no audio\n");
        return 1;
    }
    auto recorder = std::make_unique<engine::NullAudioBackend>(/*record=*/true);
    engine::NullAudioBackend& rec = *recorder;
    audio->SetBackend(std::move(recorder));
    audio->ResetCounts();
    const double start = eng.time().unscaledTime();
    const double end = start + seconds;
    // A player on a retry: the shop opens with a little money before the level starts.
    if (game::SA::SaveData) {
        game::SA::SaveData->money = 60;
        game::SA::SaveData->attemp = 3;
    }
    if (!session.StartLevel(level - 1)) {
        std::fprintf(stderr, "soundtrack: %s\n", session.error().c_str());
        return 1;
    }
    while (eng.time().unscaledTime() < end && session.BuildFrame()) {
    }
    while (eng.time().unscaledTime() < end && game::SA::IsGame()) eng.Tick();
    if (game::SA::IsGame() && game::GameManager::instance) game::GameManager::instance->FinishLevel();
    while (eng.time().unscaledTime() < end) eng.Tick();

    // The recording's clock starts at the boot; the soundtrack at the level's start.
    std::vector<engine::AudioOp> ops;
    ops.reserve(rec.ops().size() + 1);
    for (engine::AudioOp op : rec.ops()) {
        op.time = std::max(0.0, op.time - start);
        ops.push_back(op);
    }
    const std::vector<float> mix = engine::MixOffline(*audio, ops, seconds);
    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::fabs(v));
    std::vector<std::int16_t> pcm(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
    if (!engine::WriteWav(out, pcm, engine::kAudioSampleRate, error)) {
        std::fprintf(stderr, "soundtrack: %s\n", error.c_str());
        return 1;
    }
    std::size_t starts = 0;
    for (const engine::AudioOp& op : ops) starts += op.kind == engine::AudioOp::Kind::Start;
    std::printf("soundtrack: wrote %s (%d s of level %d, %zu sounds started, peak %.2f of full scale%s)\n",
                out.c_str(), seconds, level, starts, static_cast<double>(peak),
                peak > 1.0f ? ", CLIPPED" : "");
    // What was heard, by name (a sound its voice limit or gap turned away counts as skipped).
    for (const game::SoundEntry& e : game::SoundTable()) {
        const int plays = audio->PlayCount(e.name), skips = audio->SkipCount(e.name);
        if (plays > 0 || skips > 0)
            std::printf("  %-18.*s %4d%s\n", static_cast<int>(e.name.size()), e.name.data(), plays,
                        skips > 0 ? (" (" + std::to_string(skips) + " skipped)").c_str() : "");
    }
    return peak > 1.0f ? 1 : 0;
}
