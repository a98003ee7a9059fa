// Audio: sound effects started by name, one music stream, buses with volume, voice limits, ducking and
// a peak budget that keeps the mix from clipping. Back ends: sdl/ (SDL_mixer) and the null back end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

// Every sound is mono 16-bit PCM at this rate (the baked WAVs and the mixer's buffers).
inline constexpr int kAudioSampleRate = 22050;

// Groups of voices with a shared volume. Music plays on its own voice; jingles duck it.
enum class AudioBus : std::uint8_t { Effects = 0, Ui = 1, Jingle = 2, Music = 3 };
inline constexpr int kAudioBusCount = 4;
const char* ToString(AudioBus bus);

// How a sound plays (one row of the game's sound table).
struct SoundSettings {
    AudioBus bus = AudioBus::Effects;
    float volume = 1.0f;       // [0, 1] before the bus volume
    int maxVoices = 3;         // [1, 8] at once; a further start takes over the oldest of them
    float minGap = 0.03f;      // seconds between two starts of this sound; closer starts are skipped
    float pitchJitter = 0.0f;  // [0, 0.2]: variants resampled at 1 ± jitter, one picked per start
    int pitchVariants = 1;     // [1, 7] precomputed at load, so a start never resamples
};

// One operation sent to a back end, with the audio clock's time in seconds (recordings, offline mix).
struct AudioOp {
    enum class Kind : std::uint8_t { Start, Gain, Stop };
    Kind kind = Kind::Start;
    std::uint8_t voice = 0;
    bool loop = false;
    std::int32_t buffer = -1;  // Start only
    float gain = 0.0f;         // Start and Gain: [0, 1]
    double time = 0.0;
};

// What the mixer below needs: buffers registered once at load time, then voices started, re-gained
// and stopped. Calls come from the main thread only and must not block on the device for long.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view name() const = 0;
    // Mono 16-bit at kAudioSampleRate; `id` counts up from 0. The samples outlive the back end.
    virtual void AddBuffer(int id, std::span<const std::int16_t> samples) = 0;
    virtual void Apply(const AudioOp& op) = 0;
    // The game went to the background (or came back): every voice holds where it is.
    virtual void SetPaused(bool /*paused*/) {}
};

// Records every operation (when asked) and counts them; plays nothing. For headless runs and tests.
class NullAudioBackend final : public AudioBackend {
public:
    explicit NullAudioBackend(bool record = false) : record_(record) {}
    std::string_view name() const override { return "null"; }
    void AddBuffer(int id, std::span<const std::int16_t> samples) override;
    void Apply(const AudioOp& op) override;
    void SetPaused(bool paused) override { paused_ = paused; }
    bool paused() const { return paused_; }

    // Turning recording on reserves room so that recording stays allocation-free for a long while.
    void SetRecording(bool on);
    bool recording() const { return record_; }
    const std::vector<AudioOp>& ops() const { return ops_; }
    void ClearOps() { ops_.clear(); }
    std::size_t startCount() const { return starts_; }
    int bufferCount() const { return buffers_; }

private:
    bool record_ = false;
    std::vector<AudioOp> ops_;
    std::size_t starts_ = 0;
    int buffers_ = 0;
    bool paused_ = false;
};

// The engine's audio service. Install once; game code starts sounds by name. Nothing allocates per
// start: names are looked up in a sorted table, voices are a fixed array.
class Audio final : public EngineSystem {
public:
    static constexpr int kVoices = 16;           // voice 0 is the music's
    static constexpr float kHeadroom = 0.98f;    // sum of the peaks of everything playing stays below
    static constexpr float kDuckGain = 0.3f;     // music's share while a jingle plays
    static constexpr float kDuckRelease = 0.6f;  // seconds the music takes to come back

    explicit Audio(Engine& engine);
    ~Audio() override;
    // Adds the service with the null back end unless one is installed already.
    static Audio& Install(Engine& engine);
    static Audio* Find(Engine& engine) { return engine.FindSystem<Audio>(); }

    // Replaces the back end (null: a non-recording null back end); every loaded buffer is handed over
    // and whatever played is forgotten.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *backend_; }

