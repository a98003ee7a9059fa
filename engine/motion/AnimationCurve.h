// AnimationCurve: a keyframed float curve (time, value, in and out tangents) evaluated with cubic
// Hermite segments and clamped before the first and after the last key. Designer curves and popups.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;   // slope (value per second) arriving at the key
    float outTangent = 0.0f;  // slope leaving the key; an infinite tangent holds the value (a step)
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);

    // Inserts a key in time order and returns its index. A key at the time of an existing one replaces it
    // (returned index) rather than making a zero-length segment.
    int AddKey(const Keyframe& key);
    // Adds a key with smooth tangents computed from its neighbours (see SmoothTangents).
    int AddKey(float time, float value);
    // Replaces the key at index (re-sorting); returns its new index, or -1 for a bad index.
    int MoveKey(int index, const Keyframe& key);
    void RemoveKey(int index);
    void Clear() { keys_.clear(); }

    // Sets the key's in and out tangents to the weighted average of the slopes to its neighbours:
    // weight 0 is the plain average, +1 follows the previous segment, -1 the next. An end key takes the
    // slope of its one segment. Out-of-range indices are ignored.
    void SmoothTangents(int index, float weight);

    // The value at `time`: the first key's value before it, the last key's after it, 0 for no keys.
    float Evaluate(float time) const;

    const std::vector<Keyframe>& keys() const { return keys_; }
    std::size_t length() const { return keys_.size(); }
    const Keyframe& operator[](std::size_t i) const { return keys_[i]; }
    // Time of the first and last key (0 without keys).
    float firstKeyTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
    float lastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

    // A straight line between two keys, and a flat-ended ease between them.
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);
    static AnimationCurve Constant(float timeStart, float timeEnd, float value);

private:
    std::vector<Keyframe> keys_;
};

}  // namespace engine
