// Part stages: the eleven stages robot parts belong to, and the marker on every part visual that says
// which stage it is. A magnet of stage s may pick up parts whose stage number is not above s.
#pragma once

#include "engine/core/Component.h"

namespace game {

// Stage of a robot part and of the magnet; the numbers 0..10 are compared directly.
enum class PartStage : int {
    stage1 = 0,
    stage2 = 1,
    stage3 = 2,
    stage4 = 3,
    stage5 = 4,
    stage6 = 5,
    stage7 = 6,
    stage8 = 7,
    stage9 = 8,
    stage10 = 9,
    stage11 = 10,
};

inline constexpr int kPartStageCount = 11;

// Stage number 0..10 of a stage.
constexpr int ToInt(PartStage stage) {
    return static_cast<int>(stage);
}

// The stage with number n, clamped into 0..10 so a bad number never leaves the enum's range.
constexpr PartStage PartStageFromInt(int n) {
    return static_cast<PartStage>(n < 0 ? 0 : (n > kPartStageCount - 1 ? kPartStageCount - 1 : n));
}

// Marker on the root of every part visual template ("Part/<stage>/<Variant>"); no behaviour of its own.
struct Parts : engine::Component {
    PartStage stage = PartStage::stage1;
};

}  // namespace game
