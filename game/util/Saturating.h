// Saturating arithmetic for the save's 32-bit numbers: a result past the int32 range stays at the
// nearest limit instead of wrapping, so an extreme or damaged record can never overflow.
#pragma once

#include <cstdint>
#include <limits>

namespace game {

constexpr std::int32_t ClampToInt32(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v < lo ? lo : (v > hi ? hi : v));
}

// a + b, held inside the int32 range (the sum of two int32 always fits in 64 bits).
constexpr std::int32_t SaturatingAdd(std::int32_t a, std::int32_t b) {
    return ClampToInt32(static_cast<std::int64_t>(a) + b);
}

// a × b, held inside the int32 range (the product of two int32 always fits in 64 bits).
constexpr std::int32_t SaturatingMul(std::int32_t a, std::int32_t b) {
    return ClampToInt32(static_cast<std::int64_t>(a) * b);
}

}  // namespace game
