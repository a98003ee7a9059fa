// sfxbake: the developer tool that bakes every sound of the game into WAV files (mono, 22050 Hz,
// 16-bit) with the engine's synthesiser, from the table of definitions below. Reproducible: the same
// table gives the same bytes, so the baked files are committed and a test re-bakes and compares.
//
//   sfxbake [--only NAME] OUT_DIR      (the game's folder is assets/Sounds)
//   sfxbake --list
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"

namespace {

using engine::synth::Envelope;
using engine::synth::NoteHz;
using engine::synth::Sound;
using engine::synth::Tone;
using engine::synth::Wave;

// Quick envelopes: a click, a pluck, a held pad.
constexpr Envelope kClick{0.001f, 0.02f, 0.0f, 0.01f};
constexpr Envelope kPluck{0.002f, 0.08f, 0.35f, 0.06f};
constexpr Envelope kPad{0.02f, 0.1f, 0.8f, 0.15f};

// Builds a tone of steady pitch from a MIDI note number. Duty, low-pass and vibrato keep the
// defaults of Tone, so callers that want them set them on the returned copy before pushing it.
Tone Note(Wave wave, float at, float length, int midi, float gain, Envelope env = kPluck) {
    Tone t;
    t.wave = wave;
    t.at = at;
    t.length = length;
    t.freq = NoteHz(midi);
    t.gain = gain;
    t.env = env;
    return t;
}

// Takes both ends of the slide in hertz, not as MIDI numbers; a caller that thinks in notes
// converts first, as Lose does with NoteHz.
Tone Slide(Wave wave, float at, float length, float from, float to, float gain, Envelope env = kPluck) {
    Tone t;
    t.wave = wave;
    t.at = at;
    t.length = length;
    t.freq = from;
    t.freqEnd = to;
    t.gain = gain;
    t.env = env;
    return t;
}

// Reuses Slide, so for noise the two frequency fields carry the start and end rate. There is no
// default envelope: each burst has to state its own.
Tone NoiseBurst(float at, float length, float rate, float rateEnd, float lowpass, float gain, Envelope env) {
    Tone t = Slide(Wave::Noise, at, length, rate, rateEnd, gain, env);
    t.lowpass = lowpass;
    return t;
}

// The rising pick-up tick: step 0 .. 7 climbs a major pentatonic from C5.
Sound PickupTick(int step) {
    // In semitones above the first note these are 0, 2, 4, 7, 9, 12, 14 and 16, so step 5 is one
    // octave up. The index is not checked: step must stay within 0 to 7, which the loop in
    // Definitions guarantees.
    static constexpr int kNotes[] = {72, 74, 76, 79, 81, 84, 86, 88};
    const float f = NoteHz(kNotes[step]);
    // The step is added to the seed, giving 11 to 18. The other sounds start at 21, so no two
    // entries of the table share a seed.
    Sound s{.length = 0.12f, .peak = 0.7f, .seed = 11u + static_cast<unsigned>(step), .tones = {}};
    // The pitch climbs 12 percent, a little under two semitones: step 0 goes from about 523 Hz to
    // about 586 Hz.
    s.tones.push_back(Slide(Wave::Triangle, 0.0f, 0.04f, f, f * 1.12f, 1.0f, {0.001f, 0.05f, 0.2f, 0.05f}));
    Tone sparkle = Slide(Wave::Sine, 0.0f, 0.02f, f * 2.0f, f * 2.1f, 0.35f, kClick);
    s.tones.push_back(sparkle);
    return s;
}

Sound MagnetFull() {
    Sound s{.length = 0.42f, .peak = 0.6f, .seed = 21, .tones = {}};
    Tone a = Slide(Wave::Square, 0.0f, 0.3f, 110.0f, 104.0f, 0.6f, {0.01f, 0.05f, 0.8f, 0.1f});
    a.vibratoHz = 28.0f;
    a.vibratoDepth = 0.06f;
    a.lowpass = 0.25f;
    // Copied after the vibrato and the low-pass are set, so both voices wobble alike. The new
    // pitches are 1.5 times the first voice's at both ends (165 to 110, 156 to 104), which keeps
    // them a fifth apart throughout the slide.
    Tone b = a;
    b.wave = Wave::Saw;
    b.freq = 165.0f;
    b.freqEnd = 156.0f;
    b.gain = 0.4f;
    s.tones = {a, b};
    return s;
}

Sound Drop() {
    Sound s{.length = 0.45f, .peak = 0.6f, .seed = 31, .tones = {}};
    s.tones.push_back(NoiseBurst(0.0f, 0.22f, 9000.0f, 1500.0f, 0.18f, 1.0f, {0.08f, 0.1f, 0.6f, 0.15f}));
    s.tones.push_back(Slide(Wave::Sine, 0.02f, 0.2f, 520.0f, 180.0f, 0.3f, {0.05f, 0.1f, 0.5f, 0.1f}));
    return s;
}

Sound PieceLight() {
    Sound s{.length = 0.25f, .peak = 0.6f, .seed = 41, .tones = {}};
    // From 1320 to 1760 Hz is a ratio of 4 to 3, a rise of a fourth.
    s.tones.push_back(Slide(Wave::Sine, 0.0f, 0.08f, 1320.0f, 1760.0f, 1.0f, {0.003f, 0.06f, 0.3f, 0.12f}));
    s.tones.push_back(Note(Wave::Triangle, 0.03f, 0.05f, 100, 0.4f, kClick));
    return s;
}

Sound SizeUp() {
    Sound s{.length = 0.55f, .peak = 0.7f, .seed = 51, .tones = {}};
    const int notes[] = {72, 76, 79, 84};
    for (int i = 0; i < 4; ++i) {
        // Starts are 0.07 s apart and the first three notes last 0.06 s, so they stay distinct.
        // The last one starts at 0.21 s and is held for 0.18 s, ending at 0.39 s, well before the
        // sound's 0.55 s are over.
        Tone t = Note(Wave::Square, 0.07f * i, i == 3 ? 0.18f : 0.06f, notes[i], 0.7f);
        t.duty = 0.25f;
        t.lowpass = 0.5f;
        s.tones.push_back(t);
        s.tones.push_back(Note(Wave::Sine, 0.07f * i, 0.06f, notes[i] + 12, 0.3f));
    }
    return s;
}

Sound TimeTick() {
    Sound s{.length = 0.08f, .peak = 0.6f, .seed = 61, .tones = {}};
    s.tones.push_back(Slide(Wave::Sine, 0.0f, 0.01f, 1200.0f, 900.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.02f}));
    s.tones.push_back(NoiseBurst(0.0f, 0.005f, 11025.0f, 0.0f, 0.6f, 0.3f, kClick));
    return s;
}

