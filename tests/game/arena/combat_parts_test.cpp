// Limb breaks and heals in their order (arms, gun arm, body; body first back), the player's lit
// pieces, and the effect pool's cycle without allocation.
#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "combat_fixture.h"
#include "engine/render/ParticleSystem.h"
#include "game/arena/ParticlePool.h"
#include "game/buildphase/HologramParts.h"

namespace {

using combattest::Bot;
using combattest::CombatTest;
using game::Weapons;

// Checks how RobotParts hides and restores pieces and how ParticlePool hands out its effects.
// SetUpBot builds one enemy; the break and heal tests then call TakeDamage and Heal on it and read
// the counters, the pieces' active flags and the selected weapon. Broken arm pieces are counted in
// destroyed, left list first, and broken body pieces in destroyedBody. Calls within a test build
// on each other, so one changed count shifts the numbers expected after it.
class RobotPartsTest : public CombatTest {
protected:
    // An enemy with 3 + 4 arm pieces (gun threshold 3 + 2 = 5) and 3 body pieces.
    void SetUpBot() {
        Load([&](engine::Scene& s) {
            b_ = MakeBot(s, false, glm::vec3(0.0f), 3, 4, 3);
            engine::GameObject& anchor = s.CreateGameObject("LeftDestroy", &b_.go->transform());
            b_.parts->leftDestroy = &anchor;
        });
        // Both numbers come from the arm lists alone; the 3 body pieces are not part of the 7. The
        // counts expected in the tests hold only for this layout.
        ASSERT_EQ(b_.parts->canDestroy, 7);
        ASSERT_EQ(b_.parts->GunThreshold(), 5);
    }
    Bot b_;
};

// The total after the four calls is 2, 5, 5, 7. A count n breaks 1.5 n arm pieces rounded up, so
// two separate counts of 1 cost four pieces while a single 2 costs three.
TEST_F(RobotPartsTest, ArmsBreakInOrderAndTheGunGoesWithTheSixthPiece) {
    SetUpBot();
    b_.parts->TakeDamage(1);  // 1.5 pieces: two
    EXPECT_FALSE(b_.leftArm[0]->activeSelf());
    EXPECT_FALSE(b_.leftArm[1]->activeSelf());
    EXPECT_TRUE(b_.leftArm[2]->activeSelf());
    EXPECT_EQ(b_.parts->destroyParticle.get(), b_.leftArm[1]) << "effects follow the latest piece";
    b_.parts->TakeDamage(2);  // three: pieces 2, 3, 4
    EXPECT_EQ(b_.parts->destroyed, 5);
    EXPECT_TRUE(b_.gun->activeSelf()) << "five broken is at the threshold, not beyond";
    EXPECT_EQ(b_.robot->selectedWeapon, Weapons::minigun);
    b_.parts->TakeDamage(0);  // effects only
    EXPECT_EQ(b_.parts->destroyed, 5);
    b_.parts->TakeDamage(1);  // pieces 5 and 6: beyond the threshold
    EXPECT_EQ(b_.parts->destroyed, 7);
    EXPECT_FALSE(b_.rightArm[1]->activeSelf());
    EXPECT_FALSE(b_.gun->activeSelf());
    EXPECT_EQ(b_.robot->selectedWeapon, Weapons::kick);
    EXPECT_EQ(Hidden(b_.body), 0) << "the body waits for the arms";
}

TEST_F(RobotPartsTest, BodyBreaksAfterTheArmsAndStopsWhenNothingIsLeft) {
    SetUpBot();
    b_.parts->TakeDamage(5);  // ceil(7.5) stops at the last arm piece
    ASSERT_EQ(b_.parts->destroyed, 7);
    // With the arms gone the count moves on to the body, where 2 breaks two pieces and not the
    // three it would cost the arms. The rest of the earlier 5 did not spill over, or body piece 2
    // would be gone as well.
    b_.parts->TakeDamage(2);
    EXPECT_FALSE(b_.body[0]->activeSelf());
    EXPECT_FALSE(b_.body[1]->activeSelf());
    EXPECT_TRUE(b_.body[2]->activeSelf());
    EXPECT_EQ(b_.parts->destroyParticle.get(), b_.body[1]);
    b_.parts->TakeDamage(5);
    EXPECT_EQ(b_.parts->destroyedBody, 3);
    EXPECT_EQ(Hidden(b_.body), 3);
}

TEST_F(RobotPartsTest, HealPutsTheBodyBackFirstThenTheLatestArmPiecesAndTheGun) {
    SetUpBot();
    b_.parts->TakeDamage(5);
    b_.parts->TakeDamage(2);
    ASSERT_EQ(b_.parts->destroyedBody, 2);
    ASSERT_EQ(b_.robot->selectedWeapon, Weapons::kick);
    b_.parts->Heal(2);  // body 1 and 0, then one count left for the arms: pieces 6 and 5
    EXPECT_EQ(b_.parts->destroyedBody, 0);
    EXPECT_EQ(Hidden(b_.body), 0);
    EXPECT_EQ(b_.parts->destroyed, 5);
    EXPECT_TRUE(b_.rightArm[3]->activeSelf());
    EXPECT_TRUE(b_.rightArm[2]->activeSelf());
    EXPECT_FALSE(b_.rightArm[1]->activeSelf());
    // Seven broken less two leaves 5, which is at the threshold and not beyond it. The limit is
    // the same in both directions: the gun is lost above 5 and returns at 5.
    EXPECT_TRUE(b_.gun->activeSelf());
    EXPECT_EQ(b_.robot->selectedWeapon, Weapons::minigun) << "back to the first weapon";
    b_.parts->Heal(100);
    EXPECT_EQ(b_.parts->destroyed, 0);
    EXPECT_EQ(Hidden(b_.leftArm) + Hidden(b_.rightArm), 0);
    b_.parts->Heal(3);  // nothing broken: nothing below zero
    EXPECT_EQ(b_.parts->destroyed, 0);
    EXPECT_EQ(b_.parts->destroyedBody, 0);
}

TEST_F(RobotPartsTest, HealBeforeTheGunArmIsLostKeepsAPickedUpWeapon) {
    SetUpBot();
    b_.robot->SetWeapon(14.0f, 0.8f, Weapons::lasergun);
    b_.parts->TakeDamage(2);  // three pieces: still at or below the threshold of five
    ASSERT_EQ(b_.parts->destroyed, 3);
    // Count 2 restores up to three pieces, here all that are broken. The total stayed at 3, so
    // there is no lost gun to bring back and no weapon reset.
    b_.parts->Heal(2);
    EXPECT_EQ(b_.parts->destroyed, 0);
    EXPECT_EQ(b_.robot->selectedWeapon, Weapons::lasergun);
    // Once the gun arm was gone, its return brings back the first weapon.
    b_.parts->TakeDamage(5);
    ASSERT_EQ(b_.robot->selectedWeapon, Weapons::kick);
    // From 7 back to 5 the gun arm returns, and with it the minigun, not the laser gun that was
    // held before the loss.
    b_.parts->Heal(1);
    EXPECT_EQ(b_.parts->destroyed, 5);
    EXPECT_EQ(b_.robot->selectedWeapon, Weapons::minigun);
}

// The number of hologram pieces decides how many entries of allParts stay shown, counted from the
// front. Legs and body make 5, so up to 5 lit pieces leave the arms dark: they count as 7 broken
// and the robot kicks. A sixth lights the first arm piece and the kick is off; 40 is cut to the 12
// pieces there are.
TEST_F(RobotPartsTest, PlayerRobotLitNoFurtherThanItsLegsAndBodyKicksWithAllArmsBroken) {
    struct Case {
        int lit;
        bool kicks;
        int shown;
    };
    // Pieces: 2 legs (counted as leftLeg, rightLeg), 3 body, 3 + 4 arms; lighting order as the lists.
    const Case cases[] = {{5, true, 5}, {4, true, 4}, {6, false, 6}, {40, false, 12}, {0, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lit << " lit");
        Bot b;
        std::vector<engine::GameObject*> all;
        Load([&](engine::Scene& s) {
            Director(s);
            auto& holo = s.CreateGameObject("Hologram").AddComponent<game::HologramParts>();
            for (int i = 0; i < c.lit; ++i) holo.holoParts.emplace_back(&s.CreateGameObject("Holo"));
            b = MakeBot(s, true, glm::vec3(0.0f), 3, 4, 3);
            engine::GameObject& legL = s.CreateGameObject("LegL", &b.go->transform());
            engine::GameObject& legR = s.CreateGameObject("LegR", &b.go->transform());
            b.parts->leftLeg.emplace_back(&legL);
            b.parts->rightLeg.emplace_back(&legR);
            all = {&legL, &legR};
            for (auto* p : b.body) all.push_back(p);
            for (auto* p : b.leftArm) all.push_back(p);
            for (auto* p : b.rightArm) all.push_back(p);
            for (auto* p : all) b.parts->allParts.emplace_back(p);
            b.parts->isPlayer = true;
        });
        EXPECT_EQ(b.robot->selectedWeapon == Weapons::kick, c.kicks);
        EXPECT_EQ(b.parts->destroyed, c.kicks ? 7 : 0);
        int shown = 0;
        for (auto* p : all) shown += p->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, c.shown);
        if (c.kicks) {
            b.robot->AIhpUpgrade(0);  // health 100: the next hit goes to the body
            // 100 health over 7 arm pieces is 14 each, and 20 / 14 gives a count of 1. The arms
            // already count as broken, so that 1 breaks a body piece.
            b.robot->Damage(20);
            EXPECT_EQ(b.parts->destroyedBody, 1);
        }
        // Each case gets a fresh fixture. The SetUp after the last case is the one that the test
        // framework's own TearDown ends.
        TearDown();
        SetUp();
    }
}

