// Combat content: every enemy template and every hologram design's player robot comes armed with
// the rig the fight needs (side, body, limbs in lists, aim point, bar, animation states, hit boxes,
// guns), and an unknown projectile template is reported once rather than on every shot.
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "engine/motion/Animator.h"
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
#include "game/content/HologramRobots.h"
#include "game/content/models/CombatModels.h"

namespace {

using game::Robot;
using game::RobotParts;

// Instantiates the shipped templates by name and checks that each robot is wired for combat. The
// enemy and player tests collect robots while a scene loads and pass each to ExpectRig, whose flag
// picks the expected side; what only one side has is checked in the tests themselves. The last two
// tests leave the rig aside: one asks the bullet pool for an unknown template, the other plays a
// punch and watches its hit box. The engine must exist before templates are registered, so the
// base SetUp runs first.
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
        // A failed ASSERT leaves only this helper, not the calling test, so the remaining robots
        // are still checked.
        ASSERT_TRUE(r && parts);
        EXPECT_EQ(go.tag, player ? "Robot" : "RobotEnemy");
        EXPECT_EQ(go.layer(), player ? arenatest::kPlayerRobotLayer : arenatest::kEnemyRobotLayer);
        // The mask holds the opponents' layer: a player's robot searches the enemy layer and an
        // enemy the player's.
        EXPECT_EQ(r->layerMask,
                  engine::LayerBit(player ? arenatest::kEnemyRobotLayer : arenatest::kPlayerRobotLayer));
        EXPECT_EQ(r->isPlayer, player);
        EXPECT_EQ(r->robotParts.get(), parts);
        // Left and right are added together, so a design with limbs on one side only still passes.
        EXPECT_GT(parts->leftArm.size() + parts->rightArm.size(), 0u);
        EXPECT_GT(parts->leftLeg.size() + parts->rightLeg.size(), 0u);
        EXPECT_GT(parts->body.size(), 0u);
        // Comparing sizes catches a piece that was put in a limb list but not in the full list, or
        // the other way round. The head may be empty; arms, legs and body may not.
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
        EXPECT_FALSE(body->isTrigger) << "searches ignore triggers; the body must be solid";
        EXPECT_GE(body->size.y, 1.5f);
        std::vector<game::Melee*> boxes;
        // The flag includes inactive objects, so a hit box that is switched off at rest is checked
        // too.
        go.GetComponentsInChildren(boxes, true);
        EXPECT_FALSE(boxes.empty());
        for (game::Melee* m : boxes) {
            EXPECT_EQ(m->isPlayer, player);
            EXPECT_EQ(m->robot.get(), r);
        }
        // Every state the animation driver plays exists.
        auto* animator = go.GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        // The capture opens just before the states are played, so that warnings from building the
        // robot do not count.
        engine::Log::Capture log;
        for (const char* state : {"Idle", "Walk", "Shoot", "Melee", "Punch"}) animator->Play(state);
        for (const char* p : {"move", "shoot", "melee", "punch"}) EXPECT_TRUE(animator->HasParameter(p)) << p;
        EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u);
        if (game::IsRanged(r->selectedWeapon)) {
            ASSERT_TRUE(r->bulletSpawn);
            EXPECT_TRUE(eng_->templates().Has(r->bullet));
            // The gun is found by a path built from the weapon's name, so the model's child under
            // Gun must be named exactly as ToString spells it.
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

// A strike's hit box opens with its swing and lands at most one blow per swing: once it has hit it
// closes until the next swing opens it again.
TEST_F(CombatContentTest, AStrikeLandsAtMostOneBlowPerSwing) {
    engine::GameObject* brute = nullptr;
    Load([&](engine::Scene& s) { brute = s.engine().templates().Instantiate("Enemy/Brute"); });
    ASSERT_NE(brute, nullptr);
    engine::Transform* fistT = brute->transform().Find("HitBox ArmR");
    ASSERT_NE(fistT, nullptr);
    auto* fist = fistT->gameObject().GetComponent<engine::SphereCollider>();
    auto* melee = fistT->gameObject().GetComponent<game::Melee>();
    auto* animator = brute->GetComponent<engine::Animator>();
    ASSERT_TRUE(fist && melee && animator);
    // The hit box opens by growing its radius, so the resting radius is kept as the measure of
    // closed.
    const float closed = fist->radius;
    for (int swing = 0; swing < 2; ++swing) {
        SCOPED_TRACE(swing);
        animator->Play("Punch");
        Seconds(0.15);
        EXPECT_GT(fist->radius, closed) << "open while the fist swings";
        // This matters most in the second pass: the first left the flag true, so it is false here
        // only if the new swing cleared it.
        EXPECT_FALSE(melee->hit) << "a new swing may strike again";
        // Setting the flag by hand stands for a landed blow, so no target is needed in the scene.
        melee->hit = true;  // the fist struck the target
        Frames(2);
        EXPECT_EQ(fist->radius, closed) << "closed for the rest of this swing";
        // About three quarters of a second lies between the two starts, which keeps the second
        // punch apart from the first.
        Seconds(0.6);
    }
}

}  // namespace