Sound Purchase() {
    Sound s{.length = 0.45f, .peak = 0.65f, .seed = 71, .tones = {}};
    Tone a = Note(Wave::Square, 0.0f, 0.06f, 83, 0.6f, kPluck);
    a.duty = 0.3f;
    // Five semitones above the first note, and starting 0.01 s after that one's length has run
    // out. The sine added below is one octave higher still (100 against 88).
    Tone b = Note(Wave::Square, 0.07f, 0.2f, 88, 0.6f, {0.002f, 0.1f, 0.4f, 0.12f});
    b.duty = 0.3f;
    s.tones = {a, b, Note(Wave::Sine, 0.07f, 0.2f, 100, 0.25f)};
    return s;
}

Sound Refuse() {
    Sound s{.length = 0.34f, .peak = 0.55f, .seed = 81, .tones = {}};
    for (int i = 0; i < 2; ++i) {
        // Two equal buzzes, at 0 to 0.09 s and 0.14 to 0.23 s, with 0.05 s between them. Each
        // sinks by about a semitone.
        Tone t = Slide(Wave::Square, 0.14f * i, 0.09f, 196.0f, 185.0f, 0.8f, {0.004f, 0.03f, 0.7f, 0.03f});
        t.lowpass = 0.3f;
        s.tones.push_back(t);
    }
    return s;
}