    // Registers a sound from mono PCM at kAudioSampleRate (pitch variants are made here). A second
    // sound of the same name replaces nothing and returns false. Never during steady play.
    bool AddSound(std::string name, std::vector<std::int16_t> samples, const SoundSettings& settings);
    // Reads a mono 16-bit WAV at kAudioSampleRate; false with `error` (file and what is wrong).
    bool LoadSound(std::string name, const std::string& path, const SoundSettings& settings,
                   std::string& error);
    bool HasSound(std::string_view name) const { return Lookup(name) >= 0; }

    // Starts an effect or jingle. False when muted, unknown, too soon after the last start of the same
    // sound, or the mix has no room left even after taking over an older effect.
    bool Play(std::string_view name, float volumeScale = 1.0f);
    // Loops `name` on the music voice (the same name again keeps it playing). Remembered while music is
    // switched off, so switching it on resumes it.
    bool PlayMusic(std::string_view name);
    void StopMusic();
    std::string_view currentMusic() const;

    void SetBusVolume(AudioBus bus, float volume);
    float busVolume(AudioBus bus) const { return busVolume_[static_cast<int>(bus)]; }
    // The player's switches: effects (Effects, Ui and Jingle buses) and music.
    void SetEffectsEnabled(bool on);
    void SetMusicEnabled(bool on);
    bool effectsEnabled() const { return effectsOn_; }
    bool musicEnabled() const { return musicOn_; }
    // Stops every voice (a scene change keeps the music, this does not).
    void StopAll();

    // Counters for tests and the simulator (since the last ResetCounts).
    int PlayCount(std::string_view name) const;
    int SkipCount(std::string_view name) const;
    void ResetCounts();
    int voicesPlaying() const;
    // Sum of peak × gain of what plays now (the budget kept under kHeadroom).
    float loadNow() const;

    // For offline mixing: the samples of a back-end buffer and the sound it belongs to.
    std::span<const std::int16_t> BufferSamples(int buffer) const;
    std::string_view BufferSound(int buffer) const;
    int bufferCount() const { return static_cast<int>(buffers_.size()); }
    double clock() const;

    // Holds every voice while the platform reports the game suspended (no time passes then either).
    void Input(const PlatformEvents& events) override;
    // Retires finished voices and moves the music's ducking.
    void FrameEnd() override;

private:
    struct Buffer {
        std::vector<std::int16_t> samples;
        float peak = 0.0f;  // [0, 1]
        int sound = -1;
    };
    struct Sound {
        std::string name;
        SoundSettings settings;
        int firstBuffer = 0, bufferCount = 1;
        double lastStart = -1e9;
        int plays = 0, skips = 0;
    };
    struct Voice {
        int sound = -1, buffer = -1;
        double start = 0.0, end = 0.0;  // clock seconds; end is +inf for loops
        float gain = 0.0f;
        float peak = 0.0f;
    };

    int Lookup(std::string_view name) const;
    void Send(AudioOp::Kind kind, int voice, int buffer, float gain, bool loop);
    void RetireVoices(double now);
    float EffectiveGain(const Sound& s) const;
    float MusicGain(double now) const;
    void UpdateMusic(bool restart);
    int FreeVoice(double now);

    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Buffer> buffers_;
    std::vector<Sound> sounds_;
    std::vector<int> byName_;  // indices into sounds_, sorted by name
    std::array<Voice, kVoices> voices_{};
    std::array<float, kAudioBusCount> busVolume_{1.0f, 1.0f, 1.0f, 0.7f};
    bool effectsOn_ = true, musicOn_ = true;
    bool suspended_ = false;
    int music_ = -1;             // sound wanted on the music voice
    bool musicPlaying_ = false;  // the music voice is started
    float musicGainSent_ = -1.0f;
    double duckUntil_ = -1e9;          // clock seconds the last jingle ends
    std::uint32_t rng_ = 0x9E3779B9u;  // own source: sound never moves the game's seeded random
};

// WAV files: mono 16-bit PCM. Reading accepts exactly that (any rate is reported), with clear errors.
bool ReadWav(const std::string& path, std::vector<std::int16_t>& samples, int& sampleRate,
             std::string& error);
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int sampleRate,
              std::string& error);

// Mixes recorded operations into a mono float signal of `seconds` at kAudioSampleRate, exactly as the
// voices were started, re-gained and stopped (the soundtrack tool). No clamping: the caller checks
// the peak.
std::vector<float> MixOffline(const Audio& audio, std::span<const AudioOp> ops, double seconds);

}  // namespace engine
