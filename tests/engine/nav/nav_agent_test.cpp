// Agents on a baked mesh: paths around obstacles, arrival and stopping distance, stopping, velocity,
// Move along walls, Warp, avoidance between agents, joining before the bake, and bad input.
#include <cmath>

#include "nav_test_util.h"

namespace {

using engine::NavArea;
using engine::NavMeshAgent;
using navtest::Flat;
using navtest::NavFixture;

// Arrival needs all three checks. With no path remainingDistance() reads 0, so a refused
// destination would look like an arrival without hasPath(), and while the path is pending the
// distance is still a straight-line estimate. The comparison is inclusive: with a stoppingDistance
// of 0 the remaining distance has to come down to 0 itself.
bool Arrived(const NavMeshAgent& a) {
    return a.hasPath() && !a.pathPending() && a.remainingDistance() <= a.stoppingDistance;
}

TEST_F(NavFixture, AgentWalksAroundAnObstacleAndArrivesWithinStoppingDistance) {
    AddGround({0, 0, 0}, {20, 20});
    AddObstacle({0, 0, 0}, {2, 2, 8});  // a wall across the straight line, x in [-1, 1], z in [-4, 4]
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    agent.stoppingDistance = 0.5f;
    AddSurface();
    // The surface bakes in its Start, which runs in this first tick, so the agent cannot be on a
    // mesh before it.
    eng.Tick();
    ASSERT_TRUE(agent.isOnNavMesh());

    const glm::vec3 goal(6, 0, 0);
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_TRUE(agent.pathPending());
    EXPECT_NEAR(agent.remainingDistance(), 12.0f, 0.05f);  // straight line until the path is known
    eng.Tick();
    EXPECT_FALSE(agent.pathPending());
    // Even a path touching the bare wall corners is 6.4 + 2 + 6.4 = 14.8 m long, so 14 separates a
    // detour from the 12 m straight line whatever the exact clearance at the corners.
    EXPECT_GT(agent.remainingDistance(), 14.0f) << "the path length goes around the wall";

    float maxAbsZ = 0.0f;
    float closestToWall = 100.0f;
    const int frames = RunUntil([&] { return Arrived(agent); }, 600, [&] {
        const glm::vec3 p = agent.transform().position();
        // Both ends of the wall give a detour of the same length, so the absolute value accepts
        // either side.
        maxAbsZ = std::max(maxAbsZ, std::abs(p.z));
        // Distance from the agent's centre to the wall's rectangle: subtract the half extents (1,
        // 4) from the absolute position and clamp each axis at 0. At (0, 4.5) this is (0, 0.5), so
        // 0.5 m; at (-2, 5) it is (1, 1), so 1.41 m; inside the wall it is 0.
        const glm::vec2 out = glm::max(glm::abs(glm::vec2(p.x, p.z)) - glm::vec2(1.0f, 4.0f), glm::vec2(0.0f));
        closestToWall = std::min(closestToWall, glm::length(out));
    });
    ASSERT_LT(frames, 600) << "never arrived; remaining " << agent.remainingDistance();
    // The clearance is the agent radius (0.5), less what the mesh simplification cuts off corners.
    EXPECT_GT(closestToWall, 0.2f);
    EXPECT_GT(maxAbsZ, 4.4f) << "went around the end of the wall";
    EXPECT_LE(agent.remainingDistance(), agent.stoppingDistance);
    EXPECT_LE(Flat(agent.transform().position(), goal), agent.stoppingDistance + 0.01f);
    // 3.5 m/s over a detour of about 15 m: not teleporting, not crawling.
    EXPECT_GT(frames, 200);
    // 15 m at 3.5 m/s takes 4.3 s, about 257 frames at 60 per second. The upper bound leaves room
    // for speeding up, cornering and braking.
    EXPECT_LT(frames, 420);

    // It then stands: no drift beyond the stopping distance.
    for (int i = 0; i < 60; ++i) eng.Tick();
    EXPECT_LE(Flat(agent.transform().position(), goal), agent.stoppingDistance + 0.01f);
    EXPECT_LT(glm::length(agent.velocity()), 0.05f);
    // The path outlives the arrival. Arrived() relies on this, since it would turn false again for
    // a standing agent if the path were dropped.
    EXPECT_TRUE(agent.hasPath());
}

TEST_F(NavFixture, AgentStopsAtItsStoppingDistance) {
    BakeFlatArena();
    for (float stop : {0.0f, 0.5f, 2.0f}) {
        SCOPED_TRACE(stop);
        NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 2});
        agent.stoppingDistance = stop;
        eng.Tick();
        ASSERT_TRUE(agent.SetDestination({6, 0, 2}));
        const int frames = RunUntil([&] { return Arrived(agent); }, 600);
        ASSERT_LT(frames, 600);
        // Arrived() turns true in the frame that crosses the threshold, when the agent may still
        // be moving. A second of extra frames exposes any coasting past the stopping point.
        for (int i = 0; i < 60; ++i) eng.Tick();  // settle
        const float d = Flat(agent.transform().position(), {6, 0, 2});
        EXPECT_LE(agent.remainingDistance(), stop + 0.01f);
        EXPECT_LE(d, stop + 0.01f);
        // For a stop of 2 the final distance must lie in [1.9, 2.01]. For 0 the lower bound is
        // negative and the upper bound does the work.
        EXPECT_GE(d, stop - 0.1f) << "it should stop at the stopping distance, not walk on to the point";
        // The next case starts from the same point, so this agent has to be gone before then or
        // the two would push each other aside.
        eng.Destroy(agent.gameObject());  // each case walks alone
        eng.Tick();
    }
}

