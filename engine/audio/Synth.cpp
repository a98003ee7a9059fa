/*
 * Mixes the tones of a Sound into one buffer of doubles and converts it to 16-bit samples. For
 * each tone, Render walks its samples: slide and vibrato set the frequency, the phase in [0, 1)
 * picks the waveform value, a one-pole filter smooths it and EnvelopeAt scales it. Scaling to the
 * requested peak waits until all tones are summed, so gains matter only relative to each other.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace engine::synth {

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Noise {
    std::uint32_t state;
    double Next() {  // [-1, 1)
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

double EnvelopeAt(const Envelope& e, double t, double length) {
    // The floor of 0.1 ms keeps the divisions by a, d and r defined when a stage is zero.
    const double a = std::max(1e-4, static_cast<double>(e.attack));
    const double d = std::max(1e-4, static_cast<double>(e.decay));
    const double s = std::clamp(static_cast<double>(e.sustain), 0.0, 1.0);
    auto held = [&](double x) {
        if (x < a) return x / a;
        if (x < a + d) return 1.0 - (1.0 - s) * (x - a) / d;
        return s;
    };
    if (t < length) return held(t);
    const double r = std::max(1e-4, static_cast<double>(e.release));
    const double x = (t - length) / r;
    // The release fades from the level reached at the tone's end, not from sustain: with attack
    // 0.1 and length 0.05 it starts at 0.5, so the level doesn't jump.
    return x >= 1.0 ? 0.0 : held(length) * (1.0 - x);
}

}  // namespace

float NoteHz(int midiNote) {
    return static_cast<float>(440.0 * std::pow(2.0, (midiNote - 69) / 12.0));
}

std::vector<std::int16_t> Render(const Sound& sound, int sampleRate) {
    const auto total =
        static_cast<std::size_t>(std::max(1.0, std::round(static_cast<double>(sound.length) * sampleRate)));
    std::vector<double> mix(total, 0.0);
    const double dt = 1.0 / sampleRate;
    std::uint32_t toneIndex = 0;
    for (const Tone& tone : sound.tones) {
        ++toneIndex;
        Noise noise{(sound.seed * 2654435761u) ^ (toneIndex * 40503u) ^ 0x1234567u};
        // Xorshift maps zero to zero, so a zero state would give -1 on every draw.
        if (noise.state == 0) noise.state = 1;
        const double span =
            static_cast<double>(tone.length) + std::max(1e-4, static_cast<double>(tone.env.release));
        const auto first =
            static_cast<std::size_t>(std::max(0.0, std::round(static_cast<double>(tone.at) * sampleRate)));
        const auto count = static_cast<std::size_t>(std::ceil(span * sampleRate));
        const double f0 = std::max(1.0, static_cast<double>(tone.freq));
        const double f1 = tone.freqEnd > 0.0f ? static_cast<double>(tone.freqEnd) : f0;
        const double lp = std::clamp(static_cast<double>(tone.lowpass), 1e-3, 1.0);
        double phase = 0.0, held = noise.Next(), smooth = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = first + i;
            // With total 1000, first 900 and count 300, the last 200 samples land on 0 to 199 when
            // looping and are dropped otherwise.
            if (at >= total) {
                if (!sound.loop) break;
                at %= total;
            }
            const double t = static_cast<double>(i) * dt;
            // The slide is even in pitch: from 220 to 880 Hz it passes 440 halfway through span.
            double f = f0 * std::pow(f1 / f0, std::min(1.0, t / span));
            if (tone.vibratoHz > 0.0f) f *= 1.0 + tone.vibratoDepth * std::sin(kTwoPi * tone.vibratoHz * t);
            double v = 0.0;
            switch (tone.wave) {
                case Wave::Sine:
                    v = std::sin(kTwoPi * phase);
                    break;
                case Wave::Square:
                    v = phase < std::clamp(static_cast<double>(tone.duty), 0.05, 0.95) ? 1.0 : -1.0;
                    break;
                case Wave::Triangle:
                    v = 1.0 - 4.0 * std::fabs(phase - 0.5);
                    break;
                case Wave::Saw:
                    v = 2.0 * phase - 1.0;
                    break;
                case Wave::Noise:
                    v = held;
                    break;
            }
            phase += f * dt;
            if (phase >= 1.0) {
                // A frequency above the sample rate can advance several cycles at once, so all
                // whole cycles are removed.
                phase -= std::floor(phase);
                if (tone.wave == Wave::Noise) held = noise.Next();
            }
            smooth += lp * (v - smooth);
            mix[at] += smooth * tone.gain * EnvelopeAt(tone.env, t, tone.length);
        }
    }
    double peak = 0.0;
    for (double v : mix) peak = std::max(peak, std::fabs(v));
    // A silent mix has no peak to divide by and stays zero.
    const double scale =
        peak > 0.0 ? std::clamp(static_cast<double>(sound.peak), 0.0, 1.0) * 32767.0 / peak : 0.0;
    std::vector<std::int16_t> out(total);
    for (std::size_t i = 0; i < total; ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
    return out;
}

}  // namespace engine::synth
