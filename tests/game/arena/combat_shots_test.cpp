// Projectiles hurt the other side only, truncate their damage, stop at the ground, at a removed
// target and after their lifetime, and come back from the pool without allocating; melee hit boxes
// hit each opponent once per overlap; weapon pick-ups arm the player's robot and announce it.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "combat_fixture.h"
#include "engine/physics/Rigidbody.h"
#include "game/arena/Bullet.h"
#include "game/arena/Melee.h"
#include "game/arena/Weapon.h"

namespace {

using combattest::Bot;
using combattest::CombatTest;
using game::Bullet;
using game::BulletPool;
using game::Weapon;
using game::Weapons;

// The pool finds a template by this key and keeps its idle shots under it, so registering, taking
// and counting waiting shots must all use the same one.
constexpr const char* kShot = "Test/Shot";

class ShotsTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        eng_->templates().Register(kShot, [](engine::Scene& s) -> engine::GameObject& {
            engine::GameObject& go = s.CreateGameObject("Shot");
            go.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.3f).SetIsTrigger(true);
            auto& body = go.AddComponent<engine::Rigidbody>();
            body.useGravity = false;
            body.drag = 6.0f;
            auto& b = go.AddComponent<Bullet>();
            b.rb = &body;
            b.bulletSpeed = 1800.0f;
            return go;
        });
    }
    void TearDown() override {
        Weapon::weaponCollected.Clear();
        CombatTest::TearDown();
    }
    // Fires a projectile from `from` at `target` as the player's or an enemy's shot.
    Bullet& Fire(glm::vec3 from, engine::Transform& target, float damage, bool player) {
        Bullet* b = BulletPool::Take(*eng_, kShot, from, glm::quat(1, 0, 0, 0));
        EXPECT_NE(b, nullptr);
        b->playerBullet = player;
        b->SetBullet(damage, &target);
        return *b;
    }
    engine::GameObject& GroundSlab(engine::Scene& s) {
        engine::GameObject& g = s.CreateGameObject("Ground");
        g.tag = "Ground";
        g.transform().SetLocalPosition({0.0f, -0.25f, 0.0f});
        g.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(40.0f, 0.5f, 40.0f));
        return g;
    }
};

TEST_F(ShotsTest, PlayerShotPassesItsOwnRobotAndHurtsTheEnemyByTruncatedDamage) {
    Bot player, enemy;
    // Load runs the builder before it returns, so the locals captured by reference are filled in
    // for the lines that follow.
    Load([&](engine::Scene& s) {
        player = MakeBot(s, true, glm::vec3(0.0f));
        enemy = MakeBot(s, false, {0.0f, 0.0f, 6.0f});
        player.robot->SetEnabled(false);  // no attacks of their own
        enemy.robot->SetEnabled(false);
    });
    player.robot->MaxHealth(100), player.robot->CurrentHealth(100);
    enemy.robot->MaxHealth(100), enemy.robot->CurrentHealth(100);
    // The shot starts inside the player's own robot, which must let it through. Its damage of 12.9
    // is cut to 12, leaving 100 - 12 = 88; rounding would leave 87.
    Bullet& shot = Fire({0.0f, 1.5f, 0.0f}, enemy.robot->attackPositionObject->transform(), 12.9f, true);
    Seconds(1.0);
    EXPECT_EQ(player.robot->CurrentHealth(), 100);
    EXPECT_EQ(enemy.robot->CurrentHealth(), 88);
    // The reference stays usable after the hit because a spent shot is switched off and kept by
    // the pool, not destroyed.
    EXPECT_FALSE(shot.gameObject().activeSelf()) << "back in the pool";
    EXPECT_EQ(BulletPool::Instance->waiting(kShot), 1u);
}

TEST_F(ShotsTest, EnemyShotPassesAnotherEnemyAndHurtsThePlayer) {
    Bot shooter, other, player;
    Load([&](engine::Scene& s) {
        shooter = MakeBot(s, false, glm::vec3(0.0f));
        other = MakeBot(s, false, {0.0f, 0.0f, 3.0f});
        player = MakeBot(s, true, {0.0f, 0.0f, 7.0f});
        for (Bot* b : {&shooter, &other, &player}) {
            b->robot->SetEnabled(false);
            b->robot->MaxHealth(50), b->robot->CurrentHealth(50);
        }
    });
    // The shot leaves from just in front of the shooter and crosses the other enemy at z = 3 on
    // its way to the player at z = 7. Only the player loses health: 50 - 7 = 43.
    Fire({0.0f, 1.5f, 0.6f}, player.robot->attackPositionObject->transform(), 7.0f, false);
    Seconds(1.0);
    EXPECT_EQ(other.robot->CurrentHealth(), 50);
    EXPECT_EQ(shooter.robot->CurrentHealth(), 50);
    EXPECT_EQ(player.robot->CurrentHealth(), 43);
}