TEST_F(NavFixture, SettingTheSameDestinationEveryFrameKeepsThePathAndTheArrival) {
    // The enemies' patrol sets its point every frame and stops and restarts on arrival.
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    agent.stoppingDistance = 0.5f;
    eng.Tick();
    const glm::vec3 goal(6, 0, 3);
    const int frames = RunUntil(
        [&] {
            // The destination is set before the arrival check, in the same frame. If repeating the
            // same point put the path back to pending, Arrived() could not become true here.
            agent.SetDestination(goal);
            return Arrived(agent);
        },
        600);
    ASSERT_LT(frames, 600);
    // The straight line is 12.4 m (12 across, 3 sideways). 13.5 m at 3.5 m/s is 231 frames, and
    // one more second for speeding up and braking gives a limit of about 291.
    EXPECT_LT(frames, 13.5f / 3.5f * 60.0f + 60.0f) << "re-planning every frame slowed it down";
    for (int i = 0; i < 120; ++i) {
        // Stop, then walk on to the same point: it stays arrived and does not twitch.
        agent.SetVelocity(glm::vec3(0.0f));
        agent.isStopped = (i % 2) == 0;
        agent.SetDestination(goal);
        // Checked before the tick, so it sees the state that SetDestination itself leaves behind,
        // both on the stopped (even) and on the resumed (odd) rounds.
        EXPECT_TRUE(Arrived(agent));
        eng.Tick();
    }
    EXPECT_LE(Flat(agent.transform().position(), goal), 0.5f);
}

TEST_F(NavFixture, TransformStandsOnTheGroundAndFollowsTheHeight) {
    AddGround({0, 0, 0}, {20, 20});
    AddGround({0, 0, 20}, {20, 20}, 0.25f);   // a step up of 0.25 m, within the climb
    AddGround({20, 0, 20}, {20, 20}, 0.55f);  // and one of 0.3 m more
    NavMeshAgent& agent = AddAgent("Bot", {0, 0, -5});
    AddSurface();
    eng.Tick();
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.01f);
    // Set after the agent has joined the mesh, so the offset has to be picked up while it is
    // running.
    agent.baseOffset = 0.25f;
    ASSERT_TRUE(agent.SetDestination({0, 0.25f, 20}));
    ASSERT_LT(RunUntil([&] { return Arrived(agent); }, 900), 900);
    // Ground height 0.25 plus baseOffset 0.25: the transform stands at 0.5, with the offset added
    // on top of the mesh height.
    EXPECT_NEAR(agent.transform().position().y, 0.25f + 0.25f, 0.01f);
    // Heights off the cell-height grid (0.125 m) read up to one cell low, never above the ground.
    ASSERT_TRUE(agent.SetDestination({20, 0.55f, 20}));
    ASSERT_LT(RunUntil([&] { return Arrived(agent); }, 900), 900);
    EXPECT_LE(agent.transform().position().y, 0.55f + 0.25f + 0.01f);
    // The exact height would be 0.55 + 0.25 = 0.80. One cell of 0.125 m below that is allowed, so
    // the accepted range is about 0.665 to 0.81.
    EXPECT_GE(agent.transform().position().y, 0.55f + 0.25f - 0.125f - 0.01f);
}

