// The build phase's invariants as the bot checks them after every frame: a plain snapshot of what the
// game holds (filled from the live scene by the probe) and a checker that remembers one attempt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

inline constexpr int kStages = 11;

// One entry of the magnet's carried list, with what the part itself says.
struct CarriedPart {
    std::uint64_t id = 0;      // the part's scene object (an ObjectId's bits); 0 = a missing object
    bool saysLying = false;    // its Collectables has not marked itself collected
};

// An index the game takes by level (hologram template, level template): must lie in [0, size).
struct LevelIndex {
    const char* what = "";     // static text, e.g. "hologram"
    long long index = 0;
    long long size = 0;
};

struct Snapshot {
    bool dropping = false;             // the magnet's drop sequence runs (counts may disagree then)
    int collectedAmount = 0;           // the magnet's load count
    std::vector<CarriedPart> carried;  // the magnet's carried list, in order
    std::array<bool, kStages> stageDone{};  // the director's stage flags
    int magnetStage = 0;               // 0..10
    bool stage2Form = false, stage3Form = false;
    std::vector<LevelIndex> indices;

    void Clear() {
        dropping = false;
        collectedAmount = 0;
        carried.clear();
        stageDone.fill(false);
        magnetStage = 0;
        stage2Form = stage3Form = false;
        indices.clear();
    }
};

// Checks snapshots of one attempt in order. The first broken invariant is kept in `failure()`.
class InvariantChecker {
public:
    InvariantChecker() { carriedIds_.reserve(256); }
    // Forgets the last snapshot: a new attempt starts from a fresh scene.
    void BeginAttempt();
    // True while every invariant holds; false (with `failure()`) from the first one that breaks.
    bool Check(const Snapshot& now);
    const std::string& failure() const { return failure_; }
    bool failed() const { return !failure_.empty(); }

private:
    bool Fail(std::string why);

    bool havePrevious_ = false;
    std::array<bool, kStages> stageDone_{};
    int magnetStage_ = 0;
    bool stage2Form_ = false, stage3Form_ = false;
    std::vector<std::uint64_t> carriedIds_;  // the carried list of the last snapshot that passed
    std::string failure_;
};

}  // namespace sim
