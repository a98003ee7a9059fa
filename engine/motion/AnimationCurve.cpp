/*
 * Stores keys in time order and evaluates the cubic segment around a requested time. The
 * constructor, MoveKey and the factories all insert through AddKey(const Keyframe&), so the binary
 * searches there and in Evaluate can rely on the order. Tangents are stored per key and do not
 * follow later changes to the neighbours.
 */
#include "engine/motion/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) {
    keys_.reserve(keys.size());
    for (const Keyframe& k : keys) AddKey(k);
}

int AnimationCurve::AddKey(const Keyframe& key) {
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key.time,
                               [](const Keyframe& k, float t) { return k.time < t; });
    if (it != keys_.end() && it->time == key.time) {
        *it = key;
    } else {
        it = keys_.insert(it, key);
    }
    return static_cast<int>(it - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
    const int index = AddKey(Keyframe{time, value, 0.0f, 0.0f});
    // The key has to be in place first, because its slopes come from the keys now beside it.
    SmoothTangents(index, 0.0f);
    return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= static_cast<int>(keys_.size())) return -1;
    keys_.erase(keys_.begin() + index);
    // Moving a key onto another key's time replaces that key, so the curve then ends up one key
    // shorter.
    return AddKey(key);
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= static_cast<int>(keys_.size())) return;
    keys_.erase(keys_.begin() + index);
}

void AnimationCurve::SmoothTangents(int index, float weight) {
    const int n = static_cast<int>(keys_.size());
    if (index < 0 || index >= n) return;
    Keyframe& k = keys_[static_cast<std::size_t>(index)];
    auto slope = [](const Keyframe& a, const Keyframe& b) {
        const float dt = b.time - a.time;
        return dt > 0.0f ? (b.value - a.value) / dt : 0.0f;
    };
    float tangent = 0.0f;
    const bool hasPrev = index > 0, hasNext = index + 1 < n;
    if (hasPrev && hasNext) {
        const float w = std::clamp(weight, -1.0f, 1.0f);
        const float before = slope(keys_[static_cast<std::size_t>(index - 1)], k);
        const float after = slope(k, keys_[static_cast<std::size_t>(index + 1)]);
        // The two weights sum to 1. Slopes of 2 before and 4 after give 3 at weight 0, 2 at weight
        // 1 and 4 at weight -1.
        tangent = 0.5f * (1.0f + w) * before + 0.5f * (1.0f - w) * after;
    } else if (hasPrev) {
        tangent = slope(keys_[static_cast<std::size_t>(index - 1)], k);
    } else if (hasNext) {
        tangent = slope(k, keys_[static_cast<std::size_t>(index + 1)]);
    }
    k.inTangent = k.outTangent = tangent;
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0.0f;
    // NaN fails both range tests below, and upper_bound would then return end(), leaving no key to
    // read as b.
    if (std::isnan(time)) return keys_.front().value;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // First key after `time`; the segment is [next - 1, next].
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float dt = b.time - a.time;
    if (!(dt > 0.0f)) return b.value;
    // With an infinite tangent the value of a holds right up to the time of b.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const float s = (time - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    // Tangents are per second while s runs from 0 to 1, so dt scales them. Keys (0, 0) and (2, 10)
    // with flat tangents at time 0.5 give s = 0.25, h01 = 0.15625 and a result of 1.5625.
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    const float dt = timeEnd - timeStart;
    // With equal times AddKey also merges the two keys into one, which holds valueEnd.
    const float slope = dt != 0.0f ? (valueEnd - valueStart) / dt : 0.0f;
    return AnimationCurve{{timeStart, valueStart, slope, slope}, {timeEnd, valueEnd, slope, slope}};
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
    return AnimationCurve{{timeStart, valueStart, 0.0f, 0.0f}, {timeEnd, valueEnd, 0.0f, 0.0f}};
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
    return AnimationCurve{{timeStart, value, 0.0f, 0.0f}, {timeEnd, value, 0.0f, 0.0f}};
}

}  // namespace engine