TEST_F(NavFixture, TransformTurnsTowardTheWalkingDirectionAtTheAngularSpeed) {
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});  // facing +z
    agent.angularSpeed = 90.0f;
    // A high acceleration gives the agent its walking direction almost at once, which leaves
    // angularSpeed as the limit on the turn.
    agent.acceleration = 100.0f;
    eng.Tick();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));  // walks along +x
    eng.Tick();
    eng.Tick();
    const glm::vec3 f = agent.transform().forward();
    // Heading measured from +z toward +x: forward (0, 0, 1) gives 0 degrees and (1, 0, 0) gives
    // 90.
    const float turned = glm::degrees(std::atan2(f.x, f.z));
    EXPECT_GT(turned, 0.5f);
    // Two frames at 90 degrees per second allow at most 3 degrees, far from the 90 degrees an
    // instant turn would show.
    EXPECT_LE(turned, 90.0f * 2.0f / 60.0f + 0.01f) << "turned faster than 90 deg/s";
    // Reaching x = 0 means walking 6 m, at least 1.7 s at 3.5 m/s, while the full quarter turn
    // needs 1 s. The turn must be complete by then.
    RunUntil([&] { return agent.transform().position().x > 0.0f; }, 300);
    EXPECT_NEAR(agent.transform().forward().x, 1.0f, 0.02f);
}

TEST_F(NavFixture, IsStoppedHaltsWithoutLosingThePath) {
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    eng.Tick();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    for (int i = 0; i < 60; ++i) eng.Tick();
    agent.isStopped = true;
    // isStopped may brake over several frames, so the reference position is taken after a second
    // of standing down.
    for (int i = 0; i < 60; ++i) eng.Tick();
    const glm::vec3 held = agent.transform().position();
    const float remaining = agent.remainingDistance();
    for (int i = 0; i < 60; ++i) eng.Tick();
    EXPECT_LT(Flat(agent.transform().position(), held), 0.01f);
    EXPECT_TRUE(agent.hasPath());
    EXPECT_NEAR(agent.remainingDistance(), remaining, 0.01f);
    // Guards the test itself: the agent must have been halted midway, with path left to walk, and
    // not have stopped because it reached its goal.
    EXPECT_GT(remaining, 3.0f);
    agent.isStopped = false;
    EXPECT_LT(RunUntil([&] { return Arrived(agent); }, 600), 600);
}

TEST_F(NavFixture, ZeroVelocityStopsTheCurrentMotionAndZeroSpeedKeepsItStill) {
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    eng.Tick();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    for (int i = 0; i < 60; ++i) eng.Tick();
    ASSERT_GT(glm::length(agent.velocity()), 3.0f);
    // The enemies' "stop": zero velocity, stopped, speed 0.
    agent.SetVelocity(glm::vec3(0.0f));
    // Read without a tick in between: SetVelocity shows in velocity() at once.
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
    agent.isStopped = true;
    agent.speed = 0.0f;
    const glm::vec3 at = agent.transform().position();
    eng.Tick();
    // One more frame at 3.5 m/s would cover 0.058 m, well over the 0.01 m limit, so even a single
    // frame of leftover motion fails here.
    EXPECT_LT(Flat(agent.transform().position(), at), 0.01f) << "zero velocity takes effect at once";
    for (int i = 0; i < 60; ++i) eng.Tick();
    EXPECT_LT(Flat(agent.transform().position(), at), 0.01f);
    // Setting velocity alone (not stopped): it accelerates again toward its destination.
    agent.isStopped = false;
    // Both settings have to be restored. Clearing isStopped alone would leave the agent standing,
    // because its speed is still 0.
    agent.speed = 3.5f;
    for (int i = 0; i < 30; ++i) eng.Tick();
    EXPECT_GT(agent.transform().position().x, at.x + 0.5f);
}

