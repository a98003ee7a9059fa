// A whole fight with the shipped templates on a baked floor: the player's robot of a hologram design
// against a gunner, a flamer, a brute and a dog. Shots fly, hits land, limbs break and heal back,
// power-ups are taken — and the steady frames of it allocate nothing.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "arena_fixture.h"
#include "game/arena/Bullet.h"
#include "game/arena/PowerUpHandler.h"
#include "game/arena/Robot.h"
#include "game/arena/RobotParts.h"
#include "game/content/HologramRobots.h"
#include "game/content/models/CombatModels.h"

namespace {

using game::Robot;

// Runs real fights between the shipped templates and reads the outcome from health, broken parts
// and the bullet pool. BuildFight loads the scene, takes the player's robot out of its hologram,
// places four enemies around it and parks the power-ups away from them. From there tests either
// let simulated time pass or call Damage and Heal directly. Very high health keeps everyone
// standing, so hits and breaks can go on for the whole test.
class FightTest : public arenatest::ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        game::content::RegisterCombatTemplates(*eng_);
        game::content::RegisterHologramTemplates(*eng_);
    }
    void TearDown() override {
        // These events are static and the hook below is global, so they are emptied here to keep
        // one test's handlers from being called in the next.
        Robot::RobotDied.Clear();
        Robot::OnLowHp.Clear();
        game::content::decoratePlayerRobot = nullptr;
        ArenaTest::TearDown();
    }

    // Builds the fight; robots get `health` each so that none falls while we watch.
    void BuildFight(int health) {
        Load([&](engine::Scene& s) {
            Director(s);
            Floor(s, 20.0f);
            game::content::BuildCombatPools(s);
            engine::GameObject* holo =
                s.engine().templates().Instantiate("Hologram/Brawler", {0.0f, 0.0f, -2.0f});
            ASSERT_NE(holo, nullptr);
            engine::Transform* robot = holo->transform().Find("playerRobot");
            ASSERT_NE(robot, nullptr);
            // The robot becomes a root object of its own before it is switched on, so it no longer
            // depends on the hologram it came with.
            robot->SetParent(nullptr, true);
            robot->gameObject().SetActive(true);
            player_ = robot->gameObject().GetComponent<Robot>();
            const char* enemies[] = {"Enemy/Gunner", "Enemy/Flamer", "Enemy/Brute", "Enemy/Dog"};
            const glm::vec3 places[] = {
                {0.0f, 0.0f, 1.5f}, {2.0f, 0.0f, 0.0f}, {-1.8f, 0.0f, -0.5f}, {0.5f, 0.0f, -4.2f}};
            for (int i = 0; i < 4; ++i) {
                engine::GameObject* e = s.engine().templates().Instantiate(enemies[i], places[i]);
                ASSERT_NE(e, nullptr) << enemies[i];
                enemies_.push_back(e->GetComponent<Robot>());
            }
            const char* kinds[] = {"PowerUp/shield", "PowerUp/damageBoost", "PowerUp/fireRate",
                                   "PowerUp/health"};
            // The pick-ups stand at x = 12, 14.5, 17 and 19.5 with z = 12, far from the fight
            // around the origin, until a test moves one onto the player.
            for (int i = 0; i < 4; ++i)
                pickups_.emplace_back(
                    s.engine().templates().Instantiate(kinds[i], {12.0f + 2.5f * i, 1.0f, 12.0f}));
        });
        // The checks inside the lambda leave only the lambda, so the player is tested again before
        // it is used.
        ASSERT_NE(player_, nullptr);
        // The maximum is raised first so that the current health does not exceed it at any point.
        player_->MaxHealth(health), player_->CurrentHealth(health);
        for (Robot* e : enemies_) e->AIhpUpgrade(health);
    }

    Robot* player_ = nullptr;
    std::vector<Robot*> enemies_;
    std::vector<engine::Ref<engine::GameObject>> pickups_;
};

