// The one seeded random source. The same seed gives the same sequence on every machine
// (a fixed generator and our own range mapping; std distributions differ between libraries).
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0x5EEDu) { Seed(seed); }
    void Seed(std::uint64_t seed) { gen_.seed(seed); }

    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int Range(int minInclusive, int maxExclusive) {
        if (maxExclusive <= minInclusive) return minInclusive;
        const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
        return static_cast<int>(minInclusive + static_cast<std::int64_t>(gen_() % span));
    }
    // Float in [minInclusive, maxInclusive].
    float Range(float minInclusive, float maxInclusive) {
        return minInclusive + (maxInclusive - minInclusive) * value();
    }
    // Float in [0, 1].
    float value() { return static_cast<float>(static_cast<double>(gen_() >> 11) * (1.0 / 9007199254740991.0)); }

private:
    std::mt19937_64 gen_;
};

}  // namespace engine