Sound Tap() {
    Sound s{.length = 0.06f, .peak = 0.5f, .seed = 91, .tones = {}};
    s.tones.push_back(Slide(Wave::Sine, 0.0f, 0.015f, 900.0f, 620.0f, 1.0f, {0.001f, 0.03f, 0.0f, 0.02f}));
    return s;
}

Sound Reveal() {
    Sound s{.length = 1.6f, .peak = 0.7f, .seed = 101, .tones = {}};
    const int notes[] = {60, 64, 67, 72, 76, 79};
    for (int i = 0; i < 6; ++i) {
        // The length shrinks by as much as the start moves, so the six voices enter one by one but
        // all end at 0.9 s: the last starts at 0.45 s and lasts 0.45 s.
        Tone t = Note(Wave::Saw, 0.09f * i, 0.9f - 0.09f * i, notes[i], 0.35f, kPad);
        t.lowpass = 0.2f;
        t.vibratoHz = 5.0f;
        t.vibratoDepth = 0.004f;
        s.tones.push_back(t);
        s.tones.push_back(Note(Wave::Sine, 0.09f * i, 0.2f, notes[i] + 24, 0.15f));
    }
    s.tones.push_back(NoiseBurst(0.0f, 0.6f, 6000.0f, 11000.0f, 0.1f, 0.3f, {0.4f, 0.1f, 0.5f, 0.4f}));
    return s;
}

Sound Gate() {
    Sound s{.length = 1.3f, .peak = 0.65f, .seed = 111, .tones = {}};
    s.tones.push_back(NoiseBurst(0.0f, 1.0f, 260.0f, 180.0f, 0.12f, 0.8f, {0.1f, 0.2f, 0.7f, 0.2f}));
    // Four knocks at 0, 0.25, 0.5 and 0.75 s fall within the one-second rumble; the closing thud
    // at 1.05 s waits until the rumble's length has run out.
    for (int i = 0; i < 4; ++i)
        s.tones.push_back(
            Slide(Wave::Square, 0.25f * i, 0.03f, 70.0f, 50.0f, 0.5f, {0.001f, 0.05f, 0.0f, 0.04f}));
    s.tones.push_back(Slide(Wave::Sine, 1.05f, 0.05f, 90.0f, 40.0f, 1.0f, {0.002f, 0.1f, 0.0f, 0.15f}));
    return s;
}

Sound ShotMinigun() {
    Sound s{.length = 0.1f, .peak = 0.65f, .seed = 121, .tones = {}};
    s.tones.push_back(NoiseBurst(0.0f, 0.02f, 9000.0f, 3000.0f, 0.5f, 1.0f, {0.001f, 0.04f, 0.0f, 0.03f}));
    s.tones.push_back(Slide(Wave::Square, 0.0f, 0.02f, 190.0f, 80.0f, 0.5f, {0.001f, 0.04f, 0.0f, 0.02f}));
    return s;
}

Sound ShotFlamethrower() {
    Sound s{.length = 0.42f, .peak = 0.6f, .seed = 131, .tones = {}};
    Tone roar = NoiseBurst(0.0f, 0.25f, 2500.0f, 1800.0f, 0.15f, 1.0f, {0.03f, 0.1f, 0.7f, 0.12f});
    roar.vibratoHz = 14.0f;
    // Far deeper than the vibrato of the tonal sounds, which stay at 0.06 or less.
    roar.vibratoDepth = 0.3f;
    s.tones.push_back(roar);
    s.tones.push_back(NoiseBurst(0.0f, 0.2f, 11025.0f, 0.0f, 0.05f, 0.4f, {0.02f, 0.1f, 0.5f, 0.1f}));
    return s;
}

