// The SDL_mixer back end of the engine's audio: the device's own format, one mixer channel per voice,
// buffers converted once at load time so a start only hands SDL_mixer a ready chunk.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/Audio.h"

namespace engine {

// Opens the default audio device. Null with `error` saying why when there is none (CI, a muted
// machine, SDL_AUDIODRIVER naming a missing driver).
std::unique_ptr<AudioBackend> CreateSdlMixerBackend(std::string& error);

// Gives the engine's audio (installed if missing) the device. Without a device one info line says so
// and the null back end stays: the game plays on silently. Returns whether a device plays.
bool InstallSdlAudio(Engine& engine);

}  // namespace engine