TEST_F(FightTest, TemplatesFightEachOtherAndBreakLimbs) {
    BuildFight(100000);
    ASSERT_EQ(enemies_.size(), 4u);
    EXPECT_EQ(player_->gameObject().tag, "Robot");
    EXPECT_EQ(enemies_[0]->gameObject().tag, "RobotEnemy");
    EXPECT_EQ(enemies_[3]->selectedWeapon, game::Weapons::dog);
    const int start = player_->CurrentHealth();
    Seconds(4.0);
    EXPECT_LT(player_->CurrentHealth(), start) << "the enemies hurt the player";
    int hurt = 0;
    // One hurt enemy is enough, since the player need not have turned to the others within four
    // seconds.
    for (Robot* e : enemies_) hurt += e->CurrentHealth() < e->MaxHealth() ? 1 : 0;
    EXPECT_GE(hurt, 1) << "the player hurts at least its target";
    EXPECT_GT(player_->robotParts->destroyed, 0) << "the player's arms are breaking";
    EXPECT_GT(game::BulletPool::Instance->created(), 0u);
}

TEST_F(FightTest, LastEnemyStandingLosesItsArmsAndFightsOnByKicking) {
    BuildFight(100000);
    Robot* gunner = enemies_[0];
    gunner->howMuchcanDestroy = 1;  // every hit is worth a piece or more
    // Twelve hits of 10 take 120 of 100000 health, so the arms go long before the robot could
    // fall. No frame runs in between, so the other robots add nothing.
    for (int i = 0; i < 12; ++i) gunner->Damage(10);
    EXPECT_EQ(gunner->robotParts->destroyed, gunner->robotParts->canDestroy);
    EXPECT_EQ(gunner->selectedWeapon, game::Weapons::kick);
    EXPECT_FLOAT_EQ(gunner->radius, 2.5f);
    // The amount equals the full health and so covers the 120 lost; the parts return and with them
    // the first weapon.
    gunner->Heal(100000.0f);
    EXPECT_EQ(gunner->robotParts->destroyed, 0);
    EXPECT_EQ(gunner->selectedWeapon, game::Weapons::minigun);
}

TEST_F(FightTest, SteadyFightWithShotsHitsBreaksAndPowerUpsAllocatesNothing) {
    BuildFight(100000000);
    // Warm up: every robot shoots, hits and breaks; one pick-up of each kind is taken, and every
    // robot is healed once, so every pool, list and text buffer has reached its steady size.
    auto heal = [&] {
        player_->Heal(1.0e9f);
        for (Robot* e : enemies_) e->Heal(1.0e9f);
    };
    auto take = [&](std::size_t i) {
        ASSERT_TRUE(pickups_[i]);
        pickups_[i]->transform().SetPosition(player_->transform().position());
    };
    auto enemyHealth = [&] {
        long sum = 0;
        for (Robot* e : enemies_) sum += e->CurrentHealth();
        return sum;
    };
    Seconds(3.0);
    take(0);
    Seconds(1.0);
    heal();
    Seconds(3.0);
    heal();
    Seconds(1.0);
    const std::size_t created = game::BulletPool::Instance->created();

    std::vector<game::Bullet*> flying;
    flying.reserve(256);
    int shotsSeen = 0, breaksSeen = 0;
    long enemiesFull = 0, enemyDamage = 0, playerDamage = 0;
    for (Robot* e : enemies_) enemiesFull += e->MaxHealth();
    testsupport::CountAllocations counter;
    for (int round = 0; round < 3; ++round) {
        const int roundStart = player_->CurrentHealth();
        take(static_cast<std::size_t>(round) + 1);
        for (int f = 0; f < 60; ++f) {
            eng_->Tick();
            flying.clear();
            game::BulletPool::Instance->gameObject().GetComponentsInChildren(flying);
            shotsSeen = std::max(shotsSeen, static_cast<int>(flying.size()));
        }
        breaksSeen += player_->robotParts->destroyed;
        enemyDamage += enemiesFull - enemyHealth();
        playerDamage += roundStart - player_->CurrentHealth();
        heal();  // limbs back, so the next hits break them again
        Seconds(1.0);
    }
    const long allocations = counter.count();
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(shotsSeen, 0) << "projectiles were in flight";
    EXPECT_GT(breaksSeen, 0) << "limbs broke";
    EXPECT_GT(playerDamage, 0) << "hits landed";
    EXPECT_GT(enemyDamage, 0) << "the player's hits landed";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(pickups_[i]->activeSelf()) << "power-up " << i << " was taken";
    EXPECT_LE(game::BulletPool::Instance->created(), created + 6) << "the pool hardly grows once warm";
    auto* handler = player_->gameObject().GetComponent<game::PowerUpHandler>();
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(player_->died);
}

}  // namespace
