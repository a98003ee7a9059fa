// Power-ups: shield, damage and fire-rate boosts for their durations (also stacked), the heal in
// percent of full health, pick-ups that disappear on contact; and the tuning assets' error reports.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "combat_fixture.h"
#include "engine/render/ParticleSystem.h"
#include "game/arena/PowerUP.h"
#include "game/arena/PowerUpHandler.h"
#include "game/arena/SO_PowerUP.h"

namespace {

using combattest::Bot;
using combattest::CombatTest;
using game::PowerUpHandler;
using game::PowerUPs;
using game::SO_PowerUP;

// Tests timed boosts, healing and pick-ups through PowerUpHandler, then the reading of the two
// tuning tables from JSON. The scene tests start a boost by a direct call or by a trigger contact,
// step the clock with Seconds or Frames, and compare the robot's fields with worked values. The
// durations here are 2 s and the factors 2, so a step of 2.1 s lands just past the end of a boost.
// The asset tests need no arena: they feed good and bad JSON to FromJson or Load and check the
// corrected values together with the reported problems.
std::shared_ptr<const SO_PowerUP> Tuning() {
    SO_PowerUP p;
    p.shieldLength = 2.0f, p.shieldPower = 2.0f;
    p.damageBoostLength = 2.0f, p.damageBoostMultiplication = 2.0f;
    p.rateLength = 2.0f, p.rateMultiplication = 2.0f;
    p.HpHealPercantage = 25;
    return std::make_shared<const SO_PowerUP>(p);
}

class PowerUpTest : public CombatTest {
protected:
    void SetUpRobot() {
        Load([&](engine::Scene& s) {
            b_ = MakeBot(s, false, glm::vec3(0.0f));
            b_.robot->SetEnabled(false);  // no searches or attacks: only the fields matter here
            handler_ = &b_.go->AddComponent<PowerUpHandler>();
            handler_->robot = b_.robot;
            handler_->powerup = Tuning();
            auto vfx = [&](const char* name) {
                auto& ps =
                    s.CreateGameObject(name, &b_.go->transform()).AddComponent<engine::ParticleSystem>();
                ps.looping = true;
                return &ps;
            };
            handler_->shieldVFX = vfx("Shield");
            handler_->damageVFX = vfx("Damage");
            handler_->firerateVFX = vfx("Rate");
            handler_->heal = vfx("Heal");
        });
        b_.robot->MaxHealth(200), b_.robot->CurrentHealth(200);
    }
    engine::GameObject& PickUp(PowerUPs kind, glm::vec3 at, bool tagged = true) {
        engine::GameObject& go = scene_->CreateGameObject("PowerUp");
        if (tagged) go.tag = "PowerUP";
        go.transform().SetLocalPosition(at);
        go.AddComponent<engine::SphereCollider>(glm::vec3(0.0f, 1.0f, 0.0f), 0.5f).SetIsTrigger(true);
        go.AddComponent<game::PowerUP>().powerUP = kind;
        return go;
    }
    Bot b_;
    PowerUpHandler* handler_ = nullptr;
};

TEST_F(PowerUpTest, ShieldHalvesHitsForItsDuration) {
    SetUpRobot();
    handler_->ShieldBoost();
    EXPECT_TRUE(handler_->shieldVFX->isPlaying());
    // Shield power 2 turns the hit of 10 into 5. After the shield has ended the same hit costs the
    // full 10, from 195 to 185.
    b_.robot->Damage(10);
    EXPECT_EQ(b_.robot->CurrentHealth(), 195);
    Seconds(2.1);
    EXPECT_FLOAT_EQ(b_.robot->shieldMultiplication, 1.0f);
    EXPECT_FALSE(handler_->shieldVFX->isPlaying());
    b_.robot->Damage(10);
    EXPECT_EQ(b_.robot->CurrentHealth(), 185);
}

// Each boost wears its own look exactly while a boost of its kind runs; a stacked second boost of
// the same kind keeps the look on until the later one ends.
TEST_F(PowerUpTest, EachBoostLookShowsWhileItsBoostRuns) {
    SetUpRobot();
    engine::GameObject* looks[3] = {};
    for (int i = 0; i < 3; ++i) {
        looks[i] = &scene_->CreateGameObject("Look", &b_.go->transform());
        looks[i]->SetActive(false);
    }
    handler_->shieldLook = looks[0];
    handler_->damageLook = looks[1];
    handler_->firerateLook = looks[2];
    auto shown = [&] {
        return std::array<bool, 3>{looks[0]->activeSelf(), looks[1]->activeSelf(), looks[2]->activeSelf()};
    };
    // Clock of this test: damage boosts start at 0 s and 1 s and end at 2 s and 3 s, the fire-rate
    // boost runs from 1 s to 3 s and the shield from 2.5 s to 4.5 s. The looks are read at 2.5 s,
    // 3.2 s and 4.7 s, between those ends and not on them.
    handler_->DamageBoost();
    EXPECT_EQ(shown(), (std::array<bool, 3>{false, true, false}));
    Seconds(1.0);
    handler_->DamageBoost();
    handler_->FireRate();
    handler_->Health();  // instant: no look of its own
    EXPECT_EQ(shown(), (std::array<bool, 3>{false, true, true}));
    Seconds(1.5);  // the first damage boost ended, the second still runs
    EXPECT_EQ(shown(), (std::array<bool, 3>{false, true, true}));
    handler_->ShieldBoost();
    EXPECT_EQ(shown(), (std::array<bool, 3>{true, true, true}));
    Seconds(0.7);
    EXPECT_EQ(shown(), (std::array<bool, 3>{true, false, false}));
    Seconds(1.5);
    EXPECT_EQ(shown(), (std::array<bool, 3>{false, false, false}));
    handler_->ShieldBoost();
    b_.go->SetActive(false);  // the robot destroyed: boosts stop, looks go with them
    EXPECT_FALSE(looks[0]->activeSelf());
}

TEST_F(PowerUpTest, DamageBoostDoublesAndRestoresAlsoWhenStacked) {
    SetUpRobot();
    b_.robot->currentDamage = 8.0f;
    handler_->DamageBoost();
    EXPECT_FLOAT_EQ(b_.robot->currentDamage, 16.0f);
    EXPECT_TRUE(b_.robot->damageBoosted);
    Seconds(2.1);
    EXPECT_FLOAT_EQ(b_.robot->currentDamage, 8.0f);
    EXPECT_FALSE(b_.robot->damageBoosted);
    // A second boost while one runs multiplies again; the later end restores half the boosted value.
    handler_->DamageBoost();
    Seconds(1.0);
    handler_->DamageBoost();
    EXPECT_FLOAT_EQ(b_.robot->currentDamage, 32.0f);
    // The first boost ends at 2 s and is read at 2.1 s, the second ends at 3 s and is read at 3.1
    // s. Both readings have to be 8. Halving the current value at each end would give 16 and then
    // 8; putting back the value each boost started from would give 8 and then 16.
    Seconds(1.1);
    EXPECT_FLOAT_EQ(b_.robot->currentDamage, 8.0f) << "first end";
    Seconds(1.0);
    EXPECT_FLOAT_EQ(b_.robot->currentDamage, 8.0f) << "second end: 16 x 0.5";
    EXPECT_EQ(handler_->activeBoosts(), 0u);
}

TEST_F(PowerUpTest, FireRateBoostHalvesTheIntervalAndStackedBoostsEndAtThePreBoostValue) {
    SetUpRobot();
    b_.robot->fireRate = 1.0f;
    handler_->FireRate();
    EXPECT_FLOAT_EQ(b_.robot->fireRate, 0.5f);
    Seconds(1.0);
    handler_->FireRate();
    EXPECT_FLOAT_EQ(b_.robot->fireRate, 0.25f);
    // A shorter interval means faster attacks, so the boost divides: 1 to 0.5 to 0.25. The first
    // end already returns the full 1.0, and the second must not fall back to the 0.5 it started
    // from.
    Seconds(1.1);
    EXPECT_FLOAT_EQ(b_.robot->fireRate, 1.0f);
    Seconds(1.0);
    EXPECT_FLOAT_EQ(b_.robot->fireRate, 1.0f);
    EXPECT_FALSE(b_.robot->firerateBoosted);
}

TEST_F(PowerUpTest, HealthPickUpHealsAQuarterOfFullHealthCappedAtFull) {
    SetUpRobot();
    b_.robot->CurrentHealth(120);
    handler_->Health();
    EXPECT_EQ(b_.robot->CurrentHealth(), 170);
    // 170 + 50 would be 220; the heal is cut at the full 200.
    handler_->Health();
    EXPECT_EQ(b_.robot->CurrentHealth(), 200);
    EXPECT_TRUE(handler_->heal->isPlaying());
}

TEST_F(PowerUpTest, EveryPickUpDisappearsOnContactAlsoOneWithoutEffect) {
    SetUpRobot();
    engine::GameObject& shield = PickUp(PowerUPs::shield, {0.0f, 0.0f, 0.0f});
    // A value outside the named kinds: the object is still consumed, but no boost starts. That is
    // why one active boost, the shield, is expected at the end.
    engine::GameObject& odd = PickUp(static_cast<PowerUPs>(7), {0.0f, 0.0f, 0.0f});
    engine::GameObject& untagged = PickUp(PowerUPs::damageBoost, {0.0f, 0.0f, 0.0f}, false);
    Frames(3);
    EXPECT_FALSE(shield.activeSelf()) << "taken";
    EXPECT_FALSE(odd.activeSelf()) << "an unknown kind is taken too";
    EXPECT_TRUE(untagged.activeSelf()) << "only \"PowerUP\" objects count";
    EXPECT_FLOAT_EQ(b_.robot->shieldMultiplication, 2.0f);
    EXPECT_EQ(handler_->activeBoosts(), 1u);
}

TEST_F(PowerUpTest, BoostsStopWithoutRestoringWhenTheRobotIsSwitchedOff) {
    SetUpRobot();
    b_.robot->currentDamage = 8.0f;
    handler_->DamageBoost();
    // Switching the object off drops the running boost at once. The wait of 2.5 s goes past its
    // normal end to show that nothing writes to the damage afterwards, so it stays at 16.
    b_.go->SetActive(false);
    Seconds(2.5);
    EXPECT_FLOAT_EQ(b_.robot->currentDamage, 16.0f);
    EXPECT_EQ(handler_->activeBoosts(), 0u);
}

TEST_F(PowerUpTest, APickUpTouchedByTwoRobotsInOneStepGivesOneEffect) {
    SetUpRobot();
    PowerUpHandler* other = nullptr;
    Bot second;
    engine::GameObject* pickup = nullptr;
    // This second Load replaces the scene from SetUpRobot, so b_ and handler_ are assigned anew.
    // No effects or looks are wired to these handlers; the boost has to work without them.
    Load([&](engine::Scene& s) {
        b_ = MakeBot(s, false, glm::vec3(0.0f));
        second = MakeBot(s, false, {0.6f, 0.0f, 0.0f});
        for (Bot* b : {&b_, &second}) {
            b->robot->SetEnabled(false);
            b->robot->currentDamage = 8.0f;
        }
        handler_ = &b_.go->AddComponent<PowerUpHandler>();
        handler_->robot = b_.robot;
        handler_->powerup = Tuning();
        other = &second.go->AddComponent<PowerUpHandler>();
        other->robot = second.robot;
        other->powerup = Tuning();
        // Parked 10 units away, out of reach of both robots, so that it is not taken while the
        // scene loads.
        pickup = &PickUp(PowerUPs::damageBoost, glm::vec3(0.0f, 0.0f, 10.0f));
    });
    // The body boxes span -0.5 to 0.5 and 0.1 to 1.1 along x, and the sphere -0.2 to 0.8, so it
    // overlaps both.
    pickup->transform().SetPosition({0.3f, 0.0f, 0.0f});  // between both robots at once
    Frames(2);
    EXPECT_EQ(handler_->activeBoosts() + other->activeBoosts(), 1u);
    // One boosted and one plain robot make 16 + 8 = 24; two boosts would make 32. Comparing the
    // sum leaves open which robot gets the effect.
    EXPECT_FLOAT_EQ(b_.robot->currentDamage + second.robot->currentDamage, 24.0f);
}

TEST(PowerUpAsset, ReadsFieldsAndReportsEachProblemWithFileAndPointer) {
    std::vector<std::string> errors;
    const auto good = nlohmann::json::parse(R"({"shieldLength": 6, "shieldPower": 2, "damageBoostLength": 5,
        "damageBoostMultiplication": 1.5, "rateLength": 4, "rateMultiplication": 3, "HpHealPercantage": 35})");
    const SO_PowerUP p = SO_PowerUP::FromJson(good, "SO_PowerUP.json", errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_FLOAT_EQ(p.damageBoostMultiplication, 1.5f);
    EXPECT_EQ(p.HpHealPercantage, 35);

    const auto bad =
        nlohmann::json::parse(R"({"shieldLength": -1, "shieldPower": 0, "damageBoostLength": "long",
        "rateLength": 4, "rateMultiplication": 2, "HpHealPercantage": 250})");
    const SO_PowerUP q = SO_PowerUP::FromJson(bad, "SO_PowerUP.json", errors);
    // Every faulty field keeps the shipped value (a boost that never ends or a shield that divides
    // by zero is never read); the readable ones are kept.
    const SO_PowerUP shipped = SO_PowerUP::Defaults();
    EXPECT_FLOAT_EQ(q.shieldLength, shipped.shieldLength);
    EXPECT_FLOAT_EQ(q.shieldPower, shipped.shieldPower) << "a zero shield would divide by zero";
    EXPECT_FLOAT_EQ(q.damageBoostLength, shipped.damageBoostLength);
    EXPECT_FLOAT_EQ(q.damageBoostMultiplication, shipped.damageBoostMultiplication);
    EXPECT_FLOAT_EQ(q.rateLength, 4.0f);
    EXPECT_EQ(q.HpHealPercantage, shipped.HpHealPercantage);
    ASSERT_EQ(errors.size(), 5u);
    // In key order, then the missing fields; each names the file, the pointer and the range.
    EXPECT_EQ(errors[0],
              "SO_PowerUP.json: /HpHealPercantage: expected an integer in 0..100 (percent of full "
              "health), got 250 (using the shipped value)");
    EXPECT_NE(errors[1].find("/damageBoostLength: expected a number in 0..60 (seconds), got \"long\""),
              std::string::npos);
    EXPECT_EQ(errors[2],
              "SO_PowerUP.json: /shieldLength: expected a number in 0..60 (seconds), got -1 (using the "
              "shipped value)");
    EXPECT_NE(errors[3].find("/shieldPower: expected a number in 0.1..10 (times), got 0"), std::string::npos);
    EXPECT_NE(errors[4].find("/damageBoostMultiplication: missing"), std::string::npos) << errors[4];
}