Sound ShotLaser() {
    Sound s{.length = 0.22f, .peak = 0.6f, .seed = 141, .tones = {}};
    Tone zap = Slide(Wave::Square, 0.0f, 0.12f, 1900.0f, 260.0f, 0.8f, {0.001f, 0.05f, 0.6f, 0.06f});
    zap.duty = 0.3f;
    zap.lowpass = 0.45f;
    // The sine starts at twice the square's 1900 Hz, and both fall steeply together.
    s.tones = {zap, Slide(Wave::Sine, 0.0f, 0.1f, 3800.0f, 600.0f, 0.3f, kPluck)};
    return s;
}

Sound MeleeHit() {
    Sound s{.length = 0.2f, .peak = 0.7f, .seed = 151, .tones = {}};
    s.tones.push_back(Slide(Wave::Sine, 0.0f, 0.06f, 150.0f, 50.0f, 1.0f, {0.001f, 0.08f, 0.2f, 0.06f}));
    s.tones.push_back(NoiseBurst(0.0f, 0.03f, 5000.0f, 1500.0f, 0.35f, 0.6f, {0.001f, 0.04f, 0.0f, 0.03f}));
    return s;
}

Sound LimbBreak() {
    Sound s{.length = 0.32f, .peak = 0.65f, .seed = 161, .tones = {}};
    s.tones.push_back(NoiseBurst(0.0f, 0.12f, 1600.0f, 700.0f, 0.4f, 1.0f, {0.001f, 0.06f, 0.4f, 0.1f}));
    s.tones.push_back(Slide(Wave::Square, 0.0f, 0.06f, 320.0f, 110.0f, 0.4f, {0.001f, 0.05f, 0.3f, 0.05f}));
    s.tones.push_back(Note(Wave::Triangle, 0.1f, 0.03f, 96, 0.25f, kClick));
    // The second click is three semitones lower and quieter than the one before it, so the pair
    // seems to fall away.
    s.tones.push_back(Note(Wave::Triangle, 0.16f, 0.03f, 93, 0.2f, kClick));
    return s;
}

Sound PowerUp() {
    Sound s{.length = 0.6f, .peak = 0.65f, .seed = 171, .tones = {}};
    // Two octaves in 0.35 s. The four short notes laid over it end at 0.29 s, while the sweep is
    // still rising.
    s.tones.push_back(Slide(Wave::Triangle, 0.0f, 0.35f, 440.0f, 1760.0f, 0.8f, {0.01f, 0.1f, 0.7f, 0.15f}));
    const int notes[] = {76, 79, 84, 88};
    for (int i = 0; i < 4; ++i) {
        Tone t = Note(Wave::Square, 0.08f * i, 0.05f, notes[i], 0.3f);
        t.duty = 0.2f;
        s.tones.push_back(t);
    }
    return s;
}

Sound Explosion() {
    Sound s{.length = 0.9f, .peak = 0.75f, .seed = 181, .tones = {}};
    s.tones.push_back(NoiseBurst(0.0f, 0.25f, 1400.0f, 160.0f, 0.35f, 1.0f, {0.002f, 0.15f, 0.5f, 0.45f}));
    s.tones.push_back(Slide(Wave::Sine, 0.0f, 0.2f, 110.0f, 30.0f, 0.9f, {0.002f, 0.15f, 0.4f, 0.3f}));
    return s;
}

