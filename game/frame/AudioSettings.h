// AudioSettings: the player's sound, music and haptics switches, kept in settings.json in the data
// folder (beside the save, which keeps its own format). Written atomically; a damaged file gives the
// defaults with a warning.
#pragma once

#include <string>

namespace game {

struct AudioSettings {
    bool sound = true;    // effects, taps and jingles
    bool music = true;    // the build-phase and arena loops
    bool haptics = true;  // off: no vibration at all

    bool operator==(const AudioSettings&) const = default;

    // The switches in force for this process (read by the sound facade and the haptics).
    static AudioSettings& Current();
    // Back to the defaults and no file (tests start from a fresh process).
    static void ResetProcess();
};

inline constexpr const char* kAudioSettingsFileName = "settings.json";

enum class AudioSettingsStatus { Loaded, Missing, Damaged };

// Reads `path`. Missing: defaults, no message. Damaged (not JSON, not an object, a switch that is not
// true/false): defaults, and `why` names the file, the JSON pointer and what was expected.
AudioSettingsStatus ReadAudioSettings(const std::string& path, AudioSettings& out, std::string& why);

// Writes `path` + ".tmp", flushes it to disk and renames it over `path`; on failure false with `error`
// and no temporary file left behind.
bool WriteAudioSettings(const std::string& path, const AudioSettings& settings, std::string& error);

// The file of this process ("<data folder>/settings.json"; empty: settings are not kept).
std::string& AudioSettingsPath();
// Loads Current() from the file at `path` (remembered for saving), warning on a damaged file.
void LoadAudioSettings(const std::string& path);
// Saves Current() to the remembered file; a failure is logged and play goes on.
void SaveAudioSettings();

}  // namespace game