TEST(WeaponAsset, ReadsTheTableAndKeepsIntervalsAboveZero) {
    std::vector<std::string> errors;
    const auto json = nlohmann::json::parse(R"({"mgDamage": 6, "mgFRate": 0, "ftDamage": 4, "ftFRate": 0.2,
        "lgDamage": "x", "lgFRate": 0.8, "kickDamage": 12, "kickFRate": 0.9, "dogDamage": 7, "dogFRate": 0.6,
        "punchDamage": -3})");
    const game::SO_Weapon w = game::SO_Weapon::FromJson(json, "SO_Weapon.json", errors);
    // Faulty fields keep the shipped value: every weapon hurts and attacks again, so fights end.
    const game::SO_Weapon shipped = game::SO_Weapon::Defaults();
    EXPECT_FLOAT_EQ(w.mgDamage, 6.0f);
    EXPECT_FLOAT_EQ(w.mgFRate, shipped.mgFRate);
    EXPECT_FLOAT_EQ(w.lgDamage, shipped.lgDamage);
    EXPECT_FLOAT_EQ(w.punchDamage, shipped.punchDamage);
    EXPECT_FLOAT_EQ(w.punchFRate, shipped.punchFRate);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0],
              "SO_Weapon.json: /lgDamage: expected a number in 1..1000 (health per hit), got \"x\" (using "
              "the shipped value)");
    EXPECT_EQ(errors[1],
              "SO_Weapon.json: /mgFRate: expected a number in 0.1..10 (seconds), got 0 (using the shipped "
              "value)");
    EXPECT_EQ(errors[3],
              "SO_Weapon.json: /punchFRate: missing: expected a number in 0.1..10 (seconds) (using the "
              "shipped value)");
    float damage = -1.0f, interval = -1.0f;
    EXPECT_FALSE(w.Lookup(static_cast<game::Weapons>(9), damage, interval));
    EXPECT_EQ(damage, -1.0f) << "a value outside the table changes nothing";
    EXPECT_TRUE(w.Lookup(game::Weapons::kick, damage, interval));
    EXPECT_FLOAT_EQ(interval, 0.9f);
}

