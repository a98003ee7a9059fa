// The game's sound vocabulary: the table of every sound (file, bus, volume, voice limit, pitch
// variation) and the Sfx facade that gameplay code of every subsystem calls (no game file includes the
// mixer). The director that turns game events into sounds lives with the scene builders.
#pragma once

#include <span>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"

namespace game {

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

}  // namespace game
