#include "game/content/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/arena/Weapon.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/UiBuilder.h"
#include "game/frame/AudioSettings.h"
#include "game/frame/SA.h"
#include "game/ui/ButtonClick.h"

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

// ---- SoundDirector ------------------------------------------------------------------------------

void SoundDirector::OnEnable() {
    if (subscribed_) return;
    subscribed_ = true;
    collected_ = Collectables::OnCollected.Subscribe([] {
        const Magnet* m = Magnet::Instance;
        Sfx::Pickup(m && m->maxCollectable > 0
                        ? static_cast<float>(m->collectedAmount - 1) / static_cast<float>(m->maxCollectable)
                        : 0.0f);
    });
    full_ = GameManager::MagnetFull.Subscribe([](bool full) {
        if (full) Sfx::Play("magnet_full");
    });
    bought_ = UpgradeManager::BuyHappened.Subscribe([] { Sfx::Play("purchase"); });
    weapon_ = Weapon::weaponCollected.Subscribe([] { Sfx::Play("powerup"); });
    end_ = SA::onEnd.Subscribe([](bool win) { Sfx::Play(win ? "win" : "lose"); });
}

void SoundDirector::OnDisable() {
    if (!subscribed_) return;
    subscribed_ = false;
    Collectables::OnCollected.Unsubscribe(collected_);
    GameManager::MagnetFull.Unsubscribe(full_);
    UpgradeManager::BuyHappened.Unsubscribe(bought_);
    Weapon::weaponCollected.Unsubscribe(weapon_);
    SA::onEnd.Unsubscribe(end_);
}

void SoundDirector::Start() {
    arena_ = false;
    Sfx::Music("music_build");
}

void SoundDirector::Update() {
    const GameManager* gm = GameManager::instance;
    if (gm && gm->isArena && !arena_) {
        arena_ = true;
        Sfx::Music("music_arena");
    }
    // The countdown's last seconds: one tick as each whole second begins while it runs.
    const LevelTimer* t = LevelTimer::Instance;
    if (!t || !SA::IsGame() || t->timesup || t->timer <= 0.0f || t->timer > lowTimeSeconds) {
        lastTick_ = -1;
        return;
    }
    const int second = static_cast<int>(std::ceil(t->timer));
    if (second != lastTick_) {
        if (lastTick_ >= 0 || second < static_cast<int>(lowTimeSeconds)) Sfx::Play("time_tick");
        lastTick_ = second;
    }
}

void RefuseWhenDisabled::OnPointerClick(const engine::PointerEventData&) {
    const ButtonClick* button = gameObject().GetComponent<ButtonClick>();
    if (button && !button->enabled()) Sfx::Play("refuse");
}

// ---- content ------------------------------------------------------------------------------------

namespace content {

void BuildSoundDirector(engine::Scene& scene) {
    scene.CreateGameObject("SoundDirector").AddComponent<SoundDirector>();
}

namespace {

const char* SwitchLabel(const char* what, bool on) {
    static std::string label;  // built only when a switch changes
    label = std::string(what) + (on ? ": ON" : ": OFF");
    return label.c_str();
}

// A switch that is on shows the sky colour, one that is off a muted grey.
constexpr glm::vec4 kSwitchOff{0.62f, 0.66f, 0.74f, 1.0f};
glm::vec4 SwitchColor(bool on) {
    return on ? palette::kSky : kSwitchOff;
}

}  // namespace

void BuildSoundSwitches(UiBuilder& ui, engine::GameObject& card) {
    struct Switch {
        const char* name;
        const char* label;
        float y;
        bool AudioSettings::*member;
        void (*set)(bool);
    };
    const Switch switches[] = {
        {"SoundSwitch", "SOUND", 70.0f, &AudioSettings::sound, &Sfx::SetSound},
        {"MusicSwitch", "MUSIC", -60.0f, &AudioSettings::music, &Sfx::SetMusic},
        {"HapticsSwitch", "HAPTICS", -190.0f, &AudioSettings::haptics, &Sfx::SetHaptics}};
    for (const Switch& s : switches) {
        const bool on = AudioSettings::Current().*s.member;
        ButtonClick& button = ui.Button(card, s.name, SwitchLabel(s.label, on), SwitchColor(on), {0.5f, 0.5f},
                                        {440.0f, 104.0f}, {0.0f, s.y}, nullptr);
        engine::Ref<engine::Text> text;
        if (auto* t = button.gameObject().GetComponentInChildren<engine::Text>(true))
            text = engine::Ref<engine::Text>(*t);
        engine::Ref<engine::Image> image;
        if (auto* i = button.gameObject().GetComponent<engine::Image>())
            image = engine::Ref<engine::Image>(*i);
        button.onClick.Subscribe([s, text, image] {
            const bool next = !(AudioSettings::Current().*s.member);
            s.set(next);
            if (engine::Text* t = text.get()) t->text = SwitchLabel(s.label, next);
            if (engine::Image* i = image.get()) i->color = SwitchColor(next);
        });
    }
}

}  // namespace content

}  // namespace game