TEST_F(NavFixture, TimeScaleZeroFreezesAgents) {
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    eng.Tick();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    for (int i = 0; i < 20; ++i) eng.Tick();
    eng.time().timeScale = 0.0f;
    const glm::vec3 at = agent.transform().position();
    for (int i = 0; i < 30; ++i) eng.Tick();
    // Exact equality is intended: a frame with zero time must not write even a slightly different
    // position.
    EXPECT_EQ(agent.transform().position(), at);
}

// ---- Move ----------------------------------------------------------------------------------------

TEST_F(NavFixture, MoveSlidesAlongAWallAndNeverLeavesTheMesh) {
    AddGround({0, 0, 0}, {20, 20});
    AddBox("Wall", {3, 1, 0}, {1, 2, 20}, NavArea::Obstacle);  // x in [2.5, 3.5]
    NavMeshAgent& player = AddAgent("Robot", {0, 0, -6});
    player.speed = 0.0f;  // moved only by Move, like the player's robot
    AddSurface();
    eng.Tick();
    ASSERT_TRUE(player.isOnNavMesh());

    // Push diagonally into the wall (+x) while going forward (+z), 5 m/s.
    const float step = 5.0f / 60.0f;
    float maxX = -100.0f;
    for (int i = 0; i < 120; ++i) {
        player.Move(glm::normalize(glm::vec3(1, 0, 1)) * step);
        // Sampled straight after Move and before the tick, so a later correction by the crowd step
        // cannot hide a moment inside the wall.
        maxX = std::max(maxX, player.transform().position().x);
        eng.Tick();
    }
    const glm::vec3 p = player.transform().position();
    EXPECT_LE(maxX, 2.5f - 0.45f) << "went into the wall";
    // The wall face is at 2.5 and the radius is 0.5, so the centre should rest near x = 2.0; the
    // two bounds accept 1.85 to 2.05.
    EXPECT_GE(maxX, 2.5f - 0.65f) << "should press against the wall, one radius away";
    EXPECT_GT(p.z, -6.0f + 3.0f) << "should slide along the wall";
    EXPECT_NEAR(p.y, 0.0f, 0.03f);

    // Off the far edge of the ground: it stops at the edge (minus its radius).
    for (int i = 0; i < 300; ++i) {
        // 300 steps add up to 25 m, far more than the distance left to the edge at z = 10, so the
        // agent keeps pushing against the edge for many frames.
        player.Move({0, 0, step});
        eng.Tick();
    }
    EXPECT_LE(player.transform().position().z, 10.0f - 0.4f);
    EXPECT_GE(player.transform().position().z, 10.0f - 0.8f);
    glm::vec3 hit;
    // The tiny search radius makes this a check that the agent itself stands on the mesh, and not
    // merely somewhere near it.
    EXPECT_TRUE(world().SamplePosition(player.transform().position(), 0.05f, hit));

    // A huge jump does not tunnel through the wall either.
    player.Move({20, 0, 0});
    // The 20 m request in one call would end far beyond the wall. No tick runs in between, so Move
    // itself must stop at the wall.
    EXPECT_LT(player.transform().position().x, 2.5f);
}

TEST_F(NavFixture, MoveAppliesAtOnceAndOtherAgentsAvoidTheMovedOne) {
    BakeFlatArena();
    NavMeshAgent& player = AddAgent("Robot", {0, 0, 0});
    player.speed = 0.0f;
    eng.Tick();
    player.Move({1, 0, 0});
    // No tick has run since Move, so the transform must already hold the new position.
    EXPECT_NEAR(player.transform().position().x, 1.0f, 1e-4f);
    EXPECT_NEAR(player.transform().position().z, 0.0f, 1e-4f);
    // The small sideways offset keeps the meeting from being perfectly head-on. The robot at x = 1
    // still blocks the way to the goal.
    NavMeshAgent& enemy = AddAgent("Enemy", {-6, 0, 0.1f});
    eng.Tick();
    ASSERT_TRUE(enemy.SetDestination({8, 0, 0}));
    float closest = 100.0f;
    RunUntil([&] { return Arrived(enemy); }, 600,
             [&] { closest = std::min(closest, Flat(enemy.transform().position(), player.transform().position())); });
    EXPECT_TRUE(Arrived(enemy));
    // Two radii of 0.5 make 1.0 m between the centres. The bound tolerates 0.2 m of overlap but
    // not a walk through the robot.
    EXPECT_GT(closest, 0.8f) << "walked through the player's robot";
}

