// The simulator's invariant checks and its command line: snapshots built by hand, one broken
// invariant per case, and the usage errors that exit with status 2.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/sim/Invariants.h"
#include "app/sim/Sim.h"
#include "app/sim/SimOptions.h"

namespace {

using sim::CarriedPart;
using sim::InvariantChecker;
using sim::Snapshot;

// A healthy mid-level state: three parts carried, stages 1 and 2 done, magnet at stage 3.
Snapshot Healthy() {
    // The tests change single fields of this state, so its values must agree with one another;
    // otherwise a case could fail for a rule it does not mean to break.
    Snapshot s;
    s.collectedAmount = 3;
    // Each entry is an object id and whether that object still says it is lying. Ids must differ,
    // and 0 stands for a missing object.
    s.carried = {{11, false}, {12, false}, {13, false}};
    s.stageDone[0] = s.stageDone[1] = true;
    // Counted from zero, like stageDone: 2 means stage 3, which fits stages 1 and 2 being done.
    s.magnetStage = 2;
    s.stage2Form = true;
    // Name, index and count. The index is zero-based, so with a count of 12 the last valid one is
    // 11.
    s.indices = {{"level template", 4, 12}, {"hologram", 1, 3}};
    return s;
}

// One checker sees both snapshots, so the second is also compared with the first: flags, stage and
// form may move forward.
TEST(SimInvariants, HealthySnapshotsPassInSequence) {
    InvariantChecker c;
    Snapshot s = Healthy();
    EXPECT_TRUE(c.Check(s));
    s.stageDone[2] = true;  // progress is fine
    s.magnetStage = 3;
    s.stage3Form = true;
    // List and count have to grow together, here both to 4, because no drop is running.
    s.carried.push_back({14, false});
    s.collectedAmount = 4;
    EXPECT_TRUE(c.Check(s)) << c.failure();
    EXPECT_FALSE(c.failed());
}

TEST(SimInvariants, DuringADropTheCountMayRunAheadOfTheList) {
    InvariantChecker c;
    Snapshot s = Healthy();
    s.dropping = true;
    s.collectedAmount = 1;  // counting down while the list still holds every part
    EXPECT_TRUE(c.Check(s)) << c.failure();
    // The numbers stay at 1 against 3; only the flag changes, so the drop alone excused the
    // difference.
    s.dropping = false;
    EXPECT_FALSE(c.Check(s));
    EXPECT_NE(c.failure().find("load count 1 but 3 parts carried outside a drop"), std::string::npos) << c.failure();
}

// One way to spoil the healthy snapshot. The lambdas capture nothing, so they convert to plain
// function pointers and can sit in a constant table.
struct BrokenCase {
    const char* name;
    void (*breakIt)(Snapshot&);
    const char* expected;  // part of the failure text
};

// The range cases sit right at the edges: stage 11 with 10 the highest, index -1, and index 12 of
// 12. The duplicate gives entry 2 the id of entry 0, and the message must name both positions.
const BrokenCase kBroken[] = {
    {"carried and lying", [](Snapshot& s) { s.carried[1].saysLying = true; }, "both carried (entry 1) and lying"},
    {"carried twice", [](Snapshot& s) { s.carried[2].id = 11; }, "carried twice (entries 0 and 2)"},
    {"missing object", [](Snapshot& s) { s.carried[0].id = 0; }, "entry 0 is a missing object"},
    {"count above list", [](Snapshot& s) { s.collectedAmount = 4; }, "load count 4 but 3 parts"},
    {"magnet stage above 10", [](Snapshot& s) { s.magnetStage = 11; }, "magnet stage 11 outside 0..10"},
    {"negative level index", [](Snapshot& s) { s.indices[1].index = -1; }, "hologram -1 of 3"},
    {"level index past the end", [](Snapshot& s) { s.indices[0].index = 12; }, "level template 12 of 12"},
};

TEST(SimInvariants, EachBrokenInvariantIsNamed) {
    // On the first frame, and after healthy frames (the checker remembers the carried list that
    // passed): a break is caught either way.
    for (int healthyFrames : {0, 1, 3}) {
        for (const BrokenCase& k : kBroken) {
            InvariantChecker c;
            Snapshot s = Healthy();
            for (int i = 0; i < healthyFrames; ++i) ASSERT_TRUE(c.Check(s)) << c.failure();
            k.breakIt(s);
            EXPECT_FALSE(c.Check(s)) << k.name << " after " << healthyFrames;
            EXPECT_NE(c.failure().find(k.expected), std::string::npos) << k.name << ": " << c.failure();
        }
    }
}

TEST(SimInvariants, APartPickedUpTwiceIsCaughtAfterAnUnchangedLoad) {
    InvariantChecker c;
    Snapshot s = Healthy();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(c.Check(s)) << c.failure();
    s.carried.push_back({12, false});  // the same part again, as the list grows
    s.collectedAmount = 4;
    EXPECT_FALSE(c.Check(s));
    EXPECT_NE(c.failure().find("carried twice (entries 1 and 3)"), std::string::npos) << c.failure();
}

// A change made to a snapshot the checker has already accepted, so that it is judged against the
// frame before.
struct RegressionCase {
    const char* name;
    void (*after)(Snapshot&);
    const char* expected;
};

// The messages count differently: stageDone[1] is reported as stage 2, while the magnet stage is
// printed as stored, from 2 to 1.
const RegressionCase kRegressions[] = {
    {"stage flag cleared", [](Snapshot& s) { s.stageDone[1] = false; }, "stage 2 flag cleared"},
    {"magnet stage fell", [](Snapshot& s) { s.magnetStage = 1; }, "magnet stage fell from 2 to 1"},
    {"form went back", [](Snapshot& s) { s.stage2Form = false; }, "earlier form"},
};

TEST(SimInvariants, StateThatMayOnlyGrowIsComparedWithTheLastFrame) {
    for (const RegressionCase& k : kRegressions) {
        InvariantChecker c;
        Snapshot s = Healthy();
        // This pass gives the checker the frame to compare with; without it the next check would
        // have no earlier state to fall back from.
        ASSERT_TRUE(c.Check(s));
        k.after(s);
        EXPECT_FALSE(c.Check(s)) << k.name;
        EXPECT_NE(c.failure().find(k.expected), std::string::npos) << k.name << ": " << c.failure();
    }
}

TEST(SimInvariants, ANewAttemptStartsFromAFreshScene) {
    InvariantChecker c;
    Snapshot s = Healthy();
    ASSERT_TRUE(c.Check(s));
    // Makes the checker forget the last frame. Without it, the cleared flags and lower magnet
    // stage of the fresh scene would count as regressions.
    c.BeginAttempt();
    Snapshot fresh;  // a reloaded scene: nothing done, magnet back at stage 1
    EXPECT_TRUE(c.Check(fresh)) << c.failure();
}

TEST(SimInvariants, TheFirstFailureIsKept) {
    InvariantChecker c;
    Snapshot s = Healthy();
    s.collectedAmount = 9;
    EXPECT_FALSE(c.Check(s));
    // A copy, so the comparison below is with the text as it was at the first failure.
    const std::string first = c.failure();
    EXPECT_FALSE(c.Check(Healthy()));  // stays failed
    EXPECT_EQ(c.failure(), first);
}

TEST(SimLine, KeysInOrder) {
    sim::AttemptLine l;
    l.attempt = 2;
    l.level = 3;
    l.templateNumber = 3;
    l.result = "arena";
    l.delivered = 17;
    l.needed = 20;
    l.buildSeconds = 41.25;
    l.arenaSeconds = 37.5;
    l.money = 170;
    l.hash = 0xABCDEF0123456789ull;
    l.fightSeconds = 31.0;
    l.arrowSeconds = 2.5;
    l.weapon = "lasergun";
    l.persona = sim::Persona::idleArena;
    const std::string text = sim::FormatLine(l);
    EXPECT_EQ(text,
              "attempt=2 level=3 persona=idle-arena template=3 result=arena delivered=17/20 build_s=41.25 arena_s=37.50 "
              "fight_s=31.00 arrow_s=2.50 weapon=lasergun money=170 hash=abcdef0123456789");
    // Read back, the line gives the same attempt; without a robot the weapon reads "-".
    sim::AttemptLine back;
    ASSERT_TRUE(sim::ParseLine(text, back));
    EXPECT_EQ(sim::FormatLine(back), text);
    EXPECT_STREQ(back.result, "arena");
    l.weapon.clear();
    ASSERT_TRUE(sim::ParseLine(sim::FormatLine(l), back));
    EXPECT_EQ(back.weapon, "");
    EXPECT_NE(sim::FormatLine(l).find(" weapon=- "), std::string::npos);
    // Anything else is refused.
    const std::string refused[] = {
        "",
        "summary levels=3 won=3",
        text + " extra=1",
        "attempt=2 level=3 persona=expert template=3 result=arena delivered=17/20 build_s=41.25 arena_s=37.50 "
        "fight_s=31.00 arrow_s=2.50 weapon=lasergun money=170 hash=abcdef0123456789",
        "attempt=2 level=3 persona=novice template=3 result=draw delivered=17/20 build_s=41.25 arena_s=37.50 "
        "fight_s=31.00 arrow_s=2.50 weapon=lasergun money=170 hash=abcdef0123456789",
        text.substr(0, text.find(" hash=")),
    };
    for (const std::string& r : refused) {
        sim::AttemptLine x;
        EXPECT_FALSE(sim::ParseLine(r, x)) << r;
    }
}

TEST(BotPersona, NamesRoundTripAndTheIdlePlayerBuildsAsTheNovice) {
    for (sim::Persona p : sim::kPersonas) {
        sim::Persona back{};
        ASSERT_TRUE(sim::ParsePersona(sim::ToString(p), back));
        EXPECT_EQ(back, p);
    }
    sim::Persona none{};
    EXPECT_FALSE(sim::ParsePersona("Skilled", none));
    EXPECT_FALSE(sim::ParsePersona("", none));
    const sim::PersonaTraits& novice = sim::TraitsOf(sim::Persona::novice);
    const sim::PersonaTraits& idle = sim::TraitsOf(sim::Persona::idleArena);
    // The idle player builds as the novice and leaves the stick alone in the arena.
    EXPECT_FALSE(idle.arenaStick);
    EXPECT_EQ(idle.reactionSeconds, novice.reactionSeconds);
    EXPECT_EQ(idle.steerNoise, novice.steerNoise);
    EXPECT_EQ(idle.plansDelivery, novice.plansDelivery);
}

struct UsageCase {
    std::vector<std::string_view> args;
    bool ok;
    const char* error;  // part of the message when not ok
};

TEST(SimOptions, UsageErrors) {
    const UsageCase cases[] = {
        {{"--levels", "2", "--attempts", "5", "--seed", "9", "--trace"}, true, ""},
        {{"--levels"}, false, "--levels needs a value"},
        {{"--levels", "0"}, false, "whole number from 1"},
        {{"--attempts", "x"}, false, "whole number from 1"},
        {{"--seed", "-3"}, false, "--seed takes"},
        {{"--data-dir", ""}, false, "needs a folder"},
        {{"--bogus"}, false, "unknown option --bogus"},
        {{"--fps", "5"}, false, "--fps takes a whole number from 10 to 240"},
        {{"--from-level", "0"}, false, "--from-level takes a whole number from 1"},
        {{"--fps", "30", "--from-level", "4"}, true, ""},
    };
    for (const UsageCase& k : cases) {
        sim::SimOptions o;
        std::string error;
        EXPECT_EQ(sim::ParseSimOptions(k.args, o, error), k.ok) << error;
        if (!k.ok) {
            EXPECT_NE(error.find(k.error), std::string::npos) << error;
        }
    }
    // Beyond being accepted, the values must arrive in the right fields.
    sim::SimOptions o;
    std::string error;
    ASSERT_TRUE(sim::ParseSimOptions({"--levels", "2", "--attempts", "5", "--seed", "9"}, o, error));
    EXPECT_EQ(o.levels, 2);
    EXPECT_EQ(o.attempts, 5);
    EXPECT_EQ(o.seed, 9u);
    sim::SimOptions b;
    ASSERT_TRUE(sim::ParseSimOptions({"--fps", "30", "--from-level", "4"}, b, error));
    EXPECT_EQ(b.fps, 30);
    // Kept as typed: 4 stays 4 and is not turned into a zero-based index.
    EXPECT_EQ(b.firstLevel, 4);
    // The first command line had no --fps, so this is the default.
    EXPECT_EQ(o.fps, 60);
}

}  // namespace
