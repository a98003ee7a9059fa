// Enemy steering: the sight cone and its walls, chase and give-up, the patrol loop's waits and wrap,
// power-up placement over the patrol points, and the animation driver's parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "arena_fixture.h"
#include "engine/motion/Animator.h"
#include "game/arena/AIController.h"
#include "game/arena/AnimationController.h"
#include "game/arena/ArenaPatrolling.h"

namespace {

using arenatest::ArenaTest;
using game::AIController;
using game::ArenaPatrolling;

class EnemyAiTest : public ArenaTest {
protected:
    // An enemy at `at` facing +z on a baked floor, with an animator declaring the robot parameters.
    AIController& Enemy(engine::Scene& s, glm::vec3 at) {
        engine::GameObject& go = s.CreateGameObject("Enemy");
        go.tag = "RobotEnemy";
        go.SetLayer(arenatest::kEnemyRobotLayer);
        go.transform().SetLocalPosition(at);
        auto& agent = go.AddComponent<engine::NavMeshAgent>();
        agent.updateRotation = false;  // the sight tests need a fixed facing
        agent.stoppingDistance = 0.3f;
        auto& animator = go.AddComponent<engine::Animator>();
        for (const char* p : {"move", "shoot", "melee", "punch"}) animator.AddBool(p);
        auto& anim = go.AddComponent<game::AnimationController>();
        anim.animator = &animator;
        auto& ai = go.AddComponent<AIController>();
        ai.animator = &anim;
        ai.playerMask = engine::LayerBit(arenatest::kPlayerRobotLayer);
        ai.obstacleMask = engine::LayerBit(arenatest::kArenaObstacleLayer);
        return ai;
    }
    engine::GameObject& Point(engine::Scene& s, glm::vec3 at) {
        engine::GameObject& p = s.CreateGameObject("Waypoint");
        p.transform().SetLocalPosition(at);
        return p;
    }
    void Waypoints(AIController& ai, engine::Scene& s, glm::vec3 at, int count = 6) {
        for (int i = 0; i < count; ++i) ai.waypoints.emplace_back(&Point(s, at).transform());
    }
    AIController* ai_ = nullptr;
    engine::GameObject* player_ = nullptr;
};

// A player 14 units away: in sight within 45 degrees of the forward axis, unless a wall stands between.
TEST_F(EnemyAiTest, SightConeAndWalls) {
    struct Case {
        float degrees;
        bool wall;
        bool sees;
    };
    // 40 and 46 degrees bracket the 45-degree edge, -40 checks that the cone is symmetric, and 180
    // puts the player right behind. The wall case repeats 40 degrees, so the wall alone accounts
    // for the different result.
    const Case cases[] = {{40.0f, false, true},
                          {46.0f, false, false},
                          {40.0f, true, false},
                          {-40.0f, false, true},
                          {180.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees, wall " << c.wall);
        // The test framework has already run SetUp once, so each case first tears that down and
        // then builds a fresh state. Otherwise an enemy or a wall from the previous case could
        // affect the next.
        TearDown();
        SetUp();
        const float r = glm::radians(c.degrees);
        // Zero degrees is +z, the way the enemy faces, so sine gives x and cosine gives z. At 40
        // degrees the player stands at about (9.0, 0, 10.7).
        const glm::vec3 p(14.0f * std::sin(r), 0.0f, 14.0f * std::cos(r));
        Load([&](engine::Scene& s) {
            Director(s);
            Floor(s);
            ai_ = &Enemy(s, glm::vec3(0.0f));
            Waypoints(*ai_, s, glm::vec3(0.0f));
            player_ = &PlayerRobot(s, p);
            // Placed halfway between the enemy at the origin and the player, raised by one unit;
            // at 40 degrees that is about (4.5, 1, 5.4).
            if (c.wall) Wall(s, p * 0.5f + glm::vec3(0, 1, 0), {6.0f, 3.0f, 1.0f});
        });
        ai_->m_IsPatrol = true;  // patrolling: a sighting switches it to chasing
        Frames(2);
        EXPECT_EQ(!ai_->m_IsPatrol, c.sees);
        EXPECT_EQ(ai_->m_playerInRange, c.sees);
        if (c.sees) {
            // A sighting also has to record where the player stood, since giving up is judged from
            // that position.
            EXPECT_LT(glm::distance(ai_->m_PlayerPosition, p), 1e-3f);
        }
    }
}

// Once seen, the player is tracked while within sight distance; the chaser stands by it after its
// wait, and gives up only when the player is 6 or more units from where it was last seen.
TEST_F(EnemyAiTest, AChaserWaitsWhileThePlayerStaysCloseAndGivesUpWhenItGetsAway) {
    Load([&](engine::Scene& s) {
        Director(s);
        Floor(s, 30.0f);
        ai_ = &Enemy(s, glm::vec3(0.0f));
        // The patrol points lie at negative z and the player at positive z, so the later check
        // that z exceeds 0.5 can pass only if the enemy chases.
        Waypoints(*ai_, s, {6.0f, 0.0f, -6.0f});
        player_ = &PlayerRobot(s, {0.0f, 0.0f, 8.0f});  // ahead, in sight
    });
    Seconds(0.5);
    EXPECT_FALSE(ai_->m_IsPatrol);
    auto* agent = ai_->GetComponent<engine::NavMeshAgent>();
    EXPECT_GT(agent->transform().position().z, 0.5f) << "runs toward the player";
    // The player steps 3 units behind the enemy: still tracked, so the enemy comes up to it and
    // stands there after its wait has run out.
    player_->transform().SetPosition(agent->transform().position() + glm::vec3(0.0f, 0.0f, -3.0f));
    engine::Physics::World(*scene_).SyncTransforms();  // queries see the move at once
    // Long enough to cover the 3 units back to the player and then use up the wait, which takes
    // about 4 seconds. With m_WaitTime at or below zero, it is the player's closeness that holds
    // the enemy there.
    Seconds(6.0);
    EXPECT_FALSE(ai_->m_IsPatrol) << "the player within 6 units keeps it there";
    EXPECT_LE(ai_->m_WaitTime, 0.0f);
    EXPECT_LT(glm::distance(agent->transform().position(), player_->transform().position()), 1.0f);
    // Out of sight 20 units away: it gives up at once and walks back to its patrol.
    player_->transform().SetPosition(agent->transform().position() + glm::vec3(0.0f, 0.0f, -20.0f));
    engine::Physics::World(*scene_).SyncTransforms();
    // At 20 units the player is well past the limit of 6, and the wait is already spent, so
    // nothing delays the switch.
    Frames(2);
    EXPECT_TRUE(ai_->m_IsPatrol);
    EXPECT_FLOAT_EQ(agent->speed, ai_->speedWalk);
    // Patrolling counts down the same m_WaitTime, so it must be refilled here; left at zero, the
    // enemy would not pause at the next point it reaches.
    EXPECT_FLOAT_EQ(ai_->m_WaitTime, ai_->startWaitTime);
}

TEST_F(EnemyAiTest, PatrolStandsAtEachPointThenWalksOnAndWraps) {
    Load([&](engine::Scene& s) {
        Director(s);
        Floor(s);
        ai_ = &Enemy(s, glm::vec3(0.0f));
        Waypoints(*ai_, s, glm::vec3(0.0f));  // every point where it stands: it is always arrived
    });
    ai_->m_IsPatrol = true;
    ai_->m_WaitTime = ai_->startWaitTime;
    // This step and the 0.2 seconds below straddle the wait: at 3.9 seconds the enemy still stands
    // at index 0, and at 4.1 it has moved on to index 1.
    Seconds(3.9);
    EXPECT_EQ(ai_->m_CurrentWaypointIndex, 0) << "still waiting at the first point";
    EXPECT_FLOAT_EQ(ai_->GetComponent<engine::NavMeshAgent>()->speed, 0.0f) << "stands while it waits";
    Seconds(0.2);
    EXPECT_EQ(ai_->m_CurrentWaypointIndex, 1);
    // Index 5 is the last of the six points. With no wait left and the enemy already standing
    // there, one frame is enough to step from 5 to 0.
    ai_->m_CurrentWaypointIndex = 5;
    ai_->m_WaitTime = 0.0f;
    Frames(1);
    EXPECT_EQ(ai_->m_CurrentWaypointIndex, 0) << "after the last entry it returns to index 0";
}

TEST_F(EnemyAiTest, APatrollerWalksToItsNextPointOnTheMesh) {
    Load([&](engine::Scene& s) {
        Director(s);
        Floor(s);
        ai_ = &Enemy(s, glm::vec3(0.0f));
        // The first point is where the enemy stands and the other five share (-8, 0, -8), about
        // 11.3 units away. Whichever of those five is current, the target is the same, so the
        // exact index at the end does not matter.
        Waypoints(*ai_, s, glm::vec3(0.0f), 1);
        for (int i = 0; i < 5; ++i) ai_->waypoints.emplace_back(&Point(s, {-8.0f, 0.0f, -8.0f}).transform());
    });
    ai_->m_IsPatrol = true;
    // With the wait spent, the enemy leaves the first point at once and has the full 4 seconds for
    // walking.
    ai_->m_WaitTime = 0.0f;
    Seconds(4.0);
    const glm::vec3 at = ai_->transform().position();
    // Multiplying by (1, 0, 1) drops the height, so just the distance along the floor counts. The
    // tolerance of 0.6 leaves room for the agent's stopping distance of 0.3.
    EXPECT_LT(glm::distance(at * glm::vec3(1, 0, 1), glm::vec3(-8.0f, 0.0f, -8.0f)), 0.6f);
}

TEST_F(EnemyAiTest, NoSteeringBeforeTheArenaOrOnceDestroyed) {
    Load([&](engine::Scene& s) {
        // The false argument starts the scene before the arena phase; the test sets isArena itself
        // further down. The player stands 8 units straight ahead, so it would be seen at once if
        // steering ran.
        Director(s, false);
        Floor(s);
        ai_ = &Enemy(s, glm::vec3(0.0f));
        Waypoints(*ai_, s, glm::vec3(0.0f));
        player_ = &PlayerRobot(s, {0.0f, 0.0f, 8.0f});
    });
    ai_->m_IsPatrol = true;
    Seconds(0.5);
    EXPECT_TRUE(ai_->m_IsPatrol) << "no sight test before the arena begins";
    game::GameManager::instance->isArena = true;
    // Set before another frame runs, so there is no frame with the arena on and the enemy alive.
    // From here isDead alone keeps it from chasing.
    ai_->isDead = true;
    Seconds(0.5);
    EXPECT_TRUE(ai_->m_IsPatrol) << "a destroyed enemy steers no more";
    EXPECT_LT(glm::length(ai_->transform().position()), 0.1f);
}

TEST_F(EnemyAiTest, FirstFrameDrawsFivePatrolPointsFromTheArena) {
    ArenaPatrolling* patrol = nullptr;
    engine::GameObject* first = nullptr;
    Load([&](engine::Scene& s) {
        Director(s);
        Floor(s);
        patrol = &s.CreateGameObject("Patrol").AddComponent<ArenaPatrolling>();
        // Three arena points have to fill five slots, so the draw must allow the same point more
        // than once.
        for (int i = 0; i < 3; ++i) patrol->patrolPoints.emplace_back(&Point(s, {i * 3.0f, 0.0f, 5.0f}));
        ai_ = &Enemy(s, glm::vec3(0.0f));
        first = &Point(s, {-5.0f, 0.0f, 0.0f});
        ai_->waypoints.emplace_back(&first->transform());  // a designer list shorter than six
    });
    // ASSERT, not EXPECT: the loop below indexes up to 5 and must not run on a shorter list.
    ASSERT_EQ(ai_->waypoints.size(), 6u);
    EXPECT_EQ(ai_->waypoints[0].get(), &first->transform()) << "the first point is the designer's";
    for (std::size_t i = 1; i < 6; ++i) {
        ASSERT_TRUE(ai_->waypoints[i]);
        bool fromArena = false;
        // Waypoints hold transforms while patrolPoints hold objects, so the match compares the
        // address of each object's transform.
        for (const auto& p : patrol->patrolPoints) fromArena |= &p->transform() == ai_->waypoints[i].get();
        EXPECT_TRUE(fromArena) << i;
    }
}

class PatrollingTest : public ArenaTest {
protected:
    void Place(int points, int shield, int damage, int firerate, std::vector<int> used = {}) {
        for (const char* n : {"PU/Shield", "PU/Damage", "PU/FireRate"})
            eng_->templates().Register(
                n, [n](engine::Scene& s) -> engine::GameObject& { return s.CreateGameObject(n); });
        Load([&](engine::Scene& s) {
            patrol_ = &s.CreateGameObject("Patrol").AddComponent<ArenaPatrolling>();
            for (int i = 0; i < points; ++i) {
                engine::GameObject& p = s.CreateGameObject("Point");
                p.transform().SetLocalPosition({i * 2.0f, 0.0f, 0.0f});
                patrol_->patrolPoints.emplace_back(&p);
            }
            patrol_->pu_shield = "PU/Shield";
            patrol_->pu_damage = "PU/Damage";
            patrol_->pu_firerate = "PU/FireRate";
            patrol_->spawnShield = shield;
            patrol_->spawnDamage = damage;
            patrol_->spawnFirerate = firerate;
            patrol_->usedTransforms = used;
        });
    }
    ArenaPatrolling* patrol_ = nullptr;
};

TEST_F(PatrollingTest, EveryPatrolPointGetsOnePowerUpOneUnitUp) {
    // 2 + 2 + 1 power-ups match the five points exactly, so each point must be used and none
    // twice.
    Place(5, 2, 2, 1);
    ASSERT_EQ(patrol_->placed().size(), 5u);
    std::vector<float> xs;
    int shields = 0;
    for (const auto& r : patrol_->placed()) {
        const glm::vec3 p = r->transform().position();
        EXPECT_FLOAT_EQ(p.y, 1.0f);
        xs.push_back(p.x);
        shields += r->name == "PU/Shield";
    }
    // Points are not taken in a fixed order, so the positions are sorted before comparing. Getting
    // 0, 2, 4, 6 and 8 proves that no two power-ups share a point.
    std::sort(xs.begin(), xs.end());
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(xs[static_cast<std::size_t>(i)], i * 2.0f);
    EXPECT_EQ(shields, 2);
    EXPECT_EQ(patrol_->usedTransforms.size(), 5u);
}

// More power-ups than free points: placing stops once the points are taken instead of drawing forever.
TEST_F(PatrollingTest, MorePowerUpsThanFreePointsStopsWhenThePointsRunOut) {
    // Starts before Place, since the warning is logged while the scene loads.
    engine::Log::Capture log;
    // Four points with index 1 already taken leave three for six power-ups, so three are placed
    // and the rest are dropped with a warning.
    Place(4, 2, 2, 2, {1});
    EXPECT_EQ(patrol_->placed().size(), 3u) << "three free points";
    EXPECT_TRUE(log.Contains("no free patrol point left", engine::LogLevel::Warning));
    EXPECT_EQ(patrol_->placed().front()->name, "PU/Shield") << "shields are placed first";
}

TEST_F(PatrollingTest, NoPatrolPointsGiveNoPointAndNoPowerUp) {
    // One shield is requested but there is nowhere to put it; the lookup has to return null
    // instead of indexing an empty list.
    Place(0, 1, 0, 0);
    EXPECT_EQ(patrol_->GetPatrolPoint(), nullptr);
    EXPECT_TRUE(patrol_->placed().empty());
}

TEST_F(ArenaTest, AnimationControllerSetsTheRobotParameters) {
    engine::Animator* animator = nullptr;
    game::AnimationController* anim = nullptr;
    Load([&](engine::Scene& s) {
        engine::GameObject& go = s.CreateGameObject("Robot");
        animator = &go.AddComponent<engine::Animator>();
        for (const char* p : {"move", "shoot", "melee", "punch"}) animator->AddBool(p);
        engine::AnimationClip idle;
        animator->AddState("Idle", idle);
        // ShootAnim and PunchAnim are checked by the state the animator ends up in, so those
        // states must exist here. The enemies built by EnemyAiTest declare just the bools.
        for (const char* st : {"Shoot", "Melee", "Punch"}) animator->AddState(st, engine::AnimationClip{});
        anim = &go.AddComponent<game::AnimationController>();
        anim->animator = animator;
    });
    anim->Move();
    EXPECT_TRUE(animator->GetBool("move"));
    anim->MoveStop();
    EXPECT_FALSE(animator->GetBool("move"));
    anim->ShootAnim();
    EXPECT_TRUE(animator->IsInState("Shoot"));
    EXPECT_TRUE(animator->GetBool("shoot"));
    anim->PunchAnim();
    EXPECT_TRUE(animator->IsInState("Punch"));
    // Melee and punch are switched on by hand so that AttackAnimStop has both to clear, whatever
    // the earlier calls left behind.
    animator->SetBool("melee", true);
    animator->SetBool("punch", true);
    anim->AttackAnimStop();
    EXPECT_FALSE(animator->GetBool("shoot"));
    EXPECT_FALSE(animator->GetBool("melee"));
    EXPECT_FALSE(animator->GetBool("punch"));
    anim->animator = nullptr;
    anim->Move();  // without a state machine every call does nothing
}

// The controller remembers where each parameter sits in the animator it drives: after each step of
// a table (another animator with the parameters in another order, one without "punch" that gains it
// later, an animator destroyed and another made in its place, none), every parameter reads what the
// same calls made by name give on a twin animator, and a missing name still warns once.
TEST_F(ArenaTest, AnimationControllerSetsWhatTheNamesSet) {
    engine::Scene* scene = nullptr;
    game::AnimationController* anim = nullptr;
    Load([&](engine::Scene& s) {
        scene = &s;
        anim = &s.CreateGameObject("Robot").AddComponent<game::AnimationController>();
    });
    // The driven animator and its twin, driven by name.
    struct Pair {
        engine::Animator* driven = nullptr;
        engine::Animator* twin = nullptr;
    };
    auto make = [&](std::vector<const char*> names) {
        Pair p;
        for (engine::Animator** a : {&p.driven, &p.twin}) {
            *a = &scene->CreateGameObject("Rig").AddComponent<engine::Animator>();
            for (const char* n : names) (*a)->AddBool(n);
            for (const char* st : {"Idle", "Shoot", "Melee", "Punch"}) (*a)->AddState(st, engine::AnimationClip{});
        }
        return p;
    };
    Pair now = make({"move", "shoot", "melee", "punch"});
    anim->animator = now.driven;
    const char* kNames[] = {"move", "shoot", "melee", "punch"};
    auto byName = [&](const char* name, bool v) {
        if (now.twin) now.twin->SetBool(name, v);
    };
    // Each call and its by-name twin.
    struct Call {
        void (game::AnimationController::*call)();
        std::vector<std::pair<const char*, bool>> sets;
    };
    const Call calls[] = {
        {&game::AnimationController::Move, {{"move", true}}},
        {&game::AnimationController::ShootAnim, {{"shoot", true}}},
        {&game::AnimationController::MoveStop, {{"move", false}}},
        {&game::AnimationController::AttackAnimStop, {{"melee", false}, {"punch", false}, {"shoot", false}}},
        {&game::AnimationController::Move, {{"move", true}}},
    };
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    engine::Log::Capture log;
    const Step steps[] = {
        {"as built", [] {}},
        {"another order", [&] {
             now = make({"punch", "melee", "move", "shoot"});
             anim->animator = now.driven;
         }},
        {"no punch", [&] {
             now = make({"shoot", "move", "melee"});
             anim->animator = now.driven;
         }},
        {"punch arrives", [&] {
             now.driven->AddBool("punch", true);
             now.twin->AddBool("punch", true);
         }},
        {"destroyed, another in its place", [&] {
             eng_->Destroy(now.driven->gameObject());
             eng_->Destroy(now.twin->gameObject());
             Frames(1);
             now = make({"melee", "punch", "shoot", "move"});
             anim->animator = now.driven;
         }},
        {"none", [&] {
             anim->animator = nullptr;
             now.twin = nullptr;
         }},
        {"back", [&] {
             now = make({"move", "shoot", "melee", "punch"});
             anim->animator = now.driven;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        for (const Call& c : calls) {
            (anim->*c.call)();
            for (const auto& [name, v] : c.sets) byName(name, v);
            if (!now.twin) continue;
            for (const char* n : kNames) {
                ASSERT_EQ(now.driven->HasParameter(n), now.twin->HasParameter(n)) << n;
                if (now.twin->HasParameter(n)) {
                    EXPECT_EQ(now.driven->GetBool(n), now.twin->GetBool(n)) << n;
                }
            }
        }
    }
    EXPECT_TRUE(log.Contains("no parameter \"punch\"", engine::LogLevel::Warning));
}

}  // namespace
