// Robot combatant: health from the delivered share, shields, breaks per hit, heal caps, the health bar
// and its low-health signal, the attack interval, the nearest-target choice, weapon switches and the
// destruction with its rewards.
#include <gtest/gtest.h>

#include "combat_fixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/frame/SaveData.h"

namespace {

using combattest::Bot;
using combattest::CombatTest;
using game::Robot;
using game::Weapons;

// Drives a Robot through its public calls and through real frames, and compares health, broken
// pieces, target, weapon values and signals with worked numbers. A Load builder creates the
// combatants, and a first frame has run when Load returns, so fields that the robot should see at
// its start are set inside the builder. Tests without a frame step check the direct effect of
// Damage, Heal and the weapon calls; the others tick the engine so that searches and timers run.
// Table-driven tests rebuild the fixture after each case by calling TearDown and SetUp themselves.
class RobotTest : public CombatTest {
protected:
    // Both signals are static and outlive the scene, while the subscribed lambdas refer to local
    // variables of a test that has already returned. They are cleared before the base tears the
    // scene down, so a signal raised there finds no listener.
    void TearDown() override {
        Robot::RobotDied.Clear();
        Robot::OnLowHp.Clear();
        CombatTest::TearDown();
    }
};

TEST_F(RobotTest, PlayerHealthFollowsTheDeliveredShare) {
    struct Case {
        int baseHp, needed, collected, health;
    };
    // Health is the base less one step per missing part, the step being base / needed in whole
    // numbers. 30 of 50 gives 100 - 20 x 2 = 60, and 2 of 3 gives 100 - 33 = 67. With 0 needed
    // there is no step to divide out.
    const Case cases[] = {
        {100, 50, 50, 100},  // every part: exactly the base
        {100, 50, 30, 60},   // step 2 per missing part
        {100, 0, 0, 100},    // nothing required: the base
        {100, 3, 2, 67},     // step 33 (truncated)
        {100, 50, 0, 1},     // nothing delivered would be 0: the robot keeps 1 point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.collected << " of " << c.needed);
        Bot b;
        Load([&](engine::Scene& s) {
            Director(s);
            b = MakeBot(s, true, glm::vec3(0.0f), 2, 2, 1);
            b.robot->baseHp = c.baseHp;
            b.robot->SetHPupgrade(c.needed, c.collected);
        });
        EXPECT_EQ(b.robot->MaxHealth(), c.health);
        EXPECT_EQ(b.robot->CurrentHealth(), c.health);
        EXPECT_EQ(b.robot->canDestroy, 4);
        // The four arm pieces share the health; the body piece is not counted. The division drops
        // the rest: 67 / 4 is 16, and 1 / 4 is 0.
        EXPECT_EQ(b.robot->howMuchcanDestroy, c.health / 4);
        TearDown();
        SetUp();
    }
}

TEST_F(RobotTest, ShieldDividesHitsAndBadShieldsOrHitsChangeNothingOdd) {
    struct Case {
        float shield;
        int hit;
        int lost;
    };
    // The divided hit is cut to whole points: 7 / 2 costs 3 and 10 / 3 costs 3. A shield of 0 or
    // below counts as none, so the hit lands in full, and a negative hit neither costs health nor
    // heals.
    const Case cases[] = {{1.0f, 7, 7}, {2.0f, 7, 3},  {3.0f, 10, 3},
                          {0.0f, 7, 7}, {-2.0f, 7, 7}, {1.0f, -20, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shield " << c.shield << ", hit " << c.hit);
        Bot b;
        Load([&](engine::Scene& s) { b = MakeBot(s, false, glm::vec3(0.0f)); });
        b.robot->AIhpUpgrade(0);
        b.robot->shieldMultiplication = c.shield;
        b.robot->Damage(c.hit);
        EXPECT_EQ(b.robot->CurrentHealth(), 100 - c.lost);
        TearDown();
        SetUp();
    }
}

TEST_F(RobotTest, HitsBreakPiecesByTheHealthEachStandsFor) {
    Bot b;
    Load([&](engine::Scene& s) { b = MakeBot(s, false, glm::vec3(0.0f), 4, 6, 3); });
    // Set before AIhpUpgrade, which takes the health from it and works out the share per piece.
    b.robot->baseHp = 200;
    b.robot->AIhpUpgrade(0);
    ASSERT_EQ(b.robot->howMuchcanDestroy, 20);  // 200 health over 10 arm pieces
    b.robot->Damage(10);                        // 10 / 20 is 0, raised to 1: two pieces break
    EXPECT_EQ(b.parts->destroyed, 2);
    // 45 / 20 is 2, and 1.5 x 2 breaks three pieces. Health loses the hits themselves, 200 - 10 -
    // 45 = 145, whatever the rounding does to the pieces.
    b.robot->Damage(45);  // count 2: three more
    EXPECT_EQ(b.parts->destroyed, 5);
    EXPECT_EQ(b.robot->CurrentHealth(), 145);
}

TEST_F(RobotTest, HealNeverPassesFullHealthAndRestoresPieces) {
    Bot b;
    Load([&](engine::Scene& s) { b = MakeBot(s, false, glm::vec3(0.0f), 2, 2, 2); });
    b.robot->AIhpUpgrade(0);  // 100, 25 per piece
    b.robot->Damage(30);      // count 1: two arm pieces
    ASSERT_EQ(b.parts->destroyed, 2);
    // Health goes from 70 to 95, still short of full, while both arm pieces are already back:
    // pieces follow the count and not the exact health.
    b.robot->Heal(25.0f);  // 25 / 25: count 1, limit 1.5: both back
    EXPECT_EQ(b.robot->CurrentHealth(), 95);
    EXPECT_EQ(b.parts->destroyed, 0);
    b.robot->Heal(1000.0f);
    EXPECT_EQ(b.robot->CurrentHealth(), 100);
    EXPECT_EQ(b.robot->MaxHealth(), 100);
}

TEST_F(RobotTest, HealthBarShowsTheNumberAndSignalsLowHealthAtThirtyPercent) {
    Bot b;
    engine::Text* text = nullptr;
    engine::Image* fill = nullptr;
    Load([&](engine::Scene& s) {
        Director(s);
        b = MakeBot(s, true, glm::vec3(0.0f));
        text = &s.CreateGameObject("HpText").AddComponent<engine::Text>();
        fill = &s.CreateGameObject("Fill").AddComponent<engine::Image>();
        b.robot->hpText = text;
        b.robot->fillHp = fill;
    });
    std::vector<bool> signals;
    Robot::OnLowHp.Subscribe([&](bool low) { signals.push_back(low); });
    b.robot->Damage(69);  // 31 of 100
    b.robot->Damage(1);   // 30 of 100: exactly the threshold
    EXPECT_EQ(signals, (std::vector<bool>{false, true}));
    EXPECT_EQ(text->text(), "30");
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.3f);
}

TEST_F(RobotTest, AttacksAtTheWeaponIntervalCountingTheAttacksOwnFrame) {
    Bot player, enemy;
    Load([&](engine::Scene& s) {
        Director(s);
        player = MakeBot(s, true, glm::vec3(0.0f));
        enemy = MakeBot(s, false, {0.0f, 0.0f, 3.0f});
    });
    enemy.robot->AIhpUpgrade(0);
    ASSERT_FLOAT_EQ(player.robot->fireRate, 0.49f);  // minigun of the test table
    std::vector<int> attacks;
    // Two gaps of 30 frames have to fit behind the first attack seen. Should the robot have
    // attacked during Load already, that first one comes up to 30 frames late, and 100 frames
    // still cover three.
    for (int f = 0; f < 100; ++f) {
        const bool ready = player.robot->canAttack;
        eng_->Tick();
        // The flag falling within a single tick marks the frame of an attack. It is read before
        // the tick because afterwards it would no longer show that the robot had been ready.
        if (ready && !player.robot->canAttack) attacks.push_back(f);
    }
    ASSERT_GE(attacks.size(), 3u);
    // 0.49 s is passed in the 30th frame (30/60 s) after the attack; the next attack follows a frame later.
    EXPECT_EQ(attacks[1] - attacks[0], 30);
    EXPECT_EQ(attacks[2] - attacks[1], 30);
    EXPECT_TRUE(player.animator->IsInState("Shoot"));
    EXPECT_EQ(player.robot->enemyAttackPos.get(), enemy.robot->attackPosition());
}

TEST_F(RobotTest, NearestTargetWinsAndTiesGoToTheLaterOne) {
    struct Case {
        std::vector<glm::vec3> enemies;
        int expected;
    };
    // The distances all lie within the minigun's radius of 4, so each enemy is a candidate and
    // only the choice is tested. In the second case both are 2 away and index 1 is expected; a
    // search that replaced its best only on a strictly smaller distance would keep index 0.
    const Case cases[] = {
        {{{0, 0, 3.0f}, {0, 0, 2.0f}, {0, 0, 2.5f}}, 1},
        {{{0, 0, 2.0f}, {2.0f, 0, 0}}, 1},  // equal: the later in the query (creation) order
        {{{0, 0, 1.5f}, {0, 0, 3.0f}}, 0},
        {{{3.0f, 0, 0}}, 0},
    };
    for (const Case& c : cases) {
        Bot player;
        std::vector<Bot> enemies;
        Load([&](engine::Scene& s) {
            Director(s);
            player = MakeBot(s, true, glm::vec3(0.0f));
            for (const glm::vec3& at : c.enemies) enemies.push_back(MakeBot(s, false, at));
        });
        Frames(2);
        ASSERT_TRUE(player.robot->closestEnemy);
        EXPECT_EQ(player.robot->closestEnemy.get(), enemies[static_cast<std::size_t>(c.expected)].go);
        TearDown();
        SetUp();
    }
}

TEST_F(RobotTest, NoTargetInRangeStopsAttackAnimationsAndFreesTheJoystickTurn) {
    Bot player, enemy;
    game::PlayerTouchMovement* touch = nullptr;
    Load([&](engine::Scene& s) {
        Director(s);
        player = MakeBot(s, true, glm::vec3(0.0f));
        touch = &player.go->AddComponent<game::PlayerTouchMovement>();
        enemy = MakeBot(s, false, {0.0f, 0.0f, 3.0f});
    });
    Frames(2);
    ASSERT_TRUE(player.robot->closestEnemy);
    EXPECT_FALSE(touch->canRotate) << "facing the target";
    EXPECT_TRUE(player.animator->GetBool("shoot"));
    // Far beyond the radius of 4. A lost target is shown by an empty closestEnemy together with a
    // distance of -1, and the turn goes back to the joystick.
    enemy.go->transform().SetPosition({0.0f, 0.0f, 30.0f});
    Frames(3);
    EXPECT_FALSE(player.robot->closestEnemy);
    EXPECT_EQ(player.robot->closestDistance, -1.0f);
    EXPECT_FALSE(player.animator->GetBool("shoot"));
    EXPECT_TRUE(touch->canRotate);
}

TEST_F(RobotTest, WeaponSwitchesSetRadiusStoppingDistanceAndValues) {
    Bot b;
    engine::NavMeshAgent* agent = nullptr;
    Load([&](engine::Scene& s) {
        b = MakeBot(s, false, glm::vec3(0.0f));
        agent = &b.go->AddComponent<engine::NavMeshAgent>();
        // Differs from the 2 expected after the switch to kicking, so the change can be seen.
        agent->stoppingDistance = 1.0f;
        b.robot->agent = agent;
    });
    EXPECT_EQ(b.robot->startWeapon, Weapons::minigun);
    EXPECT_FLOAT_EQ(b.robot->currentDamage, 5.0f);
    b.robot->SwitchKicking();
    EXPECT_EQ(b.robot->selectedWeapon, Weapons::kick);
    EXPECT_FLOAT_EQ(b.robot->radius, 2.5f);
    EXPECT_FLOAT_EQ(agent->stoppingDistance, 2.0f);
    EXPECT_FLOAT_EQ(b.robot->currentDamage, 11.0f);
    EXPECT_FLOAT_EQ(b.robot->fireRate, 0.9f);
    // Undoes the kick as a whole: weapon, radius and interval go back to those of the weapon held
    // at the start.
    b.robot->StartWeapon();
    EXPECT_EQ(b.robot->selectedWeapon, Weapons::minigun);
    EXPECT_FLOAT_EQ(b.robot->radius, 4.0f);
    EXPECT_FLOAT_EQ(b.robot->fireRate, 0.49f);
    // A pick-up hands over its values and nothing else: the radius stays.
    b.robot->SetWeapon(9.0f, 0.7f, Weapons::punch);
    EXPECT_EQ(b.robot->selectedWeapon, Weapons::punch);
    EXPECT_FLOAT_EQ(b.robot->radius, 4.0f);
    EXPECT_FLOAT_EQ(b.robot->GetDamageTaken(), 9.0f);
}

TEST_F(RobotTest, PunchingAndDogRobotsCloseInAtTheirFirstFrame) {
    Bot brute, dog;
    Load([&](engine::Scene& s) {
        brute = MakeBot(s, false, glm::vec3(0.0f));
        // Chosen in the builder, before the first frame, where the robot takes its start weapon
        // and sets the radius for it. Set after Load it would miss that step.
        brute.robot->selectedWeapon = Weapons::punch;
        dog = MakeBot(s, false, {10.0f, 0.0f, 0.0f});
        dog.robot->selectedWeapon = Weapons::dog;
    });
    EXPECT_FLOAT_EQ(brute.robot->radius, 2.5f);
    EXPECT_FLOAT_EQ(brute.robot->currentDamage, 9.0f);
    EXPECT_EQ(dog.robot->selectedWeapon, Weapons::dog);
    EXPECT_FLOAT_EQ(dog.robot->radius, 2.5f);
    EXPECT_FLOAT_EQ(dog.robot->currentDamage, 7.0f);
    // Healing back to the first weapon keeps the punch radius.
    brute.robot->StartWeapon();
    // The start weapon is the punch here and not the minigun, so StartWeapon must not widen the
    // radius to 4.
    EXPECT_EQ(brute.robot->selectedWeapon, Weapons::punch);
    EXPECT_FLOAT_EQ(brute.robot->radius, 2.5f);
}

TEST_F(RobotTest, PowerUpgradeAddsBonusDamageAndGameStartRereadsWeaponValues) {
    Bot b;
    game::GameManager* gm = nullptr;
    Load([&](engine::Scene& s) {
        gm = &Director(s);
        gm->initPower = 20;
        gm->playerPower = 26;
        b = MakeBot(s, true, glm::vec3(0.0f));
    });
    // The bonus is the power above the initial one, 26 - 20 = 6, and is added to the weapon's 5
    // for 11 per hit.
    EXPECT_FLOAT_EQ(b.robot->bonusDamage, 6.0f);
    EXPECT_FLOAT_EQ(b.robot->GetDamageTaken(), 11.0f);
    gm->playerPower = 0;  // not written by the shop yet: no upgrade, never a penalty
    // 0 - 20 would be -20; the bonus stops at 0.
    b.robot->UpdateDamage();
    EXPECT_FLOAT_EQ(b.robot->bonusDamage, 0.0f);
    b.robot->currentDamage = 10.0f;  // a damage boost running
    game::SA::onStart.Raise();
    EXPECT_FLOAT_EQ(b.robot->currentDamage, 5.0f) << "the weapon values are read again";
}

TEST_F(RobotTest, EnemyDestructionPaysOnceSignalsOnceAndHidesAfterATenth) {
    Bot enemy;
    Load([&](engine::Scene& s) {
        Director(s);
        enemy = MakeBot(s, false, glm::vec3(0.0f));
    });
    enemy.robot->AIhpUpgrade(0);
    // Saved money is shared static state, so the reward is measured against the amount found here.
    const int money = game::SA::SaveData->money;
    int died = 0;
    Robot::RobotDied.Subscribe([&] { ++died; });
    // 150 against 100 health ends at 0 and not at -50. No frame runs until the Frames call, so the
    // later hit and heal reach a robot that is dead but still active; they must not pay, signal or
    // revive it again.
    enemy.robot->Damage(150);
    EXPECT_TRUE(enemy.robot->died);
    EXPECT_EQ(enemy.robot->CurrentHealth(), 0);
    EXPECT_EQ(enemy.go->layer(), 0) << "out of every target search";
    EXPECT_EQ(game::SA::SaveData->money, money + 500);
    EXPECT_EQ(died, 1);
    enemy.robot->Damage(50);  // in the tenth of a second before it disappears
    enemy.robot->Heal(50.0f);
    EXPECT_EQ(enemy.robot->CurrentHealth(), 0);
    EXPECT_EQ(game::SA::SaveData->money, money + 500);
    EXPECT_EQ(died, 1);
    EXPECT_TRUE(enemy.go->activeSelf());
    Frames(7);  // 0.117 s
    EXPECT_FALSE(enemy.go->activeSelf());
}

TEST_F(RobotTest, PlayerDestructionStopsMovementAndSignalsLowHealth) {
    Bot player;
    game::PlayerTouchMovement* touch = nullptr;
    Load([&](engine::Scene& s) {
        Director(s);
        player = MakeBot(s, true, glm::vec3(0.0f));
        touch = &player.go->AddComponent<game::PlayerTouchMovement>();
    });
    std::vector<bool> signals;
    Robot::OnLowHp.Subscribe([&](bool low) { signals.push_back(low); });
    int died = 0;
    Robot::RobotDied.Subscribe([&] { ++died; });
    // Exactly the full health: reaching 0 already counts as destroyed.
    player.robot->Damage(100);
    EXPECT_TRUE(player.robot->died);
    EXPECT_FALSE(touch->canRobotMove);
    // back() on an empty vector is undefined, so the test stops here if nothing was signalled.
    ASSERT_FALSE(signals.empty());
    EXPECT_TRUE(signals.back());
    EXPECT_EQ(died, 0) << "only enemies count for the arena director";
}

TEST_F(RobotTest, BarOfARobotWithoutHealthIsEmptyAndATargetWithoutAimPointIsAimedAtItself) {
    Bot player;
    engine::Image* fill = nullptr;
    engine::GameObject* crate = nullptr;
    Load([&](engine::Scene& s) {
        Director(s);
        player = MakeBot(s, true, glm::vec3(0.0f));
        fill = &s.CreateGameObject("Fill").AddComponent<engine::Image>();
        player.robot->fillHp = fill;
        // Something on the enemies' layer that is no combatant.
        crate = &s.CreateGameObject("Crate");
        crate->SetLayer(arenatest::kEnemyRobotLayer);
        crate->transform().SetLocalPosition({0.0f, 0.0f, 2.0f});
        crate->AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(1.0f));
    });
    player.robot->MaxHealth(0);
    player.robot->Heal(5.0f);  // refreshes the bar: 0 of 0
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
    Frames(2);
    EXPECT_EQ(player.robot->closestEnemy.get(), crate);
    EXPECT_EQ(player.robot->enemyAttackPos.get(), &crate->transform());
}

}  // namespace