TEST_F(ShotsTest, GroundRemovedTargetAndLifetimeEndTheFlightWithoutDamage) {
    Bot enemy;
    engine::GameObject* below = nullptr;
    engine::GameObject* doomed = nullptr;
    engine::GameObject* far = nullptr;
    Load([&](engine::Scene& s) {
        GroundSlab(s);
        enemy = MakeBot(s, false, {0.0f, 0.0f, 20.0f});
        enemy.robot->SetEnabled(false);
        below = &s.CreateGameObject("Below");
        below->transform().SetLocalPosition({0.0f, -3.0f, 4.0f});
        doomed = &s.CreateGameObject("Doomed");
        doomed->transform().SetLocalPosition({-10.0f, 1.5f, 0.0f});
        far = &s.CreateGameObject("Far");
        far->transform().SetLocalPosition({0.0f, 1.5f, -900.0f});
    });
    enemy.robot->MaxHealth(100), enemy.robot->CurrentHealth(100);
    Bullet& down = Fire({0.0f, 1.5f, 0.0f}, below->transform(), 10.0f, true);
    Bullet& orphan = Fire({0.0f, 1.5f, 0.0f}, doomed->transform(), 10.0f, true);
    Bullet& longShot = Fire({0.0f, 1.5f, 0.0f}, far->transform(), 10.0f, true);
    eng_->Destroy(*doomed);
    Frames(2);
    EXPECT_FALSE(orphan.gameObject().activeSelf()) << "its target is gone";
    Seconds(1.0);
    EXPECT_FALSE(down.gameObject().activeSelf()) << "it met the ground";
    EXPECT_TRUE(longShot.gameObject().activeSelf());
    Seconds(2.8);  // 3.8 s in the air
    EXPECT_TRUE(longShot.gameObject().activeSelf());
    Seconds(0.3);
    EXPECT_FALSE(longShot.gameObject().activeSelf()) << "4 s at most";
    EXPECT_EQ(enemy.robot->CurrentHealth(), 100);
}

TEST_F(ShotsTest, PooledShotsAreReusedAndAllocateNothing) {
    Bot enemy;
    Load([&](engine::Scene& s) {
        enemy = MakeBot(s, false, {0.0f, 0.0f, 5.0f});
        enemy.robot->SetEnabled(false);
    });
    // Health is far above the 18 shots of 3 damage fired in this test, so the robot survives and
    // each hit can be counted.
    enemy.robot->MaxHealth(1000000), enemy.robot->CurrentHealth(1000000);
    engine::Transform& aim = enemy.robot->attackPositionObject->transform();
    auto volley = [&] {
        for (int i = 0; i < 6; ++i) {
            Fire({0.0f, 1.5f, 0.0f}, aim, 3.0f, true);
            Frames(5);
        }
        // The pause lets the last shots land and return. Without it the next volley would start
        // with some of them still out and could need more objects than the first.
        Seconds(1.0);
    };
    volley();  // the pool grows to what a volley needs
    const std::size_t created = BulletPool::Instance->created();
    const int health = enemy.robot->CurrentHealth();
    // Counting starts after the warm-up volley, so growth of the pool is left out and the two
    // volleys below must run on reused objects alone.
    testsupport::CountAllocations counter;
    volley();
    volley();
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(BulletPool::Instance->created(), created) << "no new projectile objects";
    // Two volleys of six shots at 3 damage take 36 in all.
    EXPECT_EQ(enemy.robot->CurrentHealth(), health - 12 * 3) << "every reused shot still hits";
}