Sound Win() {
    Sound s{.length = 1.8f, .peak = 0.75f, .seed = 191, .tones = {}};
    const int notes[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) {
        Tone t = Note(Wave::Square, 0.13f * i, 0.1f, notes[i], 0.5f);
        t.duty = 0.35f;
        t.lowpass = 0.4f;
        s.tones.push_back(t);
    }
    // The run above ends at 0.49 s, so the chord at 0.55 s follows a short gap. Its four voices
    // have a lower gain each than the run's notes because they sound at once, together with the
    // bass.
    for (int n : {72, 76, 79, 84}) {
        Tone t = Note(Wave::Square, 0.55f, 0.8f, n, 0.3f, kPad);
        t.duty = 0.4f;
        t.lowpass = 0.3f;
        t.vibratoHz = 6.0f;
        t.vibratoDepth = 0.006f;
        s.tones.push_back(t);
    }
    s.tones.push_back(Note(Wave::Triangle, 0.55f, 0.8f, 48, 0.6f, kPad));
    return s;
}

Sound Lose() {
    Sound s{.length = 1.7f, .peak = 0.7f, .seed = 201, .tones = {}};
    const int notes[] = {72, 71, 70};
    for (int i = 0; i < 3; ++i) {
        Tone t = Note(Wave::Saw, 0.28f * i, 0.22f, notes[i], 0.6f, kPad);
        t.lowpass = 0.2f;
        s.tones.push_back(t);
    }
    // Starts at 0.84 s, which is three steps of 0.28 s, so it lands where a fourth note of the run
    // would. It continues the semitone descent at 69 and then slides down seven more semitones;
    // the bass below runs in parallel two octaves lower. A change to the step above must be
    // carried over to both.
    Tone last = Slide(Wave::Saw, 0.84f, 0.5f, NoteHz(69), NoteHz(62), 0.6f, kPad);
    last.lowpass = 0.2f;
    last.vibratoHz = 5.0f;
    last.vibratoDepth = 0.02f;
    s.tones.push_back(last);
    s.tones.push_back(Slide(Wave::Triangle, 0.84f, 0.5f, NoteHz(45), NoteHz(38), 0.6f, kPad));
    return s;
}

// Drum voices for the loops.
void Kick(Sound& s, float at, float gain) {
    // Like the other drum voices, this appends to the sound it is given. The time counts from the
    // start of the whole loop, not of the bar, so callers add the bar's offset.
    s.tones.push_back(Slide(Wave::Sine, at, 0.05f, 150.0f, 40.0f, gain, {0.001f, 0.1f, 0.2f, 0.08f}));
}
void Snare(Sound& s, float at, float gain) {
    s.tones.push_back(NoiseBurst(at, 0.04f, 7000.0f, 4000.0f, 0.5f, gain, {0.001f, 0.08f, 0.1f, 0.06f}));
}
void Hat(Sound& s, float at, float gain) {
    s.tones.push_back(NoiseBurst(at, 0.01f, 11025.0f, 0.0f, 0.9f, gain, {0.001f, 0.02f, 0.0f, 0.02f}));
}

// Light build-phase loop: 4 bars at 120 beats per minute (8 s), C - Am - F - G, plucked arpeggios over
// a soft bass with off-beat hats.
Sound MusicBuild() {
    // 60 seconds divided by 120 beats. Every time in the loop derives from it, so the tempo can be
    // changed here alone, except for the note lengths, which are in seconds.
    constexpr float kBeat = 0.5f;
    Sound s{.length = 16 * kBeat, .loop = true, .peak = 0.7f, .seed = 211, .tones = {}};
    // One bass note per bar, in the same order as the rows of chords; the two tables must be
    // changed together.
    const int roots[] = {48, 45, 41, 43};
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int bar = 0; bar < 4; ++bar) {
        const float t0 = bar * 4 * kBeat;
        for (int beat = 0; beat < 4; ++beat) {
            s.tones.push_back(Note(Wave::Triangle, t0 + beat * kBeat, 0.3f, roots[bar], 0.55f));
            Hat(s, t0 + beat * kBeat + kBeat * 0.5f, 0.08f);
        }
        for (int e = 0; e < 8; ++e) {
            // Eighths cycle through three chord notes and move up an octave in the second half of
            // the bar. Bar 0 therefore plays 60, 64, 67, 60, 76, 79, 72, 76.
            const int n = chords[bar][e % 3] + (e >= 4 ? 12 : 0);
            s.tones.push_back(Note(Wave::Sine, t0 + e * kBeat * 0.5f, 0.12f, n, 0.28f, kPluck));
        }
        // A bell on the bar's first beat.
        s.tones.push_back(
            Note(Wave::Sine, t0, 0.05f, chords[bar][2] + 24, 0.08f, {0.002f, 0.3f, 0.0f, 0.2f}));
    }
    return s;
}