// ---- avoidance -----------------------------------------------------------------------------------

TEST_F(NavFixture, TwoAgentsAvoidEachOther) {
    BakeFlatArena();
    NavMeshAgent& a = AddAgent("A", {-6, 0, 0});
    NavMeshAgent& b = AddAgent("B", {6, 0, 0.05f});
    eng.Tick();
    ASSERT_TRUE(a.SetDestination({6, 0, 0}));
    ASSERT_TRUE(b.SetDestination({-6, 0, 0}));
    float closest = 100.0f;
    float maxDetour = 0.0f;
    // Both agents must have arrived in the same frame. The closest approach is sampled every
    // frame, since the meeting itself lasts only a short part of the walk.
    RunUntil([&] { return Arrived(a) && Arrived(b); }, 900, [&] {
        closest = std::min(closest, Flat(a.transform().position(), b.transform().position()));
        maxDetour = std::max(maxDetour, std::abs(a.transform().position().z));
    });
    EXPECT_TRUE(Arrived(a));
    EXPECT_TRUE(Arrived(b));
    EXPECT_GT(closest, 0.9f) << "radii 0.5 + 0.5: they overlapped";
    // The start and goal of A both have z = 0, so its largest |z| is exactly how far it stepped
    // aside.
    EXPECT_GT(maxDetour, 0.3f) << "they should step aside, not pass through";
}

// ---- Warp and agents off the mesh -----------------------------------------------------------------

TEST_F(NavFixture, WarpTeleportsOntoTheMeshAndKeepsTheDestination) {
    engine::Log::Capture cap;
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    eng.Tick();
    ASSERT_TRUE(agent.SetDestination({6, 0, 6}));
    for (int i = 0; i < 10; ++i) eng.Tick();
    EXPECT_TRUE(agent.Warp({4, 0.6f, 6}));
    EXPECT_NEAR(agent.transform().position().x, 4.0f, 1e-3f);
    // The requested height of 0.6 is not kept: Warp puts the agent on the mesh surface at 0.
    EXPECT_NEAR(agent.transform().position().y, 0.0f, 0.03f);
    EXPECT_TRUE(agent.hasPath());
    // From x = 4 to the old goal at x = 6 is 2 m. It is read before any tick, so the distance
    // already belongs to the new position.
    EXPECT_NEAR(agent.remainingDistance(), 2.0f, 0.05f);

    const glm::vec3 before = agent.transform().position();
    EXPECT_FALSE(agent.Warp({100, 0, 100}));
    EXPECT_TRUE(cap.Contains("cannot warp", engine::LogLevel::Warning));
    // A refused warp must leave the transform untouched, not half moved or snapped to the nearest
    // edge.
    EXPECT_EQ(agent.transform().position(), before);
    EXPECT_LT(RunUntil([&] { return Arrived(agent); }, 300), 300);
}

TEST_F(NavFixture, MovingTheTransformFromOutsideWarpsTheAgent) {
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    eng.Tick();
    // This writes the transform behind the agent's back. The next tick has to adopt the new
    // position instead of overwriting it with the one the agent had before.
    agent.transform().SetPosition({5, 0, -5});
    eng.Tick();
    EXPECT_LT(Flat(agent.transform().position(), {5, 0, -5}), 0.01f);
    ASSERT_TRUE(agent.SetDestination({5, 0, 5}));
    eng.Tick();
    // From z = -5 to z = 5 is 10 m. Measured from the old place at (-6, 0, 0) it would be 12.1 m,
    // so this shows that the path starts at the new position.
    EXPECT_NEAR(agent.remainingDistance(), 10.0f, 0.1f);
}

