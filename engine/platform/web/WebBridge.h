// What the web build takes from the browser beyond SDL: haptics (Vibration API) and the persistent
// data folder (IndexedDB through emscripten's IDBFS, mounted at kWebDataFolder before main runs).
// Only in the emscripten build.
#pragma once

#include <span>

namespace engine {

inline constexpr const char* kWebDataFolder = "/data";

// Plays a vibration pattern (alternating vibration and pause, ms) where the browser has the Vibration
// API; false where it has none.
bool WebVibrate(std::span<const int> patternMs);

// Writes the data folder's files to the browser's storage. Call after each completed save: the file
// on the in-memory file system is whole by then (written, flushed, renamed into place), and one
// IndexedDB transaction stores the folder as it is. A flush asked for while one runs follows it.
void PersistDataFolder();

}  // namespace engine