TEST_F(RobotPartsTest, EffectPoolCyclesThroughItsEntriesWithoutAllocating) {
    game::ParticlePool* pool = nullptr;
    std::vector<engine::ParticleSystem*> breaks;
    engine::GameObject* spot = nullptr;
    Load([&](engine::Scene& s) {
        auto& go = s.CreateGameObject("Pool");
        pool = &go.AddComponent<game::ParticlePool>();
        for (int i = 0; i < 4; ++i) {
            auto& e = s.CreateGameObject("Break", &go.transform());
            auto& ps = e.AddComponent<engine::ParticleSystem>();
            ps.maxParticles = 8;
            breaks.push_back(&ps);
            pool->particles.emplace_back(&e);
        }
        pool->hitVFX.emplace_back(&s.CreateGameObject("Hit", &go.transform()))
            .get()
            ->AddComponent<engine::ParticleSystem>();
        spot = &s.CreateGameObject("Spot");
    });
    ASSERT_EQ(game::ParticlePool::Instance, pool);
    // One warm round so every particle buffer exists, then ten plays in a row.
    for (int i = 0; i < 4; ++i) pool->PlayParticle(spot->transform(), glm::vec4(1.0f));
    // Counting starts after the scene and the warm round, so only the ten moves and plays are
    // measured. PlayHit had no warm round, so its first play counts too.
    testsupport::CountAllocations counter;
    for (int i = 0; i < 10; ++i) {
        spot->transform().SetPosition({static_cast<float>(i), 0.0f, 0.0f});
        pool->PlayParticle(spot->transform(), {0.0f, 1.0f, 0.0f, 1.0f});
        pool->PlayHit(spot->transform());
    }
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(pool->currentParticle, (4 + 10) % 4);
    EXPECT_EQ(pool->currentHit, 0);
    // The last four plays were i = 6..9 on entries 2, 3, 0, 1.
    EXPECT_FLOAT_EQ(breaks[2]->transform().position().x, 6.0f);
    EXPECT_FLOAT_EQ(breaks[1]->transform().position().x, 9.0f);
    EXPECT_EQ(breaks[0]->startColor, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(breaks[3]->isPlaying());
}

TEST_F(RobotPartsTest, EmptyEffectPoolPlaysNothingAndASecondPoolRemovesItself) {
    game::ParticlePool* first = nullptr;
    // A Ref reads as empty once its component is destroyed, where a raw pointer would dangle.
    engine::Ref<game::ParticlePool> second;
    engine::GameObject* spot = nullptr;
    Load([&](engine::Scene& s) {
        first = &s.CreateGameObject("Pool").AddComponent<game::ParticlePool>();
        second = &s.CreateGameObject("Pool 2").AddComponent<game::ParticlePool>();
        spot = &s.CreateGameObject("Spot");
    });
    EXPECT_EQ(game::ParticlePool::Instance, first);
    EXPECT_FALSE(second) << "removed at the end of its first frame";
    first->PlayParticle(spot->transform(), glm::vec4(1.0f));
    first->PlayHit(spot->transform());
    // Without entries there is nothing to step through, so the index stays at 0; wrapping it by a
    // size of 0 would be undefined.
    EXPECT_EQ(first->currentParticle, 0);
}

}  // namespace
