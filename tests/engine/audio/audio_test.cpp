// The audio service on the null back end: voice limits, the gap between starts, pitch variants, the
// peak budget that keeps the mix from clipping, music with its switch and the ducking under jingles;
// WAV files and the synthesiser; starts that allocate nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "allocation_counter.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"

namespace {

using engine::Audio;
using engine::AudioBus;
using engine::AudioOp;
using engine::SoundSettings;

// A tone of `seconds` with its loudest sample at `peak` of full scale.
std::vector<std::int16_t> Tone(double seconds, float peak) {
    // The cast drops any fraction of a sample. The phase advances 0.1 radian per sample, about 63
    // samples per cycle, so a tone needs at least 16 samples to get near its first crest and reach
    // `peak`.
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * engine::kAudioSampleRate));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] =
            static_cast<std::int16_t>(std::lround(peak * 32767.0 * std::sin(static_cast<double>(i) * 0.1)));
    return s;
}

// Runs the service on a null back end that records the operations it is given, so tests can check
// voices, buffers and gains without a device. Time moves only through Frames(), which makes gaps
// and sound lengths exact.
class AudioTest : public ::testing::Test {
protected:
    AudioTest() : eng_(platform_), audio_(Audio::Install(eng_)) {
        auto b = std::make_unique<engine::NullAudioBackend>(true);
        // The raw pointer is taken before the move, because audio_ owns the back end afterwards.
        // null_ must not be used once a test installs another one.
        null_ = b.get();
        audio_.SetBackend(std::move(b));
    }
    // Advances the audio clock (the engine's unscaled time) by whole frames of 1/60 s.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng_.Tick();
    }
    std::vector<AudioOp> Starts() const {
        // Returns copies, so the result stays valid while later plays add to the recorded
        // operations.
        std::vector<AudioOp> out;
        for (const AudioOp& op : null_->ops())
            if (op.kind == AudioOp::Kind::Start) out.push_back(op);
        return out;
    }

    // Members are built in this order and destroyed in reverse: the engine needs the platform, and
    // audio_ refers to a service installed on the engine.
    engine::HeadlessPlatform platform_;
    engine::Engine eng_;
    Audio& audio_;
    engine::NullAudioBackend* null_ = nullptr;
};

TEST_F(AudioTest, AtItsVoiceLimitASoundTakesOverItsOldestVoiceAndStartsTooCloseAreSkipped) {
    ASSERT_TRUE(audio_.AddSound("hit", Tone(1.0, 0.2f), {.maxVoices = 2, .minGap = 0.05f}));
    EXPECT_TRUE(audio_.Play("hit"));
    EXPECT_FALSE(audio_.Play("hit")) << "a second start in the same frame is inside the gap";
    // Six frames are 0.1 s, twice the 0.05 s gap. The starts fall at 0, 0.1 and 0.2 s, and as the
    // tone lasts 1 s the first two still sound at the third, which therefore meets the limit of
    // two voices.
    Frames(6);
    EXPECT_TRUE(audio_.Play("hit"));
    Frames(6);
    EXPECT_TRUE(audio_.Play("hit"));
    const std::vector<AudioOp> starts = Starts();
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_NE(starts[0].voice, starts[1].voice);
    EXPECT_EQ(starts[2].voice, starts[0].voice) << "the third start reuses the oldest voice";
    EXPECT_EQ(audio_.PlayCount("hit"), 3);
    EXPECT_EQ(audio_.SkipCount("hit"), 1);
    EXPECT_EQ(audio_.voicesPlaying(), 2);
}

TEST_F(AudioTest, FinishedVoicesAreFreedAndUnknownOrMutedSoundsPlayNothing) {
    ASSERT_TRUE(audio_.AddSound("blip", Tone(0.05, 0.3f), {}));
    EXPECT_FALSE(audio_.AddSound("blip", Tone(0.05, 0.3f), {})) << "names are unique";
    EXPECT_TRUE(audio_.Play("blip"));
    EXPECT_EQ(audio_.voicesPlaying(), 1);
    Frames(6);  // 0.1 s: the 0.05 s blip is over
    EXPECT_EQ(audio_.voicesPlaying(), 0);
    EXPECT_FALSE(audio_.Play("no such sound"));
    audio_.SetEffectsEnabled(false);
    EXPECT_FALSE(audio_.Play("blip"));
    // The one start is the first Play; neither the unknown name nor the muted play reached the
    // back end.
    EXPECT_EQ(Starts().size(), 1u);
}