TEST_F(ShotsTest, MeleeHitBoxHitsEachOpponentOncePerOverlapAndNeverItsOwnSide) {
    Bot player, e1, e2;
    engine::GameObject* box = nullptr;
    engine::GameObject* enemyBox = nullptr;
    Load([&](engine::Scene& s) {
        player = MakeBot(s, true, {0.0f, 0.0f, -3.0f});
        e1 = MakeBot(s, false, {0.0f, 0.0f, 2.0f});
        e2 = MakeBot(s, false, {0.0f, 0.0f, 5.0f});
        for (Bot* b : {&player, &e1, &e2}) {
            b->robot->SetEnabled(false);
            b->robot->MaxHealth(100), b->robot->CurrentHealth(100);
        }
        player.robot->currentDamage = 8.7f;
        player.robot->bonusDamage = 2.0f;
        box = &s.CreateGameObject("Fist");
        box->transform().SetLocalPosition({0.0f, 1.0f, -3.0f});
        box->AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.4f).SetIsTrigger(true);
        auto& m = box->AddComponent<game::Melee>();
        m.isPlayer = true;
        m.robot = player.robot;
        enemyBox = &s.CreateGameObject("Claw");
        enemyBox->transform().SetLocalPosition({3.0f, 1.0f, 2.0f});
        enemyBox->AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.4f).SetIsTrigger(true);
        auto& em = enemyBox->AddComponent<game::Melee>();
        em.robot = e1.robot;
        e1.robot->currentDamage = 5.0f;
    });
    // The player's fist sweeps from its own robot through both enemies, 0.1 units a frame.
    for (int f = 0; f < 120; ++f) {
        box->transform().Translate({0.0f, 0.0f, 0.1f});
        eng_->Tick();
    }
    EXPECT_EQ(player.robot->CurrentHealth(), 100);
    EXPECT_EQ(e1.robot->CurrentHealth(), 90) << "10.7 truncated, once";
    EXPECT_EQ(e2.robot->CurrentHealth(), 90);
    EXPECT_TRUE(box->GetComponent<game::Melee>()->hit);
    // An enemy's claw through another enemy does nothing.
    for (int f = 0; f < 60; ++f) {
        enemyBox->transform().Translate({-0.1f, 0.0f, 0.0f});
        eng_->Tick();
    }
    EXPECT_EQ(e1.robot->CurrentHealth(), 90);
}

TEST_F(ShotsTest, WeaponPickUpArmsThePlayerOncePerEntryAndKeepsItsRadius) {
    Bot player, enemy;
    Weapon* pickup = nullptr;
    Weapon* dogPickup = nullptr;
    Load([&](engine::Scene& s) {
        player = MakeBot(s, true, {-6.0f, 0.0f, 0.0f});
        enemy = MakeBot(s, false, {6.0f, 0.0f, 10.0f});
        for (Bot* b : {&player, &enemy}) b->robot->SetEnabled(false);
        engine::GameObject& go = s.CreateGameObject("Laser Pickup");
        go.AddComponent<engine::BoxCollider>(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f, 2.0f, 1.0f))
            .SetIsTrigger(true);
        pickup = &go.AddComponent<Weapon>();
        pickup->weapon = Weapons::lasergun;
        pickup->SO_Weapon = combattest::TestWeapons();
        engine::GameObject& dog = s.CreateGameObject("Dog Pickup");
        dog.transform().SetLocalPosition({0.0f, 0.0f, 10.0f});
        dog.AddComponent<engine::BoxCollider>(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(1.0f, 2.0f, 1.0f))
            .SetIsTrigger(true);
        dogPickup = &dog.AddComponent<Weapon>();
        dogPickup->weapon = Weapons::dog;
        dogPickup->damage = 3.0f;
        dogPickup->firerate = 1.5f;
    });
    EXPECT_FLOAT_EQ(pickup->damage, 14.0f);
    EXPECT_FLOAT_EQ(pickup->firerate, 0.8f);
    EXPECT_FLOAT_EQ(dogPickup->damage, 3.0f) << "a dog pick-up keeps its own values";
    int collected = 0;
    Weapon::weaponCollected.Subscribe([&] { ++collected; });
    const float radius = player.robot->radius;
    auto walk = [&](Bot& b, glm::vec3 to) {
        b.go->transform().SetPosition(to);
        Frames(3);
    };
    walk(player, glm::vec3(0.0f));
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(player.robot->selectedWeapon, Weapons::lasergun);
    EXPECT_FLOAT_EQ(player.robot->currentDamage, 14.0f);
    EXPECT_FLOAT_EQ(player.robot->fireRate, 0.8f);
    EXPECT_FLOAT_EQ(player.robot->radius, radius);
    EXPECT_TRUE(pickup->gameObject().activeSelf()) << "the pick-up stays";
    Frames(30);
    EXPECT_EQ(collected, 1) << "standing in it is one entry";
    walk(player, {-6.0f, 0.0f, 0.0f});
    walk(player, glm::vec3(0.0f));
    EXPECT_EQ(collected, 2);
    walk(enemy, {0.0f, 0.0f, 10.0f});
    EXPECT_EQ(collected, 2) << "enemies take no weapons";
    EXPECT_EQ(enemy.robot->selectedWeapon, Weapons::minigun);
}

}  // namespace
