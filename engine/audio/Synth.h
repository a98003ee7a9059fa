// Synth: the small synthesiser the sounds are baked with — oscillators, noise, envelopes, pitch slides
// and vibrato, layered as timed tones and normalised to a peak. Deterministic: equal input, equal bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::synth {

enum class Wave : std::uint8_t { Sine, Square, Triangle, Saw, Noise };

// Attack, decay and release in seconds; sustain is a level [0, 1] held until the tone's length ends.
struct Envelope {
    float attack = 0.004f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.08f;
};

// One voice of a sound. Frequencies in Hz; for noise, `freq` is the rate new random values are drawn
// (low rates rumble, 11025 hisses).
struct Tone {
    Wave wave = Wave::Sine;
    float at = 0.0f;      // seconds from the start of the sound
    float length = 0.1f;  // seconds held before the release
    float freq = 440.0f;
    float freqEnd = 0.0f;  // > 0: exponential slide to it over length + release
    float gain = 1.0f;     // [0, 1] relative to the other tones
    float duty = 0.5f;     // square only, (0, 1)
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // fraction of the frequency, e.g. 0.02
    float lowpass = 1.0f;       // (0, 1]: one-pole smoothing per sample; 1 = none
    Envelope env;
};

struct Sound {
    float length = 0.5f;     // seconds of the rendered sound
    bool loop = false;       // tails past the end wrap to the start (seamless music loops)
    float peak = 0.7f;       // the loudest sample after normalising, [0, 1] of full scale
    std::uint32_t seed = 1;  // noise source
    std::vector<Tone> tones;
};

// Mono 16-bit samples at `sampleRate`.
std::vector<std::int16_t> Render(const Sound& sound, int sampleRate);

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float NoteHz(int midiNote);

}  // namespace engine::synth