// Stronger arena loop: 4 bars at 140 beats per minute, Am - F - C - G, driving square bass in eighths,
// kick and snare, a short lead riff.
Sound MusicArena() {
    // About 0.429 s, which makes the 16 beats last roughly 6.86 s. Note lengths here are shares of
    // a beat too, so they scale with the tempo.
    constexpr float kBeat = 60.0f / 140.0f;
    Sound s{.length = 16 * kBeat, .loop = true, .peak = 0.7f, .seed = 221, .tones = {}};
    const int roots[] = {45, 41, 48, 43};
    const int riff[] = {69, 72, 76, 72, 74, 72, 69, 67};
    for (int bar = 0; bar < 4; ++bar) {
        const float t0 = bar * 4 * kBeat;
        for (int e = 0; e < 8; ++e) {
            // Odd eighths jump up an octave, so bar 0 alternates 45 and 57. A note fills 0.3 of
            // the 0.5 beat it has, which keeps the line detached.
            Tone b =
                Note(Wave::Square, t0 + e * kBeat * 0.5f, kBeat * 0.3f, roots[bar] + (e % 2 ? 12 : 0), 0.35f);
            b.lowpass = 0.18f;
            s.tones.push_back(b);
            // A quarter beat after each bass note, so the hats fall between the eighths.
            Hat(s, t0 + e * kBeat * 0.5f + kBeat * 0.25f, 0.07f);
        }
        for (int beat = 0; beat < 4; ++beat) {
            Kick(s, t0 + beat * kBeat, 0.8f);
            // Beats count from 0, so the snare joins the kick on the second and fourth beat of the
            // bar.
            if (beat % 2 == 1) Snare(s, t0 + beat * kBeat, 0.35f);
        }
        if (bar % 2 == 1) {
            for (int i = 0; i < 8; ++i) {
                // The riff is heard in the second and fourth bar; in the fourth it is raised two
                // semitones, so it opens on 71 instead of 69.
                Tone lead = Note(Wave::Square, t0 + i * kBeat * 0.5f, kBeat * 0.35f,
                                 riff[i] + (bar == 3 ? 2 : 0), 0.22f);
                lead.duty = 0.25f;
                lead.lowpass = 0.35f;
                s.tones.push_back(lead);
            }
        }
    }
    return s;
}

// One baked file: its name and the function that builds its sound. The name is a bare pointer that
// owns nothing, so it must point to a literal or to storage that outlives the table. Building
// waits until make is called, which lets the list option print names without creating any sound.
struct Definition {
    const char* file;
    std::function<Sound()> make;
};

