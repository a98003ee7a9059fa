// Combat content: every enemy template and every hologram design's player robot comes armed with
// the rig the fight needs (side, body, limbs in lists, aim point, bar, animation states, hit boxes,
// guns), and an unknown projectile template is reported once rather than on every shot.
#include <gtest/gtest.h>

#include <algorithm>

#include "arena_fixture.h"
#include "engine/motion/Animator.h"
#include "engine/nav/Nav.h"
#include "engine/render/ParticleSystem.h"
#include "game/arena/AIController.h"
#include "game/arena/AnimationController.h"
#include "game/arena/Bullet.h"
#include "game/arena/FakePlayer.h"
#include "game/arena/Melee.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/PowerUpHandler.h"
#include "game/arena/Robot.h"
#include "game/arena/RobotParts.h"
#include "game/buildphase/HologramParts.h"
#include "game/content/HologramRobots.h"
#include "game/content/models/CombatModels.h"

namespace {

using game::Robot;
using game::RobotParts;

class CombatContentTest : public arenatest::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        game::content::RegisterCombatTemplates(*eng_);
        game::content::RegisterHologramTemplates(*eng_);
    }
    void TearDown() override {
        // This hook is a global that outlives the engine, so it is emptied to keep it from
        // reaching the next test.
        game::content::decoratePlayerRobot = nullptr;
        ArenaTest::TearDown();
    }

    // The rig every combatant shares.
    void ExpectRig(engine::GameObject& go, bool player) {
        SCOPED_TRACE(go.name);
        auto* r = go.GetComponent<Robot>();
        auto* parts = go.GetComponent<RobotParts>();
        ASSERT_TRUE(r && parts);
        EXPECT_EQ(go.tag, player ? "Robot" : "RobotEnemy");
        EXPECT_EQ(go.layer(), player ? arenatest::kPlayerRobotLayer : arenatest::kEnemyRobotLayer);
        EXPECT_EQ(r->layerMask,
                  engine::LayerBit(player ? arenatest::kEnemyRobotLayer : arenatest::kPlayerRobotLayer));
        EXPECT_EQ(r->isPlayer, player);
        EXPECT_EQ(r->robotParts.get(), parts);
        EXPECT_GT(parts->leftArm.size() + parts->rightArm.size(), 0u);
        EXPECT_GT(parts->leftLeg.size() + parts->rightLeg.size(), 0u);
        EXPECT_GT(parts->body.size(), 0u);
        EXPECT_EQ(parts->allParts.size(), parts->leftArm.size() + parts->rightArm.size() +
                                              parts->leftLeg.size() + parts->rightLeg.size() +
                                              parts->body.size() + parts->head.size());
        ASSERT_TRUE(r->attackPositionObject);
        EXPECT_EQ(r->attackPositionObject->name, "AimPoint");
        EXPECT_TRUE(r->hpCanvas && r->fillHp && r->hpText);
        EXPECT_TRUE(r->destroyVFX);
        EXPECT_TRUE(r->animator && r->agent);
        EXPECT_TRUE(go.GetComponent<game::PowerUpHandler>());
        auto* body = go.GetComponent<engine::BoxCollider>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->isTrigger()) << "searches ignore triggers; the body must be solid";
        EXPECT_GE(body->size().y, 1.5f);
        std::vector<game::Melee*> boxes;
        go.GetComponentsInChildren(boxes, true);
        EXPECT_FALSE(boxes.empty());
        for (game::Melee* m : boxes) {
            EXPECT_EQ(m->isPlayer, player);
            EXPECT_EQ(m->robot.get(), r);
        }
        // Every state the animation driver plays exists.
        auto* animator = go.GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        engine::Log::Capture log;
        for (const char* state : {"Idle", "Walk", "Shoot", "Melee", "Punch"}) animator->Play(state);
        for (const char* p : {"move", "shoot", "melee", "punch"}) EXPECT_TRUE(animator->HasParameter(p)) << p;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
        if (game::IsRanged(r->selectedWeapon)) {
            ASSERT_TRUE(r->bulletSpawn);
            EXPECT_TRUE(eng_->templates().Has(r->bullet));
            engine::Transform* gun =
                go.transform().Find("Gun/" + std::string(game::ToString(r->selectedWeapon)));
            ASSERT_NE(gun, nullptr);
            EXPECT_TRUE(gun->gameObject().activeSelf());
        }
    }
};