TEST_F(AudioTest, PitchVariantsArePrecomputedAndStartsPickAmongThem) {
    ASSERT_TRUE(audio_.AddSound("step", Tone(0.2, 0.3f),
                                {.maxVoices = 8, .minGap = 0.0f, .pitchJitter = 0.1f, .pitchVariants = 3}));
    // A jitter of 0.1 over three variants gives pitches 0.9, 1.0 and 1.1, in buffers 0, 1 and 2.
    // The middle one therefore keeps the length of the source tone.
    ASSERT_EQ(audio_.bufferCount(), 3);
    // Higher variants are shorter: 1.1× the pitch is 1/1.1 of the length.
    EXPECT_GT(audio_.BufferSamples(0).size(), audio_.BufferSamples(1).size());
    EXPECT_GT(audio_.BufferSamples(1).size(), audio_.BufferSamples(2).size());
    EXPECT_EQ(audio_.BufferSamples(1).size(), Tone(0.2, 0.3f).size());
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 30; ++i) {
        audio_.Play("step");
        Frames(1);
    }
    // "step" is the only sound added, so the buffer numbers in the operations are 0 to 2 and can
    // index `seen` directly.
    for (const AudioOp& op : Starts()) ++seen[static_cast<std::size_t>(op.buffer)];
    for (int b = 0; b < 3; ++b) EXPECT_GT(seen[static_cast<std::size_t>(b)], 0) << "variant " << b;
}

TEST_F(AudioTest, ABurstNeverSumsAboveTheHeadroomAndTheMixDoesNotClip) {
    ASSERT_TRUE(audio_.AddSound("music", Tone(2.0, 0.7f), {.bus = AudioBus::Music, .volume = 0.6f}));
    // One boom peaks at 0.9, so the eight voices it may use could add up to 7.2 without the
    // budget. The zero gap leaves the budget as the limit on starts within one frame.
    ASSERT_TRUE(audio_.AddSound("boom", Tone(0.8, 0.9f), {.volume = 1.0f, .maxVoices = 8, .minGap = 0.0f}));
    ASSERT_TRUE(audio_.PlayMusic("music"));
    int started = 0;
    for (int i = 0; i < 20; ++i) {
        started += audio_.Play("boom") ? 1 : 0;
        EXPECT_LE(audio_.loadNow(), Audio::kHeadroom + 1e-4f);
    }
    // Plays may be refused to stay within the budget, but refusing all of them would also pass the
    // load check, so at least one must start.
    EXPECT_GE(started, 1);
    Frames(10);
    // The second burst starts one boom per frame, so new starts meet voices that are already part
    // of the way through their sound.
    for (int i = 0; i < 20; ++i) {
        audio_.Play("boom");
        Frames(1);
        EXPECT_LE(audio_.loadNow(), Audio::kHeadroom + 1e-4f);
    }
    // Mixes the recorded operations to check real sample sums, not just the service's own load
    // figure. The last boom starts before 0.5 s and lasts 0.8 s, so two seconds cover every tail.
    // The lower bound on the peak rules out a silent mix.
    const std::vector<float> mix = engine::MixOffline(audio_, null_->ops(), 2.0);
    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, 1.0f);
}

TEST_F(AudioTest, MusicDucksUnderAJingleAndComesBack) {
    ASSERT_TRUE(audio_.AddSound("loop", Tone(1.0, 0.5f), {.bus = AudioBus::Music, .volume = 1.0f}));
    ASSERT_TRUE(audio_.AddSound("fanfare", Tone(0.5, 0.5f), {.bus = AudioBus::Jingle, .volume = 1.0f}));
    // With the sound and the bus both at 1, the gain sent to the back end is the ducking factor
    // itself.
    audio_.SetBusVolume(AudioBus::Music, 1.0f);
    ASSERT_TRUE(audio_.PlayMusic("loop"));
    // Reads the latest gain sent to voice 0, the music stream. Stop operations are passed over,
    // and -1 means that no gain has been sent yet.
    auto musicGain = [&] {
        float g = -1.0f;
        for (const AudioOp& op : null_->ops())
            if (op.voice == 0 && op.kind != AudioOp::Kind::Stop) g = op.gain;
        return g;
    };
    EXPECT_FLOAT_EQ(musicGain(), 1.0f);
    ASSERT_TRUE(audio_.Play("fanfare"));
    // No frame runs between Play and this check, so the duck has to be sent by Play itself.
    EXPECT_NEAR(musicGain(), Audio::kDuckGain, 1e-4f) << "ducked before the jingle starts";
    Frames(30 + 6);  // 0.6 s: the jingle is over, the release has begun
    EXPECT_GT(musicGain(), Audio::kDuckGain);
    EXPECT_LT(musicGain(), 1.0f);
    Frames(60);
    EXPECT_FLOAT_EQ(musicGain(), 1.0f);
    // One music stream: a loop that never ends and is never started twice.
    int musicStarts = 0;
    for (const AudioOp& op : Starts()) musicStarts += op.voice == 0 ? 1 : 0;
    EXPECT_EQ(musicStarts, 1);
    EXPECT_TRUE(audio_.PlayMusic("loop"));
    // Asking for the loop that is already playing succeeds without a new start: the two are the
    // loop and the fanfare.
    EXPECT_EQ(Starts().size(), 2u);
}