TEST(WeaponAsset, ShippedTuningAssetsReadWithoutProblems) {
    engine::Resources resources(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    for (const char* path : {"SO_Weapon", "SO_PowerUP"}) {
        SCOPED_TRACE(path);
        std::string error;
        const auto json = resources.LoadJson(path, &error);
        ASSERT_TRUE(json) << error;
        std::vector<std::string> errors;
        if (std::string_view(path) == "SO_Weapon")
            game::SO_Weapon::FromJson(*json, path, errors);
        else
            SO_PowerUP::FromJson(*json, path, errors);
        // The message after << is built only when the check fails, so front() is not reached on an
        // empty list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST(WeaponAsset, LoadingLogsProblemsOnceAndFallsBackToTheBuiltInTable) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "magbots-combat-assets";
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "SO_Weapon.json") << R"({"mgDamage": 6, "mgFRate": "fast"})"; }
    engine::Resources broken(dir.string());
    engine::Resources empty((dir / "none").string());
    engine::Log::Capture log;
    const auto w = game::SO_Weapon::Load(broken);
    EXPECT_FLOAT_EQ(w->mgDamage, 6.0f) << "readable fields are kept";
    EXPECT_FLOAT_EQ(w->mgFRate, game::SO_Weapon::Defaults().mgFRate);
    EXPECT_TRUE(log.Contains("SO_Weapon.json: /mgFRate: expected a number", engine::LogLevel::Warning));
    const std::size_t lines = log.lines().size();
    EXPECT_EQ(game::SO_Weapon::Load(broken), w) << "cached per file";
    EXPECT_EQ(log.lines().size(), lines) << "reported once";
    const auto fallback = game::SO_Weapon::Load(empty);
    EXPECT_FLOAT_EQ(fallback->mgDamage, game::SO_Weapon::Defaults().mgDamage);
    EXPECT_TRUE(log.Contains("built-in values", engine::LogLevel::Warning));
    game::SO_Weapon::ClearCache();
    std::filesystem::remove_all(dir);
}

}  // namespace