TEST_F(CombatContentTest, EveryEnemyTemplateIsAnArmedCombatantAndOneIsADog) {
    const auto& names = game::content::EnemyTemplateNames();
    ASSERT_GE(names.size(), 4u);
    std::vector<engine::GameObject*> enemies;
    Load([&](engine::Scene& s) {
        for (const std::string& n : names) enemies.push_back(s.engine().templates().Instantiate(n));
    });
    int dogs = 0;
    for (engine::GameObject* e : enemies) {
        ASSERT_NE(e, nullptr);
        ExpectRig(*e, false);
        EXPECT_TRUE(e->GetComponent<game::AIController>());
        auto* fake = e->GetComponent<game::FakePlayer>();
        ASSERT_NE(fake, nullptr);
        EXPECT_TRUE(fake->nameText && fake->flagImage);
        EXPECT_FALSE(fake->fakePlayerFlags.empty());
        if (e->GetComponent<Robot>()->selectedWeapon == game::Weapons::dog) {
            ++dogs;
            EXPECT_EQ(e->GetComponent<Robot>()->RobotType, game::RobotTypes::dog);
        }
    }
    EXPECT_GE(dogs, 1);
}

TEST_F(CombatContentTest, EveryHologramDesignsPlayerRobotIsArmedWithTheSameRig) {
    std::vector<engine::GameObject*> robots;
    Load([&](engine::Scene& s) {
        float x = 0.0f;
        for (const std::string& n : game::content::HologramTemplateNames()) {
            // The designs stand 5 units apart along x so that they do not share one spot.
            engine::GameObject* root = s.engine().templates().Instantiate(n, {x, 0.0f, 0.0f});
            // Inside the lambda a failed ASSERT ends only the loading step; the test goes on with
            // the robots collected so far.
            ASSERT_NE(root, nullptr) << n;
            engine::Transform* robot = root->transform().Find("playerRobot");
            ASSERT_NE(robot, nullptr) << n;
            robots.push_back(&robot->gameObject());
            x += 5.0f;
        }
    });
    // Without this an empty list of designs would skip the loop and pass unnoticed.
    ASSERT_FALSE(robots.empty());
    for (engine::GameObject* r : robots) {
        ExpectRig(*r, true);
        EXPECT_TRUE(r->GetComponent<game::PlayerTouchMovement>());
        const auto* lists = r->GetComponent<game::content::RobotPieceLists>();
        ASSERT_NE(lists, nullptr);
        // The combat parts must take over all pieces the design lists, and the very same gun
        // holder object.
        EXPECT_EQ(r->GetComponent<RobotParts>()->allParts.size(), lists->allParts.size());
        EXPECT_EQ(r->GetComponent<RobotParts>()->gunHolder, lists->gunHolder);
    }
}

TEST_F(CombatContentTest, UnknownProjectileTemplateIsReportedOnceAndItsShotsSkipped) {
    Load([](engine::Scene&) {});
    engine::Log::Capture log;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(game::BulletPool::Take(*eng_, "Bullet/Nothing", glm::vec3(0.0f), glm::quat(1, 0, 0, 0)),
                  nullptr);
    // All five calls return null, but only one of them may log the error.
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Bullet/Nothing"));
}

// The player's fist as the game builds it: a swing strikes each enemy it sweeps through once, the
// second as well as the first, and an enemy the fist slips out of and back into within the same
// swing takes no second blow; the next swing may strike it again.
TEST_F(CombatContentTest, ASwingStrikesEachEnemyItSweepsThroughOnce) {
    Robot* player = nullptr;
    Robot* enemies[2] = {nullptr, nullptr};
    Load([&](engine::Scene& s) {
        engine::GameObject* holo = s.engine().templates().Instantiate("Hologram/Brawler");
        ASSERT_NE(holo, nullptr);
        engine::Transform* robot = holo->transform().Find("playerRobot");
        ASSERT_NE(robot, nullptr);
        robot->SetParent(nullptr, true);
        robot->gameObject().SetActive(true);
        player = robot->gameObject().GetComponent<Robot>();
        for (int i = 0; i < 2; ++i) {
            engine::GameObject* e =
                s.engine().templates().Instantiate("Enemy/Gunner", {20.0f + 10.0f * i, 0.0f, 0.0f});
            ASSERT_NE(e, nullptr);
            enemies[i] = e->GetComponent<Robot>();
        }
    });
    ASSERT_TRUE(player && enemies[0] && enemies[1]);
    // Nobody moves or fights by itself: only the swing under test deals blows.
    player->SetEnabled(false);
    player->currentDamage = 10.0f;
    player->bonusDamage = 0.0f;
    for (Robot* e : enemies) {
        e->SetEnabled(false);
        if (auto* ai = e->GetComponent<game::AIController>()) ai->SetEnabled(false);
        if (auto* agent = e->GetComponent<engine::NavMeshAgent>()) agent->SetEnabled(false);
        e->MaxHealth(1000), e->CurrentHealth(1000);
    }
    engine::Transform* fist = player->transform().Find("HitBox ArmR");
    ASSERT_NE(fist, nullptr);
    auto* animator = player->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    auto* body = enemies[0]->GetComponent<engine::BoxCollider>();
    ASSERT_NE(body, nullptr);
    ASSERT_GT(fist->position().y, 0.3f);
    ASSERT_LT(fist->position().y, body->size().y - 0.3f) << "the fist reaches an enemy's body";
    const glm::vec3 away[2] = {{20.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 0.0f}};
    // Stands enemy i with the side of its body a quarter unit beside the fist: inside the reach of
    // the open hit box, out of the reach of the closed one (or far away).
    auto into = [&](int i, bool atFist) {
        glm::vec3 at = away[i];
        if (atFist) at = {fist->position().x + body->size().x * 0.5f + 0.25f, 0.0f, fist->position().z};
        enemies[i]->transform().SetPosition(at);
    };
    auto taken = [&](int i) { return 1000 - enemies[i]->CurrentHealth(); };

    into(0, true);
    animator->Play("Punch");
    Frames(7);  // the fist opens a little after the swing starts
    EXPECT_EQ(taken(0), 10) << "the first enemy is struck";
    into(0, false), into(1, true);
    Frames(3);
    EXPECT_EQ(taken(1), 10) << "the sweep goes on into the second enemy";
    into(1, false), into(0, true);
    Frames(3);
    EXPECT_EQ(taken(0), 10) << "no second blow on the first enemy within the same swing";
    into(0, false);
    Seconds(0.6);  // the swing ends
    into(0, true), into(1, true);
    animator->Play("Punch");
    Frames(7);
    EXPECT_EQ(taken(0), 20) << "the next swing strikes again";
    EXPECT_EQ(taken(1), 20);
}