TEST_F(AudioTest, MusicSwitchedOffStopsAndIsRememberedForWhenItIsBackOn) {
    ASSERT_TRUE(audio_.AddSound("a", Tone(1.0, 0.5f), {.bus = AudioBus::Music}));
    ASSERT_TRUE(audio_.AddSound("b", Tone(1.0, 0.5f), {.bus = AudioBus::Music}));
    EXPECT_FALSE(audio_.Play("a")) << "music is not an effect";
    ASSERT_TRUE(audio_.PlayMusic("a"));
    audio_.SetMusicEnabled(false);
    EXPECT_EQ(null_->ops().back().kind, AudioOp::Kind::Stop);
    // A request made while music is off still returns true. It replaces "a" as the track to
    // resume, but starts no voice.
    ASSERT_TRUE(audio_.PlayMusic("b"));
    EXPECT_EQ(audio_.voicesPlaying(), 0);
    audio_.SetMusicEnabled(true);
    // This refers into the recorded list, so nothing may be played while `last` is in use.
    const AudioOp& last = null_->ops().back();
    EXPECT_EQ(last.kind, AudioOp::Kind::Start);
    EXPECT_EQ(audio_.BufferSound(last.buffer), "b");
    EXPECT_TRUE(last.loop);
}

TEST_F(AudioTest, StartsInSteadyPlayAllocateNothing) {
    ASSERT_TRUE(audio_.AddSound("tick", Tone(0.1, 0.3f),
                                {.maxVoices = 3, .minGap = 0.0f, .pitchJitter = 0.05f, .pitchVariants = 3}));
    ASSERT_TRUE(audio_.AddSound("loop", Tone(1.0, 0.3f), {.bus = AudioBus::Music}));
    // Recording would grow the list of operations, and those allocations would be counted against
    // the service.
    null_->SetRecording(false);
    // The music start, a first burst and two frames run before counting, so that first-use
    // allocations are not included.
    audio_.PlayMusic("loop");
    for (int i = 0; i < 20; ++i) audio_.Play("tick");
    Frames(2);
    testsupport::CountAllocations count;
    for (int frame = 0; frame < 30; ++frame) {
        for (int i = 0; i < 20; ++i) audio_.Play("tick");
        // FrameEnd is called directly instead of ticking the engine, so the count covers the audio
        // service alone. The zero gap keeps the repeated starts from being skipped as too close.
        audio_.FrameEnd();
    }
    EXPECT_EQ(count.count(), 0);
}

TEST_F(AudioTest, EverythingHoldsWhileTheGameIsInTheBackground) {
    ASSERT_TRUE(audio_.AddSound("loop", Tone(1.0, 0.3f), {.bus = AudioBus::Music}));
    audio_.PlayMusic("loop");
    Frames(1);
    EXPECT_FALSE(null_->paused());
    platform_.SetSuspended(true);
    // The platform's suspended state reaches the back end when frames run, so each change is
    // followed by a tick before it is checked.
    Frames(3);
    EXPECT_TRUE(null_->paused());
    // A back end installed meanwhile starts held too.
    auto other = std::make_unique<engine::NullAudioBackend>(true);
    engine::NullAudioBackend* second = other.get();
    audio_.SetBackend(std::move(other));
    // Checked before any frame runs: SetBackend itself must pass on the held state. From here on
    // the checks go through `second`, since null_ points to the replaced back end.
    EXPECT_TRUE(second->paused());
    platform_.SetSuspended(false);
    Frames(1);
    EXPECT_FALSE(second->paused());
}