TEST_F(NavFixture, AgentOffTheMeshWarnsOnceAndStaysPutUntilWarped) {
    engine::Log::Capture cap;
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Floater", {0, 25, 0});
    eng.Tick();
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_TRUE(cap.Contains("NavMeshAgent 'Floater': not near the navigation mesh", engine::LogLevel::Warning));
    EXPECT_FALSE(agent.SetDestination({5, 0, 5}));
    EXPECT_FALSE(agent.SetDestination({5, 0, 5}));
    agent.Move({1, 0, 0});
    agent.Move({1, 0, 0});
    for (int i = 0; i < 10; ++i) eng.Tick();
    EXPECT_EQ(agent.transform().position(), glm::vec3(0, 25, 0));
    EXPECT_EQ(agent.velocity(), glm::vec3(0.0f));
    // The failed join, two refused destinations and two refused moves may together log at most
    // three warnings.
    EXPECT_LE(cap.Count(engine::LogLevel::Warning), 3u) << "repeated calls must not flood the log";
    // Warp brings the agent back although it stands 25 m above the mesh, and it counts as on the
    // mesh without waiting for a tick.
    EXPECT_TRUE(agent.Warp({1, 0, 1}));
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.SetDestination({5, 0, 5}));
    EXPECT_LT(RunUntil([&] { return Arrived(agent); }, 300), 300);
}

TEST_F(NavFixture, DestinationOffTheMeshIsRefusedAndTheAgentStaysPut) {
    engine::Log::Capture cap;
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {0, 0, 0});
    eng.Tick();
    ASSERT_TRUE(agent.SetDestination({5, 0, 0}));
    for (int i = 0; i < 10; ++i) eng.Tick();
    const glm::vec3 far(50, 0, 50);
    for (int i = 0; i < 30; ++i) {
        EXPECT_FALSE(agent.SetDestination(far));
        eng.Tick();
    }
    // Thirty identical refusals give exactly one warning, so code that retries every frame does
    // not fill the log.
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 1u);
    EXPECT_TRUE(cap.Contains("destination (50.00, 0.00, 50.00) is not near the navigation mesh", engine::LogLevel::Warning));
    // The refusal also drops the earlier path to (5, 0, 0); the agent does not carry on to its old
    // goal.
    EXPECT_FALSE(agent.hasPath());
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
    const glm::vec3 at = agent.transform().position();
    for (int i = 0; i < 30; ++i) eng.Tick();
    EXPECT_LT(Flat(agent.transform().position(), at), 0.05f);
    EXPECT_FALSE(agent.SetDestination({std::nanf(""), 0, 0}));
    // A point just off the edge snaps onto the mesh.
    EXPECT_TRUE(agent.SetDestination({11, 0, 0}));
    // destination() returns the snapped point, not the requested one, so callers that compare it
    // with their own goal can see a difference.
    EXPECT_LT(agent.destination().x, 10.0f);
}

TEST_F(NavFixture, UnreachableDestinationLeadsToTheNearestReachablePoint) {
    AddGround({0, 0, 0}, {10, 10});
    AddGround({0, 0, 12}, {10, 10});  // an island beyond a 2 m gap
    NavMeshAgent& agent = AddAgent("Bot", {0, 0, -3});
    AddSurface();
    eng.Tick();
    // The goal lies on the mesh, just not on the connected part, so the request is accepted; being
    // unreachable is no reason for refusal.
    ASSERT_TRUE(agent.SetDestination({0, 0, 12}));
    // The remaining distance must be counted to the end of the partial path. Counted to the goal
    // across the gap it would stay at several metres and Arrived() would not turn true.
    EXPECT_LT(RunUntil([&] { return Arrived(agent); }, 600), 600);
    EXPECT_GT(agent.transform().position().z, 3.5f);
    // The first ground ends at z = 5 and the radius takes 0.5 m off it, so the agent should end
    // near 4.5. The island begins at 7.
    EXPECT_LT(agent.transform().position().z, 5.0f);
}

// ---- joining before the bake, enabling, rebake -------------------------------------------------

TEST_F(NavFixture, AgentsSetUpBeforeTheBakeJoinWhenTheMeshIsReady) {
    // Agents come first in the scene, so their Start runs before the surface's bake.
    struct Walker : engine::Component {
        glm::vec3 goal{0.0f};
        bool accepted = false;
        void Start() override { accepted = GetComponent<NavMeshAgent>()->SetDestination(goal); }
    };
    NavMeshAgent& a = AddAgent("A", {-6, 0, -3});
    Walker& wa = a.gameObject().AddComponent<Walker>();
    // Set after AddComponent and still in time, because Start runs in the first tick.
    wa.goal = {6, 0, -3};
    NavMeshAgent& b = AddAgent("B", {-6, 0, 3});
    AddGround({0, 0, 0}, {20, 20});
    AddSurface();
    b.SetDestination({6, 0, 3});  // before any frame
    EXPECT_FALSE(a.isOnNavMesh());
    eng.Tick();
    // The request was made before there was a mesh. It is accepted and kept until the bake instead
    // of being refused.
    EXPECT_TRUE(wa.accepted);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(b.isOnNavMesh());
    EXPECT_LT(RunUntil([&] { return Arrived(a) && Arrived(b); }, 600), 600);
    EXPECT_LT(Flat(a.transform().position(), {6, 0, -3}), 0.05f);
    EXPECT_LT(Flat(b.transform().position(), {6, 0, 3}), 0.05f);
}