// The player's robot as the hologram built it: however many of its pieces the player lit, a heal
// after heavy damage brings back exactly the pieces that were lit and the weapon the robot started
// with; an armless robot grows no arms and gets no gun back.
TEST_F(CombatContentTest, AHealRestoresOnlyThePiecesTheHologramLit) {
    enum Lit { kLegsAndBody, kAFewArmPieces, kAll };
    for (Lit lit : {kLegsAndBody, kAFewArmPieces, kAll}) {
        SCOPED_TRACE(lit == kLegsAndBody     ? "legs and body lit"
                     : lit == kAFewArmPieces ? "a few arm pieces"
                                             : "all");
        Robot* robot = nullptr;
        game::HologramParts* holo = nullptr;
        Load([&](engine::Scene& s) {
            engine::GameObject* root = s.engine().templates().Instantiate("Hologram/Brawler");
            ASSERT_NE(root, nullptr);
            holo = root->GetComponent<game::HologramParts>();
            engine::Transform* r = root->transform().Find("playerRobot");
            ASSERT_NE(r, nullptr);
            robot = r->gameObject().GetComponent<Robot>();
        });
        ASSERT_TRUE(robot && holo);
        RobotParts* parts = robot->robotParts.get();
        ASSERT_NE(parts, nullptr);
        const int pieces = static_cast<int>(holo->holoParts.size());
        const int legsAndBody =
            static_cast<int>(parts->leftLeg.size() + parts->rightLeg.size() + parts->body.size());
        const int delivered = lit == kLegsAndBody     ? legsAndBody
                              : lit == kAFewArmPieces ? legsAndBody + 2
                                                      : pieces;
        ASSERT_LT(legsAndBody + 2, pieces);
        // Deliveries light the pieces (one part per piece), then the robot is released into play.
        holo->totalNeededParts = pieces;
        holo->SetSize();
        holo->TurnOnParts(delivered);
        Seconds(1.1);
        holo->ReleaseRobot();
        robot->gameObject().SetActive(true);
        Frames(2);
        std::vector<bool> shown;
        for (const auto& p : parts->allParts) shown.push_back(p->activeSelf());
        ASSERT_EQ(std::count(shown.begin(), shown.end(), true), delivered);
        const game::Weapons weapon = robot->selectedWeapon;
        EXPECT_EQ(weapon == game::Weapons::kick, lit == kLegsAndBody) << "armless robots kick";

        robot->SetEnabled(false);  // no fighting of its own: only the damage and the heal below
        robot->MaxHealth(100000), robot->CurrentHealth(100000);
        robot->howMuchcanDestroy = 10;
        for (int i = 0; i < 40; ++i) robot->Damage(10);
        ASSERT_EQ(parts->destroyed, parts->canDestroy);
        ASSERT_GT(parts->destroyedBody, 0);
        EXPECT_EQ(robot->selectedWeapon, game::Weapons::kick);
        robot->Heal(1.0e6f);

        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(parts->allParts[i]->activeSelf(), shown[i]) << parts->allParts[i]->name;
        EXPECT_EQ(robot->selectedWeapon, weapon) << "the robot fights on as it was built";
    }
}

}  // namespace
