// A crowd at rest is left out of Detour's update only where the update would change nothing: every
// scenario is played twice, skipping on and off, and the agents' transforms and crowd state must be
// the same bits after every frame; the resting scenarios must really skip.
#include <DetourCrowd.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nav_test_util.h"

namespace {

using engine::NavMeshAgent;

struct Snapshot {
    std::vector<std::uint32_t> bits;
    bool operator==(const Snapshot&) const = default;
};

void Add(Snapshot& s, float v) { s.bits.push_back(std::bit_cast<std::uint32_t>(v)); }
void Add(Snapshot& s, const float* v, int n) {
    for (int i = 0; i < n; ++i) Add(s, v[i]);
}
void Add(Snapshot& s, const glm::vec3& v) { Add(s, &v.x, 3); }

// A world of agents played by a script: frame number -> what happens to the agents then.
struct Scenario {
    const char* name;
    std::vector<glm::vec3> starts;
    std::function<void(int frame, std::vector<NavMeshAgent*>& agents, std::function<NavMeshAgent*(glm::vec3)> add)> script;
    bool skips;  // must it leave updates out?
};

class Player : public navtest::NavFixture {
public:
    // Plays `frames` frames; returns the state after each.
    std::vector<Snapshot> Play(const Scenario& sc, bool skip, int frames, std::uint64_t& skipped) {
        BakeFlatArena({30.0f, 30.0f});
        world().skipRestingUpdates = skip;
        std::vector<NavMeshAgent*> agents;
        int n = 0;
        auto add = [&](glm::vec3 at) {
            NavMeshAgent& a = AddAgent("Agent " + std::to_string(n++), at);
            agents.push_back(&a);
            return &a;
        };
        for (const glm::vec3& p : sc.starts) add(p);
        std::vector<Snapshot> out;
        for (int f = 0; f < frames; ++f) {
            sc.script(f, agents, add);
            eng.Tick();
            Snapshot s;
            // Detour's getters are not const-qualified; nothing here writes.
            dtCrowd* crowd = const_cast<dtCrowd*>(world().detourCrowd());
            for (NavMeshAgent* a : agents) {
                Add(s, a->transform().position());
                const glm::quat r = a->transform().rotation();
                Add(s, &r.x, 4);
                Add(s, a->velocity());
                Add(s, a->remainingDistance());
            }
            for (int i = 0; crowd && i < crowd->getAgentCount(); ++i) {
                const dtCrowdAgent* c = crowd->getAgent(i);
                if (!c->active) continue;
                Add(s, c->npos, 3);
                Add(s, c->vel, 3);
                Add(s, c->targetReplanTime);
                s.bits.push_back(static_cast<std::uint32_t>(c->targetState));
                s.bits.push_back(static_cast<std::uint32_t>(c->corridor.getFirstPoly()));
            }
            out.push_back(std::move(s));
        }
        skipped = world().skippedUpdates();
        return out;
    }
    void TestBody() override {}
};

TEST(NavRestSkip, EveryScenarioPlaysTheSameBitsWithAndWithoutSkipping) {
    const Scenario scenarios[] = {
        {"two apart at rest, then one walks off", {{-5, 0, -5}, {5, 0, 5}},
         [](int f, auto& a, auto) {
             if (f == 150) a[0]->SetDestination({8, 0, -6});
             if (f == 260) a[1]->SetDestination({-8, 0, 7});
         },
         true},
        // Agents left touching never count as at rest; once one is taken away they do.
        {"two overlapping push apart, one is taken away, then rest", {{0, 0, 0}, {0.3f, 0, 0.1f}},
         [](int f, auto& a, auto) {
             if (f == 100) a[1]->transform().SetPosition({6, 0, 6});
         },
         true},
        {"game code moves one at rest", {{-4, 0, 0}, {4, 0, 0}},
         [](int f, auto& a, auto) {
             if (f == 120) a[0]->transform().SetPosition({-2, 0, 3});
         },
         true},
        {"a radius grows into the neighbour at rest", {{-0.8f, 0, 0}, {0.8f, 0, 0}},
         [](int f, auto& a, auto) {
             if (f == 100) a[0]->radius = 1.2f;
         },
         true},
        {"zero velocity and a small move at rest", {{-3, 0, 0}, {3, 0, 2}},
         [](int f, auto& a, auto) {
             if (f == 90) a[0]->SetVelocity(glm::vec3(0.0f));
             if (f == 140) a[1]->Move({0.5f, 0, 0.25f});
             if (f == 200) a[1]->SetVelocity({1.0f, 0, 0});
         },
         true},
        {"agents join and leave at rest", {{-6, 0, 0}},
         [](int f, auto& a, auto add) {
             if (f == 80) add({6, 0, 0});
             if (f == 150) a[0]->SetEnabled(false);
             if (f == 220) a[0]->SetEnabled(true);
         },
         true},
        {"a path asked for and dropped, rest, then walk", {{-8, 0, -8}, {8, 0, 8}},
         [](int f, auto& a, auto) {
             if (f == 5) a[0]->SetDestination({8, 0, -8});
             if (f == 6) a[0]->ResetPath();
             if (f == 7) a[1]->SetDestination({-8, 0, 8});
             if (f == 8) a[1]->ResetPath();
             if (f == 200) a[1]->SetDestination({-8, 0, 8});
             if (f == 210) a[0]->SetDestination({0, 0, 8});
         },
         true},
        {"always walking never skips", {{-8, 0, 0}},
         [](int f, auto& a, auto) {
             if (f % 60 == 0) a[0]->SetDestination(f % 120 == 0 ? glm::vec3(8, 0, 0) : glm::vec3(-8, 0, 0));
         },
         false},
    };
    for (const Scenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        constexpr int kFrames = 360;
        std::uint64_t skippedOn = 0, skippedOff = 0;
        std::vector<Snapshot> on, off;
        {
            Player p;
            on = p.Play(sc, true, kFrames, skippedOn);
        }
        {
            Player p;
            off = p.Play(sc, false, kFrames, skippedOff);
        }
        EXPECT_EQ(skippedOff, 0u);
        if (sc.skips)
            EXPECT_GT(skippedOn, 50u) << "the scenario rests, so updates must be left out";
        else
            EXPECT_EQ(skippedOn, 0u);
        ASSERT_EQ(on.size(), off.size());
        for (std::size_t f = 0; f < on.size(); ++f) {
            ASSERT_TRUE(on[f] == off[f]) << "frame " << f << " differs";
        }
    }
}

}  // namespace
