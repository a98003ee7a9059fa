#include "engine/audio/sdl/SdlMixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#ifdef MAGBOTS_MIXER_DLOPEN
#include <dlfcn.h>
#endif

#include "engine/core/Log.h"

namespace engine {

namespace {

// The SDL_mixer calls the back end makes. On the desktop the library is opened when sound starts,
// not linked: with its codec chain (FluidSynth, GLib, PulseAudio, JACK, ...: some forty libraries)
// it would add about 10 ms to every start before the window opens. The web build links it.
struct MixerApi {
    decltype(&::Mix_OpenAudioDevice) OpenAudioDevice = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Pause) Pause = nullptr;
    decltype(&::Mix_Resume) Resume = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    std::string missing;  // why the library could not be used; empty when every call is there
};

#ifdef MAGBOTS_MIXER_DLOPEN
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

template <typename Fn>
void Bind(void* library, Fn& fn, const char* symbol, std::string& missing) {
    fn = reinterpret_cast<Fn>(::dlsym(library, symbol));
    if (!fn && missing.empty()) missing = std::string(kMixerLibrary) + " has no " + symbol;
}
#endif

// Loaded once per process (the library stays open for it); thread-safe.
const MixerApi& Mixer() {
    static MixerApi api;
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef MAGBOTS_MIXER_DLOPEN
        void* library = ::dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = ::dlerror();
            api.missing = std::string("no SDL_mixer library (") + (why ? why : kMixerLibrary) + ")";
            return;
        }
        Bind(library, api.OpenAudioDevice, "Mix_OpenAudioDevice", api.missing);
        Bind(library, api.QuerySpec, "Mix_QuerySpec", api.missing);
        Bind(library, api.AllocateChannels, "Mix_AllocateChannels", api.missing);
        Bind(library, api.QuickLoad_RAW, "Mix_QuickLoad_RAW", api.missing);
        Bind(library, api.FreeChunk, "Mix_FreeChunk", api.missing);
        Bind(library, api.Volume, "Mix_Volume", api.missing);
        Bind(library, api.PlayChannelTimed, "Mix_PlayChannelTimed", api.missing);
        Bind(library, api.HaltChannel, "Mix_HaltChannel", api.missing);
        Bind(library, api.Pause, "Mix_Pause", api.missing);
        Bind(library, api.Resume, "Mix_Resume", api.missing);
        Bind(library, api.CloseAudio, "Mix_CloseAudio", api.missing);
#else
        api.OpenAudioDevice = &::Mix_OpenAudioDevice;
        api.QuerySpec = &::Mix_QuerySpec;
        api.AllocateChannels = &::Mix_AllocateChannels;
        api.QuickLoad_RAW = &::Mix_QuickLoad_RAW;
        api.FreeChunk = &::Mix_FreeChunk;
        api.Volume = &::Mix_Volume;
        api.PlayChannelTimed = &::Mix_PlayChannelTimed;
        api.HaltChannel = &::Mix_HaltChannel;
        api.Pause = &::Mix_Pause;
        api.Resume = &::Mix_Resume;
        api.CloseAudio = &::Mix_CloseAudio;
#endif
    });
    return api;
}

// Samples per device callback: ~23 ms at 22050 Hz, short enough for taps to feel immediate.
constexpr int kChunkFrames = 512;

class SdlMixerBackend final : public AudioBackend {
public:
    ~SdlMixerBackend() override {
        if (open_) {
            mix_->HaltChannel(-1);
            for (Mix_Chunk* c : chunks_)
                if (c) mix_->FreeChunk(c);
            mix_->CloseAudio();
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
        mix_ = &Mixer();  // only now: without a device the library is never loaded
        if (!mix_->missing.empty()) {
            error = mix_->missing;
            return false;
        }
        if (mix_->OpenAudioDevice(kAudioSampleRate, AUDIO_S16SYS, 2, kChunkFrames, nullptr,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
            error = std::string("no audio device: ") + SDL_GetError();  // SDL_mixer reports through SDL
            return false;
        }
        open_ = true;
        mix_->QuerySpec(&rate_, &format_, &channels_);
        mix_->AllocateChannels(Audio::kVoices);
        chunks_.reserve(128);
        data_.reserve(128);
        return true;
    }

    std::string_view name() const override { return "sdl_mixer"; }

    void AddBuffer(int id, std::span<const std::int16_t> samples) override {
        if (id < 0) return;
        if (static_cast<std::size_t>(id) >= chunks_.size()) {
            chunks_.resize(static_cast<std::size_t>(id) + 1, nullptr);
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
        if (chunks_[static_cast<std::size_t>(id)]) mix_->FreeChunk(chunks_[static_cast<std::size_t>(id)]);
        chunks_[static_cast<std::size_t>(id)] = mix_->QuickLoad_RAW(buf.data(), static_cast<Uint32>(length));
    }

    void Apply(const AudioOp& op) override {
        const int volume =
            std::clamp(static_cast<int>(std::floor(op.gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
        switch (op.kind) {
            case AudioOp::Kind::Start: {
                if (op.buffer < 0 || static_cast<std::size_t>(op.buffer) >= chunks_.size()) return;
                Mix_Chunk* chunk = chunks_[static_cast<std::size_t>(op.buffer)];
                if (!chunk) return;
                mix_->Volume(op.voice, volume);
                mix_->PlayChannelTimed(op.voice, chunk, op.loop ? -1 : 0, -1);  // -1: no time limit
                break;
            }
            case AudioOp::Kind::Gain:
                mix_->Volume(op.voice, volume);
                break;
            case AudioOp::Kind::Stop:
                mix_->HaltChannel(op.voice);
                break;
        }
    }

    void SetPaused(bool paused) override {
        if (paused)
            mix_->Pause(-1);
        else
            mix_->Resume(-1);
    }

private:
    const MixerApi* mix_ = nullptr;  // set once a device is there; every call below needs open_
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
