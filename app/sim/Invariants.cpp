#include "app/sim/Invariants.h"

#include <algorithm>

namespace sim {

void InvariantChecker::BeginAttempt() { havePrevious_ = false; }

// Returns false in every case, so a rule can record its message and leave Check in one statement;
// an earlier message is kept.
bool InvariantChecker::Fail(std::string why) {
    if (failure_.empty()) failure_ = std::move(why);
    return false;
}

bool InvariantChecker::Check(const Snapshot& now) {
    if (failed()) return false;
    // A carried part is listed once, exists and knows it has been collected. The list rarely changes
    // from one frame to the next: the same ids as in the last snapshot that passed hold no duplicate,
    // and the pairwise search (quadratic in the load) runs only when the list changed.
    const bool sameIds = havePrevious_ && carriedIds_.size() == now.carried.size() &&
                         std::equal(carriedIds_.begin(), carriedIds_.end(), now.carried.begin(),
                                    [](std::uint64_t id, const CarriedPart& c) { return id == c.id; });
    for (std::size_t i = 0; i < now.carried.size(); ++i) {
        const CarriedPart& c = now.carried[i];
        if (c.id == 0) return Fail("carried list entry " + std::to_string(i) + " is a missing object");
        if (c.saysLying)
            return Fail("part " + std::to_string(c.id) + " is both carried (entry " + std::to_string(i) +
                        ") and lying (not marked collected)");
        if (sameIds) continue;
        for (std::size_t j = 0; j < i; ++j)
            if (now.carried[j].id == c.id)
                return Fail("part " + std::to_string(c.id) + " is carried twice (entries " + std::to_string(j) +
                            " and " + std::to_string(i) + ")");
    }
    if (!now.dropping && now.collectedAmount != static_cast<int>(now.carried.size()))
        return Fail("load count " + std::to_string(now.collectedAmount) + " but " +
                    std::to_string(now.carried.size()) + " parts carried outside a drop");
    if (now.collectedAmount < 0) return Fail("load count " + std::to_string(now.collectedAmount) + " below 0");
    if (now.magnetStage < 0 || now.magnetStage >= kStages)
        return Fail("magnet stage " + std::to_string(now.magnetStage) + " outside 0..10");
    for (const LevelIndex& x : now.indices)
        if (x.index < 0 || x.index >= x.size)
            return Fail(std::string("index by level out of range: ") + x.what + " " + std::to_string(x.index) +
                        " of " + std::to_string(x.size));
    if (havePrevious_) {
        for (int s = 0; s < kStages; ++s)
            if (stageDone_[static_cast<std::size_t>(s)] && !now.stageDone[static_cast<std::size_t>(s)])
                return Fail("stage " + std::to_string(s + 1) + " flag cleared");
        if (now.magnetStage < magnetStage_)
            return Fail("magnet stage fell from " + std::to_string(magnetStage_) + " to " +
                        std::to_string(now.magnetStage));
        if ((stage2Form_ && !now.stage2Form) || (stage3Form_ && !now.stage3Form))
            return Fail("the magnet went back to an earlier form");
    }
    havePrevious_ = true;
    if (!sameIds) {
        carriedIds_.clear();
        for (const CarriedPart& c : now.carried) carriedIds_.push_back(c.id);
    }
    stageDone_ = now.stageDone;
    magnetStage_ = now.magnetStage;
    stage2Form_ = now.stage2Form;
    stage3Form_ = now.stage3Form;
    return true;
}

}  // namespace sim
