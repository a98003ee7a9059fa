#include "game/sound/Sfx.h"

#include <algorithm>
#include <array>
#include <filesystem>

#include "engine/platform/Platform.h"
#include "game/frame/AudioSettings.h"
#include "game/frame/SA.h"

namespace game {

namespace {

using engine::AudioBus;
using S = engine::SoundSettings;

// Volumes leave room: a burst of pick-ups, a shot and the music stay under the mixer's headroom
// without the budget having to cut anything in ordinary play.
constexpr S kTick{.bus = AudioBus::Effects,
                  .volume = 0.55f,
                  .maxVoices = 3,
                  .minGap = 0.04f,
                  .pitchJitter = 0.03f,
                  .pitchVariants = 3};
constexpr S kUi{.bus = AudioBus::Ui, .volume = 0.6f, .maxVoices = 2, .minGap = 0.05f};
constexpr S kJingle{.bus = AudioBus::Jingle, .volume = 0.8f, .maxVoices = 1, .minGap = 0.5f};
constexpr S kMusic{.bus = AudioBus::Music, .volume = 0.5f, .maxVoices = 1, .minGap = 0.0f};

constexpr std::array kTable{
    SoundEntry{"pickup/0", "pickup_0.wav", kTick},
    SoundEntry{"pickup/1", "pickup_1.wav", kTick},
    SoundEntry{"pickup/2", "pickup_2.wav", kTick},
    SoundEntry{"pickup/3", "pickup_3.wav", kTick},
    SoundEntry{"pickup/4", "pickup_4.wav", kTick},
    SoundEntry{"pickup/5", "pickup_5.wav", kTick},
    SoundEntry{"pickup/6", "pickup_6.wav", kTick},
    SoundEntry{"pickup/7", "pickup_7.wav", kTick},
    SoundEntry{"magnet_full", "magnet_full.wav", {.volume = 0.6f, .maxVoices = 1, .minGap = 0.6f}},
    SoundEntry{"drop",
               "drop.wav",
               {.volume = 0.6f, .maxVoices = 1, .minGap = 0.3f, .pitchJitter = 0.04f, .pitchVariants = 3}},
    SoundEntry{"piece_light",
               "piece_light.wav",
               {.volume = 0.45f, .maxVoices = 3, .minGap = 0.05f, .pitchJitter = 0.05f, .pitchVariants = 5}},
    SoundEntry{
        "size_up", "size_up.wav", {.bus = AudioBus::Ui, .volume = 0.7f, .maxVoices = 1, .minGap = 0.3f}},
    SoundEntry{
        "time_tick", "time_tick.wav", {.bus = AudioBus::Ui, .volume = 0.6f, .maxVoices = 1, .minGap = 0.3f}},
    SoundEntry{"purchase", "purchase.wav", kUi},
    SoundEntry{"refuse", "refuse.wav", kUi},
    SoundEntry{"tap",
               "tap.wav",
               {.bus = AudioBus::Ui,
                .volume = 0.5f,
                .maxVoices = 2,
                .minGap = 0.05f,
                .pitchJitter = 0.03f,
                .pitchVariants = 3}},
    SoundEntry{"reveal", "reveal.wav", kJingle},
    SoundEntry{"gate", "gate.wav", {.volume = 0.7f, .maxVoices = 1, .minGap = 1.0f}},
    SoundEntry{"shot_minigun",
               "shot_minigun.wav",
               {.volume = 0.35f, .maxVoices = 4, .minGap = 0.05f, .pitchJitter = 0.06f, .pitchVariants = 5}},
    SoundEntry{"shot_flamethrower",
               "shot_flamethrower.wav",
               {.volume = 0.4f, .maxVoices = 2, .minGap = 0.12f, .pitchJitter = 0.05f, .pitchVariants = 3}},
    SoundEntry{"shot_laser",
               "shot_laser.wav",
               {.volume = 0.35f, .maxVoices = 3, .minGap = 0.08f, .pitchJitter = 0.05f, .pitchVariants = 3}},
    SoundEntry{"melee_hit",
               "melee_hit.wav",
               {.volume = 0.5f, .maxVoices = 3, .minGap = 0.06f, .pitchJitter = 0.08f, .pitchVariants = 5}},
    SoundEntry{"limb_break",
               "limb_break.wav",
               {.volume = 0.5f, .maxVoices = 2, .minGap = 0.1f, .pitchJitter = 0.06f, .pitchVariants = 3}},
    SoundEntry{"powerup", "powerup.wav", {.volume = 0.6f, .maxVoices = 2, .minGap = 0.2f}},
    SoundEntry{"explosion",
               "explosion.wav",
               {.volume = 0.7f, .maxVoices = 3, .minGap = 0.08f, .pitchJitter = 0.06f, .pitchVariants = 3}},
    SoundEntry{"win", "win.wav", kJingle},
    SoundEntry{"lose", "lose.wav", kJingle},
    SoundEntry{"music_build", "music_build.wav", kMusic},
    SoundEntry{"music_arena", "music_arena.wav", kMusic},
};

constexpr std::array<std::string_view, kPickupSteps> kPickupNames{
    "pickup/0", "pickup/1", "pickup/2", "pickup/3", "pickup/4", "pickup/5", "pickup/6", "pickup/7"};
constexpr std::array<std::string_view, 3> kShotNames{"shot_minigun", "shot_flamethrower", "shot_laser"};

void Apply(const AudioSettings& s) {
    if (engine::Audio* a = Sfx::audio()) {
        a->SetEffectsEnabled(s.sound);
        a->SetMusicEnabled(s.music);
    }
}

}  // namespace

std::span<const SoundEntry> SoundTable() {
    return kTable;
}

// ---- Sfx ----------------------------------------------------------------------------------------

engine::Audio* Sfx::audio() {
    engine::Engine* e = SA::engine();
    return e ? engine::Audio::Find(*e) : nullptr;
}

void Sfx::Install(engine::Engine& engine) {
    engine::Audio& audio = engine::Audio::Install(engine);
    const std::string& assets = engine.config().assetDir;
    if (!assets.empty()) {
        const std::filesystem::path folder = std::filesystem::path(assets) / "Sounds";
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            engine::Log::Info("Audio: no sound folder " + folder.string() + "; the game plays without sound");
        } else {
            for (const SoundEntry& e : kTable) {
                if (audio.HasSound(e.name)) continue;
                std::string error;
                if (!audio.LoadSound(std::string(e.name), (folder / e.file).string(), e.settings, error))
                    engine::Log::Warning("Audio: " + error + "; \"" + std::string(e.name) +
                                         "\" stays silent");
            }
        }
    }
    const std::string data = engine.platform().DataFolder();
    if (!data.empty()) LoadAudioSettings((std::filesystem::path(data) / kAudioSettingsFileName).string());
    audio.SetEffectsEnabled(AudioSettings::Current().sound);
    audio.SetMusicEnabled(AudioSettings::Current().music);
}

void Sfx::Play(std::string_view name, float volume) {
    if (engine::Audio* a = audio()) a->Play(name, volume);
}

void Sfx::Pickup(float fill) {
    const float f = std::clamp(fill == fill ? fill : 0.0f, 0.0f, 1.0f);
    Play(kPickupNames[static_cast<std::size_t>(
        std::min(kPickupSteps - 1, static_cast<int>(f * kPickupSteps)))]);
}

void Sfx::Shot(int weapon, float volume) {
    if (weapon < 0 || weapon >= static_cast<int>(kShotNames.size())) return;
    Play(kShotNames[static_cast<std::size_t>(weapon)], volume);
}

void Sfx::Music(std::string_view name) {
    if (engine::Audio* a = audio()) a->PlayMusic(name);
}

void Sfx::SetSound(bool on) {
    AudioSettings::Current().sound = on;
    Apply(AudioSettings::Current());
    SaveAudioSettings();
}

void Sfx::SetMusic(bool on) {
    AudioSettings::Current().music = on;
    Apply(AudioSettings::Current());
    SaveAudioSettings();
}

void Sfx::SetHaptics(bool on) {
    AudioSettings::Current().haptics = on;
    SaveAudioSettings();
}

}  // namespace game