TEST(Wav, WritesAndReadsBackMono16BitAndRefusesOtherFormatsByName) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "magbots-wav-test";
    std::filesystem::create_directories(dir);
    const std::vector<std::int16_t> samples = Tone(0.1, 0.5f);
    std::string error;
    const std::string path = (dir / "tone.wav").string();
    ASSERT_TRUE(engine::WriteWav(path, samples, engine::kAudioSampleRate, error)) << error;
    std::vector<std::int16_t> back;
    int rate = 0;
    ASSERT_TRUE(engine::ReadWav(path, back, rate, error)) << error;
    EXPECT_EQ(rate, engine::kAudioSampleRate);
    EXPECT_EQ(back, samples);

    // The same file claiming two channels, and one cut short.
    std::vector<char> bytes;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        bytes.resize(std::filesystem::file_size(path));
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }
    struct Case {
        const char* name;
        std::size_t keep;
        int channelsByte;
        const char* expected;
    };
    // Each case keeps the first `keep` bytes of the good file and sets its channel count. At 100
    // bytes the header still announces the full sample data, so reading would run past the end.
    for (const Case c : {Case{"stereo.wav", bytes.size(), 2, "expected mono 16-bit PCM"},
                         Case{"short.wav", 100, 1, "runs past the end"},
                         Case{"tiny.wav", 20, 1, "not the size of a sound file"}}) {
        std::vector<char> b(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.keep));
        // Byte 22 is the low byte of the channel count in a WAV header. The 20-byte case ends
        // before it, hence the size check.
        if (b.size() > 22) b[22] = static_cast<char>(c.channelsByte);
        const std::string p = (dir / c.name).string();
        std::FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        std::string why;
        EXPECT_FALSE(engine::ReadWav(p, back, rate, why)) << c.name;
        // The reason must name the file as well as the fault, so that a bad asset can be found
        // from the message alone.
        EXPECT_NE(why.find(c.name), std::string::npos) << why;
        EXPECT_NE(why.find(c.expected), std::string::npos) << why;
    }
    std::filesystem::remove_all(dir);
}

TEST(Synth, RendersTheSameSamplesEveryTimeNormalisedToThePeak) {
    engine::synth::Sound s;
    s.length = 0.3f;
    s.peak = 0.5f;
    s.seed = 9;
    engine::synth::Tone noise;
    noise.wave = engine::synth::Wave::Noise;
    noise.freq = 8000.0f;
    noise.length = 0.1f;
    engine::synth::Tone slide;
    slide.wave = engine::synth::Wave::Square;
    slide.freq = 880.0f;
    slide.freqEnd = 220.0f;
    slide.at = 0.05f;
    s.tones = {noise, slide};
    const auto a = engine::synth::Render(s, engine::kAudioSampleRate);
    const auto b = engine::synth::Render(s, engine::kAudioSampleRate);
    EXPECT_EQ(a, b);
    // Adding 0.5 before the cast rounds to the nearest sample count instead of truncating.
    EXPECT_EQ(a.size(), static_cast<std::size_t>(0.3 * engine::kAudioSampleRate + 0.5));
    int peak = 0;
    for (std::int16_t v : a) peak = std::max(peak, std::abs(static_cast<int>(v)));
    // Half of full scale is 16383.5; the tolerance of 2 leaves room for rounding to whole samples.
    EXPECT_NEAR(peak, 0.5 * 32767, 2);
    // Another noise seed gives other samples; silence stays silence.
    s.seed = 10;
    EXPECT_NE(engine::synth::Render(s, engine::kAudioSampleRate), a);
    // With no tones there is no peak to scale up to s.peak, so the result must remain all zeros.
    s.tones.clear();
    for (std::int16_t v : engine::synth::Render(s, engine::kAudioSampleRate)) ASSERT_EQ(v, 0);
    // A looped sound wraps its tail to the start instead of cutting it.
    engine::synth::Sound loop;
    loop.length = 0.2f;
    loop.loop = true;
    engine::synth::Tone late;
    // The tone runs from 0.15 to 0.25 s in a 0.2 s loop, so its last 0.05 s belongs at the start.
    // It is the only tone, so without wrapping the samples before 0.15 s would be zero.
    late.at = 0.15f;
    late.length = 0.1f;
    loop.tones = {late};
    const auto wrapped = engine::synth::Render(loop, engine::kAudioSampleRate);
    EXPECT_NE(wrapped[200], 0) << "the tail past 0.2 s sounds at the start";
}

}  // namespace
