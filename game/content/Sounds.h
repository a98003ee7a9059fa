// Sounds of the game: the table of every sound (file, bus, volume, voice limit, pitch variation), the
// Sfx facade game code calls (no game file includes the mixer), the scene's SoundDirector that turns
// the game's events into sounds and music, and the settings panel's sound, music and haptics switches.
#pragma once

#include <span>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/ui/PointerEvents.h"

namespace game {

namespace content {
class UiBuilder;
}

// One row of the sound table; `name` is what game code plays, `file` is under assets/Sounds/.
struct SoundEntry {
    std::string_view name;
    std::string_view file;
    engine::SoundSettings settings;
};

// Every sound the game plays, in the order the baker writes them.
std::span<const SoundEntry> SoundTable();

// The pick-up tick has this many baked pitch steps ("pickup/0" lowest .. "pickup/7").
inline constexpr int kPickupSteps = 8;

class Sfx {
public:
    // Adds the engine's audio (null back end unless a device one is installed), loads every sound of
    // the table from <assets>/Sounds (a missing or broken file logs a warning and stays silent), reads
    // settings.json from the data folder and applies it. Called once per engine.
    static void Install(engine::Engine& engine);

    // Starts an effect by name (see SoundTable); nothing when sound is off or no audio is installed.
    static void Play(std::string_view name, float volume = 1.0f);
    // The pick-up tick for a load filled to `fill` [0, 1]: higher as the magnet fills.
    static void Pickup(float fill);
    // A shot of the weapon with that index (0 minigun, 1 flamethrower, 2 laser); others make no shot.
    static void Shot(int weapon, float volume = 1.0f);
    static void Music(std::string_view name);

    // The switches (also saved to settings.json). Sound off silences effects at once; music off stops
    // the loop; haptics off stops every vibration.
    static void SetSound(bool on);
    static void SetMusic(bool on);
    static void SetHaptics(bool on);

    static engine::Audio* audio();
};

// Plays the music of the phase and the sounds of the game's own events (pick-ups, magnet full,
// purchases, weapon pick-ups, win and lose, the countdown's last seconds). One per game scene.
class SoundDirector : public engine::Component {
public:
    float lowTimeSeconds = 5.0f;  // the countdown ticks once a second below this

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    engine::EventToken collected_, full_, bought_, weapon_, end_;
    bool subscribed_ = false;
    bool arena_ = false;
    int lastTick_ = -1;
};

// On a button: a tap while its ButtonClick is switched off (a shop upgrade the player cannot afford)
// plays the refusal.
class RefuseWhenDisabled : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(const engine::PointerEventData& data) override;
};

namespace content {
// The director of the game scene's sounds.
void BuildSoundDirector(engine::Scene& scene);
// Three switches (SOUND, MUSIC, HAPTICS) stacked in `card` around y = 70, -60, -190 from its centre.
void BuildSoundSwitches(UiBuilder& ui, engine::GameObject& card);
}  // namespace content

}  // namespace game
