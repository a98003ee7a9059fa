/*
 * Plays the engine's audio operations through SDL_mixer. Open starts SDL's audio and reads back
 * the format the device really uses; AddBuffer converts each mono clip to that format and keeps it
 * as a chunk under its id; Apply then starts, re-levels or halts the channel of a voice. Open has
 * to succeed before the other calls, because conversion and playback rest on what it set up.
 */
#include "engine/audio/sdl/SdlMixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Samples per device callback: ~23 ms at 22050 Hz, short enough for taps to feel immediate.
constexpr int kChunkFrames = 512;

class SdlMixerBackend final : public AudioBackend {
public:
    // Open can fail halfway, so the two flags record what there is to undo. Channels are halted
    // before their chunks are freed, and the device is closed before the SDL subsystem goes.
    ~SdlMixerBackend() override {
        if (open_) {
            Mix_HaltChannel(-1);
            for (Mix_Chunk* c : chunks_)
                if (c) Mix_FreeChunk(c);
            Mix_CloseAudio();
        }
        if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open(std::string& error) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("SDL has no audio: ") + SDL_GetError();
            return false;
        }
        subsystem_ = true;
        // Opening a device that is not there makes some drivers (ALSA) print their own errors; a
        // driver that can list its outputs and lists none has no device to open.
        if (SDL_GetNumAudioDevices(0) == 0) {
            const char* driver = SDL_GetCurrentAudioDriver();
            error = std::string("no audio output device (driver ") + (driver ? driver : "none") + ")";
            return false;
        }
        if (Mix_OpenAudioDevice(kAudioSampleRate, AUDIO_S16SYS, 2, kChunkFrames, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            error = std::string("no audio device: ") + Mix_GetError();
            return false;
        }
        open_ = true;
        // The open call allows a different rate and channel count, so AddBuffer has to convert to
        // these values and not to the requested ones.
        Mix_QuerySpec(&rate_, &format_, &channels_);
        // Voice numbers serve directly as channel numbers, so there must be a channel for each.
        Mix_AllocateChannels(Audio::kVoices);
        chunks_.reserve(128);
        data_.reserve(128);
        return true;
    }

    std::string_view name() const override { return "sdl_mixer"; }

    void AddBuffer(int id, std::span<const std::int16_t> samples) override {
        if (id < 0) return;
        if (static_cast<std::size_t>(id) >= chunks_.size()) {
            chunks_.resize(static_cast<std::size_t>(id) + 1, nullptr);
            // Growing data_ moves the inner vectors but not their heap storage, so existing chunks
            // still point at valid samples.
            data_.resize(static_cast<std::size_t>(id) + 1);
        }
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, kAudioSampleRate, format_, static_cast<Uint8>(channels_),
                              rate_) < 0) {
            Log::Warning(std::string("Audio: cannot convert sounds to the device format: ") + SDL_GetError());
            return;
        }
        const int bytes = static_cast<int>(samples.size() * sizeof(std::int16_t));
        std::vector<Uint8>& buf = data_[static_cast<std::size_t>(id)];
        // SDL converts in place, so the buffer needs room for the largest intermediate size: 1000
        // bytes of mono become 2000 of stereo at the same rate. The outer minimum of 1 gives an
        // empty clip real storage too.
        buf.assign(static_cast<std::size_t>(std::max(1, bytes * std::max(1, cvt.len_mult))), 0);
        std::copy_n(reinterpret_cast<const Uint8*>(samples.data()), bytes, buf.data());
        int length = bytes;
        if (cvt.needed) {
            cvt.buf = buf.data();
            cvt.len = bytes;
            if (SDL_ConvertAudio(&cvt) != 0) return;
            length = cvt.len_cvt;
        }
        buf.resize(static_cast<std::size_t>(length));
        if (chunks_[static_cast<std::size_t>(id)]) Mix_FreeChunk(chunks_[static_cast<std::size_t>(id)]);
        // SDL_mixer keeps this pointer without copying, so it is taken after the last resize, and
        // the buffer has to outlive the chunk.
        chunks_[static_cast<std::size_t>(id)] = Mix_QuickLoad_RAW(buf.data(), static_cast<Uint32>(length));
    }

    void Apply(const AudioOp& op) override {
        // Volume steps are whole numbers from 0 to 128, rounded down: a gain of 0.7 gives 89.
        const int volume =
            std::clamp(static_cast<int>(std::floor(op.gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
        switch (op.kind) {
            case AudioOp::Kind::Start: {
                if (op.buffer < 0 || static_cast<std::size_t>(op.buffer) >= chunks_.size()) return;
                Mix_Chunk* chunk = chunks_[static_cast<std::size_t>(op.buffer)];
                if (!chunk) return;
                // A channel keeps its volume between sounds, so it is set first; otherwise the
                // start could be heard at the previous sound's level.
                Mix_Volume(op.voice, volume);
                Mix_PlayChannel(op.voice, chunk, op.loop ? -1 : 0);
                break;
            }
            case AudioOp::Kind::Gain:
                Mix_Volume(op.voice, volume);
                break;
            case AudioOp::Kind::Stop:
                Mix_HaltChannel(op.voice);
                break;
        }
    }

    void SetPaused(bool paused) override {
        if (paused)
            Mix_Pause(-1);
        else
            Mix_Resume(-1);
    }

private:
    bool subsystem_ = false, open_ = false;
    int rate_ = kAudioSampleRate, channels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
    std::vector<Mix_Chunk*> chunks_;
    std::vector<std::vector<Uint8>> data_;  // converted samples the chunks point into
};

}  // namespace

std::unique_ptr<AudioBackend> CreateSdlMixerBackend(std::string& error) {
    auto backend = std::make_unique<SdlMixerBackend>();
    // Returning here destroys the back end, and its destructor releases whatever Open had
    // acquired.
    if (!backend->Open(error)) return nullptr;
    return backend;
}

bool InstallSdlAudio(Engine& engine) {
    // Installed before the device is tried, so the engine has its Audio even when this function
    // returns false.
    Audio& audio = Audio::Install(engine);
    std::string error;
    auto backend = CreateSdlMixerBackend(error);
    if (!backend) {
        Log::Info("Audio: " + error + "; the game plays without sound");
        return false;
    }
    audio.SetBackend(std::move(backend));
    return true;
}

}  // namespace engine