TEST_F(NavFixture, DisablingAnAgentTakesItOutOfTheCrowdAndDropsItsPath) {
    BakeFlatArena();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    eng.Tick();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    for (int i = 0; i < 30; ++i) eng.Tick();
    EXPECT_EQ(world().crowdAgentCount(), 1u);
    agent.gameObject().SetActive(false);
    // The agent leaves the crowd inside SetActive, with no tick needed.
    EXPECT_EQ(world().crowdAgentCount(), 0u);
    const glm::vec3 at = agent.transform().position();
    for (int i = 0; i < 30; ++i) eng.Tick();
    EXPECT_EQ(agent.transform().position(), at);
    agent.gameObject().SetActive(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    // Enabling joins the mesh again where the agent stands, but the destination is gone; whoever
    // re-enables an agent has to set it again.
    EXPECT_FALSE(agent.hasPath());
    for (int i = 0; i < 30; ++i) eng.Tick();
    EXPECT_LT(Flat(agent.transform().position(), at), 0.05f);
    eng.Destroy(agent.gameObject());
    eng.Tick();
    EXPECT_EQ(world().registeredAgentCount(), 0u);
}

TEST_F(NavFixture, RebakingKeepsAgentsAndTheirDestinations) {
    AddGround({0, 0, 0}, {20, 20});
    engine::NavMeshSurface& surface = AddSurface();
    NavMeshAgent& agent = AddAgent("Bot", {-6, 0, 0});
    eng.Tick();
    ASSERT_TRUE(agent.SetDestination({6, 0, 0}));
    for (int i = 0; i < 30; ++i) eng.Tick();
    // Spans x 1.5 to 2.5 and z -3 to 3, across the straight way to the goal. After 30 frames the
    // agent has walked at most 1.75 m, so the obstacle is still ahead of it.
    AddObstacle({2, 0, 0}, {1, 2, 6});
    ASSERT_TRUE(surface.BuildNavMesh());
    // Checked right after the rebuild with no tick between, so the agent moves over to the new
    // mesh within BuildNavMesh.
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_TRUE(agent.hasPath());
    EXPECT_LT(RunUntil([&] { return Arrived(agent); }, 600), 600);
    world().ClearMesh();
    EXPECT_FALSE(agent.isOnNavMesh());
    // With the mesh cleared the request is accepted, as before a first bake. After a bake that
    // failed it is refused, see BakeWithNothingWalkableWarnsAndLeavesAgentsStanding.
    EXPECT_TRUE(agent.SetDestination({0, 0, 5}));  // waits for the next mesh
}

TEST_F(NavFixture, CrowdCapacityOverflowIsRefusedWithAWarning) {
    engine::Log::Capture cap;
    BakeFlatArena({40.0f, 40.0f});
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < engine::NavWorld::kMaxAgents + 2; ++i)
        agents.push_back(&AddAgent("Bot" + std::to_string(i), {-18.0f + (i % 12) * 3.0f, 0, -18.0f + (i / 12) * 3.0f}));
    // No tick has run since the agents were added: with a mesh present they join as they are
    // added, and the last two find no room.
    EXPECT_EQ(world().crowdAgentCount(), static_cast<std::size_t>(engine::NavWorld::kMaxAgents));
    EXPECT_TRUE(cap.Contains("the crowd is full", engine::LogLevel::Warning));
    EXPECT_FALSE(agents.back()->isOnNavMesh());
    // Frames must also run with agents that were refused a place in the crowd.
    for (int i = 0; i < 5; ++i) eng.Tick();
}

}  // namespace
