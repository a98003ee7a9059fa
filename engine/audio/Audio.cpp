/*
 * Turns requests to play a named sound into start, gain and stop operations for a back end, and
 * keeps its own table of voices to predict what is sounding. Sounds are registered first, each as
 * one or more buffers; Play then looks up the name, picks a voice, fits the gain into the peak
 * budget and sends the start. Voice 0 belongs to the music and has its gain recomputed around the
 * effects and the last jingle. FrameEnd has to run regularly, since it frees finished voices and
 * lets the music rise again. MixOffline replays a list of such operations into samples without a
 * device.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();
// A start whose gain had to fall below this share of its nominal gain to fit the budget is skipped.
constexpr float kMinGainShare = 0.25f;

// Jingles count as effects here, so the effects switch mutes them too, and Play refuses music
// sounds.
bool IsEffectBus(AudioBus bus) {
    return bus != AudioBus::Music;
}

// Linear-interpolated resample by `factor` (> 1 raises the pitch and shortens the sound).
std::vector<std::int16_t> Resample(const std::vector<std::int16_t>& in, double factor) {
    // An empty input must leave here, because size() - 1 below would wrap around.
    if (in.empty() || factor == 1.0) return in;
    // The count is chosen so that the last read position stays inside the input. Five samples at
    // factor 2 give floor(4 / 2) + 1 = 3 outputs, read at 0, 2 and 4; at factor 0.5 they give 9.
    const auto n = static_cast<std::size_t>(std::floor(static_cast<double>(in.size() - 1) / factor)) + 1;
    std::vector<std::int16_t> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) * factor;
        const auto k = static_cast<std::size_t>(x);
        const double t = x - static_cast<double>(k);
        const double a = in[k];
        const double b = k + 1 < in.size() ? in[k + 1] : in[k];
        // A value between two 16-bit samples is itself in 16-bit range, so the rounded cast cannot
        // overflow.
        out[i] = static_cast<std::int16_t>(std::lround(a + (b - a) * t));
    }
    return out;
}

// Widening to int before abs lets -32768 become 32768, which gives a peak of exactly 1.0. An empty
// span gives 0.
float PeakOf(std::span<const std::int16_t> s) {
    int peak = 0;
    for (std::int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return static_cast<float>(peak) / 32768.0f;
}

}  // namespace

const char* ToString(AudioBus bus) {
    switch (bus) {
        case AudioBus::Effects:
            return "effects";
        case AudioBus::Ui:
            return "ui";
        case AudioBus::Jingle:
            return "jingle";
        case AudioBus::Music:
            return "music";
    }
    return "?";
}

// ---- null back end ---------------------------------------------------------------------------------

void NullAudioBackend::AddBuffer(int id, std::span<const std::int16_t>) {
    // Takes the highest id rather than counting calls, so registering the same buffer again does
    // not raise the figure.
    buffers_ = std::max(buffers_, id + 1);
}

void NullAudioBackend::Apply(const AudioOp& op) {
    if (op.kind == AudioOp::Kind::Start) ++starts_;
    if (record_) ops_.push_back(op);
}

// Operations recorded earlier are kept when recording is switched either way; ClearOps drops them.
void NullAudioBackend::SetRecording(bool on) {
    record_ = on;
    if (on && ops_.capacity() < 8192) ops_.reserve(8192);
}

// ---- the service -----------------------------------------------------------------------------------

Audio::Audio(Engine& engine) : engine_(engine), backend_(std::make_unique<NullAudioBackend>()) {
    buffers_.reserve(128);
    sounds_.reserve(64);
    byName_.reserve(64);
}

Audio::~Audio() = default;

Audio& Audio::Install(Engine& engine) {
    if (Audio* a = engine.FindSystem<Audio>()) return *a;
    return engine.AddSystem<Audio>(engine);
}

// Start gaps, voice ends, ducking and operation times are all measured on this one clock, so they
// can be compared directly.
double Audio::clock() const {
    return engine_.time().unscaledTime();
}

// The order matters: the voice table is cleared first because the new back end plays nothing yet,
// a current suspension is passed on, and the buffers are registered before UpdateMusic may send a
// start that refers to one. Wanted music gets a fresh start; effects that were playing do not come
// back.
void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    for (Voice& v : voices_) v = Voice{};
    musicPlaying_ = false;
    musicGainSent_ = -1.0f;
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    if (suspended_) backend_->SetPaused(true);
    for (std::size_t i = 0; i < buffers_.size(); ++i)
        backend_->AddBuffer(static_cast<int>(i), buffers_[i].samples);
    UpdateMusic(true);
}

// Out-of-range settings are clamped rather than refused; only an empty or already used name fails,
// and then nothing has been changed.
bool Audio::AddSound(std::string name, std::vector<std::int16_t> samples, const SoundSettings& settings) {
    if (name.empty() || Lookup(name) >= 0) return false;
    Sound s;
    s.name = std::move(name);
    s.settings = settings;
    s.settings.volume = std::clamp(settings.volume, 0.0f, 1.0f);
    s.settings.maxVoices = std::clamp(settings.maxVoices, 1, 8);
    s.settings.pitchJitter = std::clamp(settings.pitchJitter, 0.0f, 0.2f);
    // Music gets a single variant because UpdateMusic plays the sound's first buffer and no other.
    s.settings.pitchVariants = settings.bus == AudioBus::Music ? 1 : std::clamp(settings.pitchVariants, 1, 7);
    if (s.settings.pitchJitter == 0.0f) s.settings.pitchVariants = 1;
    // The variants take consecutive buffer ids from here on, which Play relies on when it adds a
    // random offset to firstBuffer.
    s.firstBuffer = static_cast<int>(buffers_.size());
    s.bufferCount = s.settings.pitchVariants;
    const int soundIndex = static_cast<int>(sounds_.size());
    for (int i = 0; i < s.bufferCount; ++i) {
        // Spreads the factors evenly across 1 ± jitter: jitter 0.1 with 3 variants gives 0.9, 1.0
        // and 1.1. A single variant is handled apart, as bufferCount - 1 would divide by zero.
        const double factor =
            s.bufferCount == 1 ? 1.0 : 1.0 + s.settings.pitchJitter * (2.0 * i / (s.bufferCount - 1) - 1.0);
        Buffer b;
        b.samples = Resample(samples, factor);
        b.peak = PeakOf(b.samples);
        b.sound = soundIndex;
        buffers_.push_back(std::move(b));
        // The back end receives a view of the stored samples. Moving a Buffer when buffers_ grows
        // leaves its sample storage in place, so earlier views stay valid.
        backend_->AddBuffer(static_cast<int>(buffers_.size()) - 1, buffers_.back().samples);
    }
    sounds_.push_back(std::move(s));
    // The sound must already be in sounds_, since its name is read from there. The insert keeps
    // byName_ sorted, which the binary search in Lookup depends on.
    auto pos = std::lower_bound(byName_.begin(), byName_.end(), sounds_.back().name,
                                [this](int i, const std::string& n) { return sounds_[i].name < n; });
    byName_.insert(pos, soundIndex);
    return true;
}

bool Audio::LoadSound(std::string name, const std::string& path, const SoundSettings& settings,
                      std::string& error) {
    std::vector<std::int16_t> samples;
    int rate = 0;
    if (!ReadWav(path, samples, rate, error)) return false;
    // Another rate is refused, not converted, because voice ends and ducking times are computed
    // from kAudioSampleRate.
    if (rate != kAudioSampleRate) {
        error = path + ": sample rate " + std::to_string(rate) + " Hz, expected " +
                std::to_string(kAudioSampleRate);
        return false;
    }
    if (!AddSound(name, std::move(samples), settings)) {
        error = path + ": sound \"" + name + "\" is already loaded";
        return false;
    }
    return true;
}

// Returns an index into sounds_, or -1 for an unknown name.
int Audio::Lookup(std::string_view name) const {
    auto pos = std::lower_bound(byName_.begin(), byName_.end(), name, [this](int i, std::string_view n) {
        return std::string_view(sounds_[i].name) < n;
    });
    if (pos == byName_.end() || sounds_[*pos].name != name) return -1;
    return *pos;
}

void Audio::Send(AudioOp::Kind kind, int voice, int buffer, float gain, bool loop) {
    AudioOp op;
    op.kind = kind;
    op.voice = static_cast<std::uint8_t>(voice);
    op.buffer = buffer;
    op.gain = gain;
    op.loop = loop;
    op.time = clock();
    backend_->Apply(op);
}

// Sends no stop: these voices do not loop and have run their full length, so only the table entry
// is freed. The loop starts at 1 to leave the music alone.
void Audio::RetireVoices(double now) {
    for (int i = 1; i < kVoices; ++i)
        if (voices_[i].sound >= 0 && voices_[i].end <= now) voices_[i] = Voice{};
}

float Audio::EffectiveGain(const Sound& s) const {
    return std::clamp(s.settings.volume * busVolume_[static_cast<int>(s.settings.bus)], 0.0f, 1.0f);
}

// Adds up as if all peaks fell on the same instant, which is the worst case for the mix. A
// finished voice still counts until RetireVoices has run.
float Audio::loadNow() const {
    float load = 0.0f;
    for (const Voice& v : voices_)
        if (v.sound >= 0) load += v.peak * v.gain;
    return load;
}

int Audio::voicesPlaying() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.sound >= 0 ? 1 : 0;
    return n;
}

// A free effect voice, else the oldest effect (never a jingle or the music); -1 if none.
int Audio::FreeVoice(double) {
    int oldest = -1;
    for (int i = 1; i < kVoices; ++i) {
        const Voice& v = voices_[i];
        if (v.sound < 0) return i;
        if (sounds_[v.sound].settings.bus == AudioBus::Jingle) continue;
        if (oldest < 0 || v.start < voices_[oldest].start) oldest = i;
    }
    return oldest;
}

bool Audio::Play(std::string_view name, float volumeScale) {
    const int si = Lookup(name);
    if (si < 0) return false;
    Sound& s = sounds_[si];
    if (!effectsOn_ || !IsEffectBus(s.settings.bus)) return false;
    const double now = clock();
    // lastStart begins far in the past, so the first start passes. Only starts that succeed move
    // it; a refused one does not lengthen the wait.
    if (now - s.lastStart < s.settings.minGap) {
        ++s.skips;
        return false;
    }
    // Finished voices are freed before the voice count and the load are taken, otherwise they
    // would use up the limit and the budget.
    RetireVoices(now);
    const float nominal = EffectiveGain(s) * std::clamp(volumeScale, 0.0f, 1.0f);
    if (nominal <= 0.0f) return false;

    // The voice: the oldest of this sound at its limit, else a free one, else the oldest effect.
    int same = 0, oldestSame = -1;
    for (int i = 1; i < kVoices; ++i) {
        if (voices_[i].sound != si) continue;
        ++same;
        if (oldestSame < 0 || voices_[i].start < voices_[oldestSame].start) oldestSame = i;
    }
    const int voice = same >= s.settings.maxVoices ? oldestSame : FreeVoice(now);
    if (voice < 0) {
        ++s.skips;
        return false;
    }
    // The pick uses the current state, which is then advanced by xorshift steps. A non-zero state
    // never becomes zero this way, so the sequence cannot get stuck.
    const int buffer = s.firstBuffer + (s.bufferCount > 1 ? static_cast<int>(rng_ % s.bufferCount) : 0);
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The small floor keeps the divisions by peak defined for a silent buffer.
    const float peak = std::max(buffers_[buffer].peak, 1e-4f);

    if (s.settings.bus == AudioBus::Jingle) {
        // The music steps down before the jingle is counted against the budget.
        duckUntil_ = now + static_cast<double>(buffers_[buffer].samples.size()) / kAudioSampleRate;
        UpdateMusic(false);
    }
    // The chosen voice may still hold a sound that this start replaces, so its share is taken out
    // of the load.
    const float others = loadNow() - voices_[voice].peak * voices_[voice].gain;
    // With nominal 0.8, peak 1.0 and others at 0.5, the gain becomes 0.98 - 0.5 = 0.48. That is
    // above the least accepted 0.8 × 0.25 = 0.2, so it plays, only quieter. With others at 0.9
    // just 0.08 is left and the block below looks for room.
    float gain = std::min(nominal, (kHeadroom - others) / peak);
    if (gain < nominal * kMinGainShare) {
        // Make room by taking over the oldest other effect.
        int victim = -1;
        for (int i = 1; i < kVoices; ++i) {
            const Voice& v = voices_[i];
            // The voice about to be reused is passed over because its load is already discounted;
            // jingles are not cut off for an effect.
            if (i == voice || v.sound < 0 || sounds_[v.sound].settings.bus == AudioBus::Jingle) continue;
            if (victim < 0 || v.start < voices_[victim].start) victim = i;
        }
        if (victim >= 0) {
            Send(AudioOp::Kind::Stop, victim, -1, 0.0f, false);
            voices_[victim] = Voice{};
            gain = std::min(nominal,
                            (kHeadroom - (loadNow() - voices_[voice].peak * voices_[voice].gain)) / peak);
        }
        // One voice at most is taken over per start; if the gain is still too low, the start
        // counts as a skip.
        if (gain < nominal * kMinGainShare) {
            ++s.skips;
            return false;
        }
    }
    Voice& v = voices_[voice];
    v.sound = si;
    v.buffer = buffer;
    v.start = now;
    v.end = now + static_cast<double>(buffers_[buffer].samples.size()) / kAudioSampleRate;
    v.gain = gain;
    v.peak = peak;
    s.lastStart = now;
    ++s.plays;
    Send(AudioOp::Kind::Start, voice, buffer, gain, false);
    return true;
}

bool Audio::PlayMusic(std::string_view name) {
    const int si = Lookup(name);
    if (si < 0 || sounds_[si].settings.bus != AudioBus::Music) return false;
    // Asking again for the current music does not restart it. While music is switched off the name
    // is only remembered, and no play is counted.
    if (si == music_ && (musicPlaying_ || !musicOn_)) return true;
    music_ = si;
    if (musicOn_) ++sounds_[si].plays;
    UpdateMusic(true);
    return true;
}

void Audio::StopMusic() {
    music_ = -1;
    UpdateMusic(true);
}

std::string_view Audio::currentMusic() const {
    return music_ >= 0 ? std::string_view(sounds_[music_].name) : "";
}

// Combines volume, ducking and the peak budget. It reads voices 1 and up only, so the music's own
// current gain does not influence the result.
float Audio::MusicGain(double now) const {
    if (music_ < 0) return 0.0f;
    float gain = EffectiveGain(sounds_[music_]);
    if (now < duckUntil_) {
        gain *= kDuckGain;
    } else if (now < duckUntil_ + kDuckRelease) {
        // The gain climbs in a straight line after the jingle: 0.3 s into the 0.6 s release t is
        // 0.5, giving 0.3 + 0.7 × 0.5 = 0.65 of the normal gain.
        const auto t = static_cast<float>((now - duckUntil_) / kDuckRelease);
        gain *= kDuckGain + (1.0f - kDuckGain) * t;
    }
    // The music yields to the effects so the sum of the peaks stays under the headroom.
    float effects = 0.0f;
    for (int i = 1; i < kVoices; ++i)
        if (voices_[i].sound >= 0) effects += voices_[i].peak * voices_[i].gain;
    const float peak = std::max(buffers_[sounds_[music_].firstBuffer].peak, 1e-4f);
    // When the effects alone exceed the headroom the quotient is negative, and the clamp turns it
    // into silence.
    return std::clamp(std::min(gain, (kHeadroom - effects) / peak), 0.0f, 1.0f);
}

// Brings voice 0 in line with what is wanted: stopped, started afresh or just re-gained. With
// restart false, music that is already playing keeps its position.
void Audio::UpdateMusic(bool restart) {
    const double now = clock();
    const bool want = musicOn_ && music_ >= 0;
    Voice& v = voices_[0];
    if (!want) {
        if (musicPlaying_) Send(AudioOp::Kind::Stop, 0, -1, 0.0f, true);
        musicPlaying_ = false;
        v = Voice{};
        musicGainSent_ = -1.0f;
        return;
    }
    const float gain = MusicGain(now);
    if (restart || !musicPlaying_ || v.sound != music_) {
        const int buffer = sounds_[music_].firstBuffer;
        v.sound = music_;
        v.buffer = buffer;
        v.start = now;
        v.end = kForever;
        v.peak = std::max(buffers_[buffer].peak, 1e-4f);
        v.gain = gain;
        musicPlaying_ = true;
        musicGainSent_ = gain;
        Send(AudioOp::Kind::Start, 0, buffer, gain, true);
        return;
    }
    // Tiny changes are not sent, which spares the back end an operation per frame. v.gain changes
    // only together with a sent gain, so loadNow counts what the back end was told.
    if (std::fabs(gain - musicGainSent_) > 0.005f) {
        v.gain = gain;
        musicGainSent_ = gain;
        Send(AudioOp::Kind::Gain, 0, -1, gain, true);
    }
}

// Music follows at once, whereas effects already playing keep the gain they started with and only
// later starts use the new volume.
void Audio::SetBusVolume(AudioBus bus, float volume) {
    busVolume_[static_cast<int>(bus)] = std::clamp(volume, 0.0f, 1.0f);
    if (bus == AudioBus::Music) UpdateMusic(false);
}

void Audio::SetEffectsEnabled(bool on) {
    if (effectsOn_ == on) return;
    effectsOn_ = on;
    if (on) return;
    for (int i = 1; i < kVoices; ++i) {
        if (voices_[i].sound < 0) continue;
        Send(AudioOp::Kind::Stop, i, -1, 0.0f, false);
        voices_[i] = Voice{};
    }
}

// music_ is left as it is, so switching back on starts the same sound again.
void Audio::SetMusicEnabled(bool on) {
    if (musicOn_ == on) return;
    musicOn_ = on;
    UpdateMusic(true);
}

void Audio::StopAll() {
    for (int i = 1; i < kVoices; ++i) {
        if (voices_[i].sound < 0) continue;
        Send(AudioOp::Kind::Stop, i, -1, 0.0f, false);
        voices_[i] = Voice{};
    }
    // This also forgets the wanted music, so switching music on later does not bring it back.
    StopMusic();
}

int Audio::PlayCount(std::string_view name) const {
    const int i = Lookup(name);
    return i < 0 ? 0 : sounds_[i].plays;
}

int Audio::SkipCount(std::string_view name) const {
    const int i = Lookup(name);
    return i < 0 ? 0 : sounds_[i].skips;
}

// lastStart is not touched, so the minimum gap still holds across a reset.
void Audio::ResetCounts() {
    for (Sound& s : sounds_) s.plays = s.skips = 0;
}

// An id outside the table gives an empty span, which MixOffline treats as silence.
std::span<const std::int16_t> Audio::BufferSamples(int buffer) const {
    if (buffer < 0 || buffer >= static_cast<int>(buffers_.size())) return {};
    return buffers_[buffer].samples;
}

std::string_view Audio::BufferSound(int buffer) const {
    if (buffer < 0 || buffer >= static_cast<int>(buffers_.size())) return {};
    return sounds_[buffers_[buffer].sound].name;
}

void Audio::Input(const PlatformEvents& events) {
    // Only a change is passed on, so the back end is not paused again on each call.
    if (events.suspended == suspended_) return;
    suspended_ = events.suspended;
    backend_->SetPaused(suspended_);
}

void Audio::FrameEnd() {
    // Retiring comes first so that the music can reclaim the room of effects that have just ended.
    RetireVoices(clock());
    UpdateMusic(false);
}

// ---- offline mix ---------------------------------------------------------------------------------

std::vector<float> MixOffline(const Audio& audio, std::span<const AudioOp> ops, double seconds) {
    const auto total = static_cast<std::size_t>(std::max(0.0, seconds) * kAudioSampleRate);
    std::vector<float> out(total, 0.0f);
    struct V {
        std::span<const std::int16_t> samples;
        std::size_t pos = 0;
        float gain = 0.0f;
        bool loop = false;
        bool on = false;
    };
    std::array<V, Audio::kVoices> voices{};
    std::size_t t = 0;
    // Renders all voices from t up to end with their present state. t moves on only after the last
    // voice, so that they all cover the same stretch.
    auto mixUntil = [&](std::size_t end) {
        end = std::min(end, total);
        for (V& v : voices) {
            // The check for empty samples also protects looping voices, which would otherwise wrap
            // to 0 and read past the end.
            if (!v.on || v.samples.empty()) continue;
            for (std::size_t i = t; i < end; ++i) {
                if (v.pos >= v.samples.size()) {
                    if (!v.loop) {
                        v.on = false;
                        break;
                    }
                    v.pos = 0;
                }
                out[i] += v.gain * static_cast<float>(v.samples[v.pos++]) / 32768.0f;
            }
        }
        // t never goes back, so the operations should come in time order; a late one takes effect
        // at the current position.
        t = std::max(t, end);
    };
    for (const AudioOp& op : ops) {
        // Everything before the operation is mixed before it changes a voice: an operation at 0.5
        // s takes effect from sample 11025.
        mixUntil(static_cast<std::size_t>(std::max(0.0, op.time) * kAudioSampleRate));
        if (op.voice >= Audio::kVoices) continue;
        V& v = voices[op.voice];
        switch (op.kind) {
            case AudioOp::Kind::Start:
                v = V{audio.BufferSamples(op.buffer), 0, op.gain, op.loop, true};
                break;
            case AudioOp::Kind::Gain:
                v.gain = op.gain;
                break;
            case AudioOp::Kind::Stop:
                v.on = false;
                break;
        }
    }
    // Renders what still sounds after the last operation, up to the requested length.
    mixUntil(total);
    return out;
}

}  // namespace engine