// The order of the entries is the order in which names are listed and files are written. A new
// sound needs an entry here to be baked.
std::vector<Definition> Definitions() {
    std::vector<Definition> d;
    // The step is captured by value because make runs long after this loop has ended; a reference
    // to i would dangle by then. The names are filled in below.
    for (int i = 0; i < 8; ++i) d.push_back({nullptr, [i] { return PickupTick(i); }});
    // Static, because the table keeps pointers into these strings after the function returns.
    static const std::string pickupFiles[] = {"pickup_0.wav", "pickup_1.wav", "pickup_2.wav", "pickup_3.wav",
                                              "pickup_4.wav", "pickup_5.wav", "pickup_6.wav", "pickup_7.wav"};
    // Relies on the eight pick-up entries being the first in the table, so nothing may be pushed
    // ahead of them.
    for (int i = 0; i < 8; ++i) d[static_cast<std::size_t>(i)].file = pickupFiles[i].c_str();
    d.push_back({"magnet_full.wav", MagnetFull});
    d.push_back({"drop.wav", Drop});
    d.push_back({"piece_light.wav", PieceLight});
    d.push_back({"size_up.wav", SizeUp});
    d.push_back({"time_tick.wav", TimeTick});
    d.push_back({"purchase.wav", Purchase});
    d.push_back({"refuse.wav", Refuse});
    d.push_back({"tap.wav", Tap});
    d.push_back({"reveal.wav", Reveal});
    d.push_back({"gate.wav", Gate});
    d.push_back({"shot_minigun.wav", ShotMinigun});
    d.push_back({"shot_flamethrower.wav", ShotFlamethrower});
    d.push_back({"shot_laser.wav", ShotLaser});
    d.push_back({"melee_hit.wav", MeleeHit});
    d.push_back({"limb_break.wav", LimbBreak});
    d.push_back({"powerup.wav", PowerUp});
    d.push_back({"explosion.wav", Explosion});
    d.push_back({"win.wav", Win});
    d.push_back({"lose.wav", Lose});
    d.push_back({"music_build.wav", MusicBuild});
    d.push_back({"music_arena.wav", MusicArena});
    return d;
}

// Returns the exit status for wrong usage, so that main can print the message and leave in one
// statement.
int Usage(const char* message) {
    std::fprintf(stderr, "sfxbake: %s\nusage: sfxbake [--only FILE] OUT_DIR | sfxbake --list\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, only;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--list") {
            list = true;
        } else if (arg == "--only" && i + 1 < argc) {
            // Without a name after it, the option fails the condition above and is reported as
            // unknown by the next branch. If it is given twice, the last name counts.
            only = argv[++i];
        } else if (!arg.empty() && arg.front() == '-') {
            return Usage("unknown option");
        } else if (out.empty()) {
            out = arg;
        } else {
            return Usage("only one output folder");
        }
    }
    const std::vector<Definition> defs = Definitions();
    // Comes before the check for a folder, so listing needs none, and nothing is written even if
    // one was given.
    if (list) {
        for (const Definition& d : defs) std::printf("%s\n", d.file);
        return 0;
    }
    if (out.empty()) return Usage("no output folder");
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    std::size_t bytes = 0;
    int written = 0;
    for (const Definition& d : defs) {
        // The whole file name has to match, extension included: "tap.wav" selects a sound, "tap"
        // does not. The test stands before make, so skipped sounds are neither built nor rendered.
        if (!only.empty() && only != d.file) continue;
        // The rate used here must be the one passed to WriteWav, or the file would play at the
        // wrong speed and pitch.
        const std::vector<std::int16_t> samples = engine::synth::Render(d.make(), engine::kAudioSampleRate);
        std::string error;
        const std::string path = (std::filesystem::path(out) / d.file).string();
        // The first failure ends the run with status 1; files written before it stay in the
        // folder.
        if (!engine::WriteWav(path, samples, engine::kAudioSampleRate, error)) {
            std::fprintf(stderr, "sfxbake: %s\n", error.c_str());
            return 1;
        }
        // A plain WAV header takes 44 bytes and a 16-bit mono sample 2, so 1000 samples count as
        // 2044 bytes. The sum is computed, not read back from disk.
        bytes += 44 + samples.size() * 2;
        ++written;
    }
    // The table is never empty, so nothing written means that the name given with the only option
    // matched no entry.
    if (written == 0) return Usage("no sound of that name");
    std::printf("sfxbake: wrote %d sounds (%zu bytes) into %s\n", written, bytes, out.c_str());
    return 0;
}
