// Steady play on the navigation mesh allocates nothing: enemies chasing and patrolling, the player's
// robot moved by Move every frame.
#include "allocation_counter.h"
#include "nav_test_util.h"

namespace {

using navtest::NavFixture;

TEST_F(NavFixture, SteadyCrowdFramesDoNotAllocate) {
    AddGround({0, 0, 0}, {40, 40});
    AddObstacle({0, 0, 0}, {3, 2, 3});
    AddObstacle({8, 0, -6}, {2, 2, 6});
    AddSurface();
    std::vector<engine::NavMeshAgent*> enemies;
    for (int i = 0; i < 5; ++i) enemies.push_back(&AddAgent("Enemy", {-15.0f + i * 6.0f, 0, -15}));
    engine::NavMeshAgent& player = AddAgent("Robot", {0, 0, 12});
    player.speed = 0.0f;
    eng.Tick();
    ASSERT_TRUE(world().hasMesh());

    float t = 0.0f;
    auto frame = [&] {
        t += 1.0f / 60.0f;
        // The player circles; enemies chase it (a new destination every frame) or patrol (the same one).
        player.Move(glm::vec3(std::cos(t), 0.0f, std::sin(t)) * (2.0f / 60.0f));
        for (std::size_t i = 0; i < enemies.size(); ++i) {
            if (i % 2 == 0)
                enemies[i]->SetDestination(player.transform().position());
            else
                enemies[i]->SetDestination({i * 4.0f - 10.0f, 0.0f, 10.0f});
            (void)enemies[i]->remainingDistance();
        }
        eng.Tick();
    };
    for (int i = 0; i < 120; ++i) frame();  // warm up: paths, logs, first frames
    {
        testsupport::CountAllocations counter;
        for (int i = 0; i < 600; ++i) frame();
        EXPECT_EQ(counter.count(), 0);
    }
    // And they did move: the chaser caught up with the player (31 m away at 3.5 m/s).
    EXPECT_LT(navtest::Flat(enemies[0]->transform().position(), player.transform().position()), 2.0f);
}

}  // namespace
