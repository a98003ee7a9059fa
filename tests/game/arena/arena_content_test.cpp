// The arena as content: ground, gate, stand and start; the baked mesh reaches every marker the fight
// uses; the director's references; and the arena checks of levelcheck, good data and broken data.
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "engine/motion/Animator.h"
#include "game/arena/ArenaPatrolling.h"
#include "game/arena/LevelManager.h"
#include "game/arena/RankingList.h"
#include "game/levels/Diagnostics.h"

namespace {

using arenatest::ArenaTest;
using game::content::ArenaRefs;
using game::content::ArenaUiRefs;
using game::content::Diagnostics;

// Builds the arena in code and checks it both as a running scene and through the validators that
// report on its data. Most tests first call RegisterCast, then LoadArena, which fills arena_ and
// ui_ and runs one frame, so bakes and Starts are done before anything is read. Validators and the
// cast reader write to a Diagnostics object, and the tests look there for a JSON-style pointer
// plus a fragment of the message. The broken-arena test goes its own way: it stops before the
// first frame and renews the engine for each case.
class ArenaContentTest : public ArenaTest {
protected:
    // Every template the default cast names, as bare objects, so the arena builds without warnings.
    void RegisterCast() {
        // A default-constructed cast supplies the names, not Arena.json, so the tests that expect
        // no diagnostics also rely on these defaults covering what the arena asks for.
        const game::content::ArenaCast cast;
        std::vector<std::string> names = cast.enemies;
        for (const std::string& n :
             {cast.shieldPowerUp, cast.damagePowerUp, cast.fireratePowerUp, cast.healPowerUp})
            names.push_back(n);
        for (const std::string& n : cast.weaponPickUps) names.push_back(n);
        names.push_back(cast.gateWeapon);
        // The factory captures its name by value because it can run long after this function
        // returns, when the names vector and the loop variable are gone.
        for (const std::string& n : names)
            eng_->templates().Register(
                n, [n](engine::Scene& s) -> engine::GameObject& { return s.CreateGameObject(n); });
    }
    // Templates must be registered before this call if the test expects a quiet build. The
    // director is created with its arena flag off and is not linked to the arena here; only the
    // director test calls LinkArena.
    void LoadArena() {
        Load([this](engine::Scene& s) {
            Director(s, false);
            arena_ = game::content::BuildArena(s);
            ui_ = game::content::BuildArenaUi(s);
        });
    }
    // These point into the scene loaded last, so they must be filled again whenever a test loads
    // another one.
    ArenaRefs arena_;
    ArenaUiRefs ui_;
};

TEST_F(ArenaContentTest, GroundGateStandAndStartAreThere) {
    RegisterCast();
    // The capture has to exist before the arena is loaded, or warnings from the build and the
    // first frame would go uncounted.
    engine::Log::Capture log;
    LoadArena();
    // The streamed text is evaluated only when the check fails, so front() is not called on the
    // empty log of a passing run.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0u) << log.lines().front().text;
    ASSERT_NE(arena_.ground, nullptr);
    EXPECT_TRUE(arena_.ground->CompareTag("Ground"));
    EXPECT_FALSE(arena_.robotStand->activeSelf()) << "shown only at the reveal";
    EXPECT_TRUE(arena_.arenaStart->activeInHierarchy());
    // The first level fights one enemy: only its platform shows until the enemies arrive.
    for (std::size_t i = 0; i < arena_.platforms.size(); ++i)
        EXPECT_EQ(arena_.platforms[i]->activeSelf(), i == 0) << i;
    // Platforms and spawn points are paired by index, so their counts must agree.
    EXPECT_EQ(arena_.spawnPoints.size(), arena_.platforms.size());

    // The gate opens when its bool is set, and swings both wings inward (toward +z).
    auto* animator = arena_.gate->GetComponent<engine::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->HasParameter("gate"));
    engine::Transform* left = arena_.gate->transform().Find("WingL");
    engine::Transform* right = arena_.gate->transform().Find("WingR");
    ASSERT_TRUE(left && right);
    // The wings mirror each other: the left one extends along its local +x and the right one along
    // its local -x, which is why opposite vectors are transformed below. Closed, the wing lies
    // across the gate, so z is about 0; a z above 0.9 later means it points within about 26
    // degrees of +z.
    const glm::vec3 leftTipClosed = left->TransformDirection({1, 0, 0});
    EXPECT_NEAR(leftTipClosed.z, 0.0f, 1e-4f);
    animator->SetBool("gate", true);
    // The animator needs frames to leave its closed state: 1.5 s is 90 frames at the fixture's 60
    // per second.
    Seconds(1.5);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_GT(left->TransformDirection({1, 0, 0}).z, 0.9f) << "the left wing swings into the arena";
    EXPECT_GT(right->TransformDirection({-1, 0, 0}).z, 0.9f) << "the right wing swings into the arena";
}

TEST_F(ArenaContentTest, DirectorGetsStandStartGateAndHolderAndTheStandFollowsTheHologramSpawn) {
    Load([this](engine::Scene& s) {
        game::GameManager& gm = Director(s, false);
        engine::GameObject& spawn = s.CreateGameObject("HologramSpawnPoint");
        spawn.transform().SetLocalPosition({4.0f, 0.0f, -2.0f});
        gm.hologramSpawnPoint = &spawn;
        arena_ = game::content::BuildArena(s);
        game::content::LinkArena(arena_, gm);
        spawn.transform().SetPosition({-3.0f, 0.0f, 5.0f});  // the level's robot marker moves it
    });
    game::GameManager& gm = *game::GameManager::instance;
    EXPECT_EQ(gm.robotStand.get(), arena_.robotStand);
    EXPECT_EQ(gm.hologramSpawnPoint2.get(), arena_.arenaStart);
    EXPECT_EQ(gm.gate.get(), arena_.gate);
    EXPECT_EQ(gm.weaponHolder.get(), arena_.weaponHolder);
    const glm::vec3 stand = arena_.robotStand->transform().position();
    EXPECT_NEAR(glm::distance(stand, glm::vec3(-3.0f, 0.0f, 5.0f)), 0.0f, 1e-4f);
}

TEST_F(ArenaContentTest, MeshReachesEveryMarkerAndFlowsAroundCover) {
    RegisterCast();
    LoadArena();
    // The bake happens in the first frame, which LoadArena has already run. Without a good bake
    // every query below would fail for the same reason, so the test stops here and prints the
    // bake's error.
    ASSERT_TRUE(arena_.surface->lastBake().ok) << arena_.surface->lastBake().error;
    engine::NavWorld& nav = scene_->System<engine::NavWorld>();
    const glm::vec3 start = arena_.arenaStart->transform().position();
    glm::vec3 hit;
    ASSERT_TRUE(nav.SamplePosition(start, 0.3f, hit));
    auto onMeshAndReachable = [&](engine::GameObject* marker) {
        // Dropping the height puts the query at floor level, so a marker raised above the ground
        // is not reported as off the mesh within the small 0.3 radius.
        const glm::vec3 p = marker->transform().position() * glm::vec3(1, 0, 1);
        glm::vec3 h;
        EXPECT_TRUE(nav.SamplePosition(p, 0.3f, h)) << marker->name << " is off the mesh";
        EXPECT_TRUE(nav.HasPath(start, p)) << marker->name << " cannot be reached from the start";
    };
    for (auto* m : arena_.spawnPoints) onMeshAndReachable(m);
    for (auto* m : arena_.patrolPoints) onMeshAndReachable(m);
    for (auto* m : arena_.weaponPlaces) onMeshAndReachable(m);
    for (auto* m : arena_.powerUpPlaces) onMeshAndReachable(m);
    onMeshAndReachable(arena_.weaponHolder);
    // The pillar in the middle is cut out of the mesh: its centre has no walkable polygon near it.
    engine::GameObject* pillar = scene_->Find("Pillar");
    ASSERT_NE(pillar, nullptr);
    // The radius is wider than the 0.3 used for markers, which makes this refusal stricter: no
    // walkable point may lie within 0.5 of the pillar's centre.
    EXPECT_FALSE(nav.SamplePosition(pillar->transform().position() * glm::vec3(1, 0, 1), 0.5f, hit));
    // Outside the fence there is no mesh at all.
    EXPECT_FALSE(nav.HasPath(start, start + glm::vec3(0.0f, 0.0f, -8.0f)));
}

TEST_F(ArenaContentTest, TheShippedArenaPassesItsChecks) {
    RegisterCast();
    LoadArena();
    Diagnostics d;
    game::content::ValidateArena(*scene_, "Arena", d);
    EXPECT_TRUE(d.empty()) << d.ToString();
    EXPECT_EQ(arena_.levelManager->robots.size(), 5u);
    EXPECT_EQ(arena_.patrolling->placed().size(), 3u) << "one of each timed power-up";
}

// levelcheck's view: the shipped arena built into a scene that never runs, with its cast and tuning.
TEST_F(ArenaContentTest, TheShippedArenaCheckFindsMissingCastAndPassesWithIt) {
    // This check must run before RegisterCast, while the engine does not yet know the cast's
    // templates; registering first would leave nothing to find.
    Diagnostics before;
    game::content::ValidateShippedArena(*eng_, before);
    EXPECT_TRUE(before.Contains("/cast/enemies/0", "unknown enemy template \"Enemy/Gunner\""))
        << before.ToString();
    EXPECT_TRUE(before.Contains("/cast/gateWeapon", "unknown weapon pick-up template")) << before.ToString();
    EXPECT_TRUE(before.Contains("/ArenaPatrolling/pu_shield", "unknown power-up template"))
        << before.ToString();
    RegisterCast();
    // A second object is needed because the first still holds the entries for the missing
    // templates.
    Diagnostics after;
    game::content::ValidateShippedArena(*eng_, after);
    EXPECT_TRUE(after.empty()) << after.ToString();
}

TEST_F(ArenaContentTest, TheShippedArenaDataReadsCleanly) {
    std::string error;
    const auto json = eng_->resources().LoadJson("Arena", &error);
    ASSERT_TRUE(json) << error;
    game::content::ArenaCast cast;
    Diagnostics d;
    game::content::ReadArenaCast(*json, "Arena.json", cast, d);
    EXPECT_TRUE(d.empty()) << d.ToString();
    EXPECT_EQ(cast.enemies.size(), 5u);
    EXPECT_EQ(cast.hpUpgradeEveryLevel, 35);
    EXPECT_EQ(cast.opponentNames.size(), 20u);
}

// Faulty arena data: each fault is named by its pointer and the field keeps its default.
TEST(ArenaData, FaultsAreNamedAndKeepTheDefaults) {
    struct Case {
        const char* json;
        const char* pointer;
        const char* fragment;
    };
    const Case cases[] = {
        {R"({"hpUpgradeEveryLevel": -5})", "/hpUpgradeEveryLevel", "whole number"},
        {R"({"spawnShield": 1.5})", "/spawnShield", "whole number"},
        {R"({"enemies": "Enemy/Gunner"})", "/enemies", "array"},
        {R"({"enemies": ["Enemy/Gunner", 3]})", "/enemies/1", "expected a string of 1..64 characters"},
        {R"({"gateWeapon": ""})", "/gateWeapon", "template name"},
        {R"({"opponentNames": []})", "/opponentNames", "at least one name"},
        {R"({"spawnShild": 1})", "/spawnShild", "unknown field"},
        {R"([1, 2])", "", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        game::content::ArenaCast cast;
        Diagnostics d;
        game::content::ReadArenaCast(nlohmann::json::parse(c.json), "Arena.json", cast, d);
        EXPECT_TRUE(d.Contains(c.pointer, c.fragment)) << d.ToString();
        EXPECT_EQ(cast.hpUpgradeEveryLevel, 50);
        EXPECT_EQ(cast.spawnShield, 1);
        EXPECT_EQ(cast.gateWeapon, "Pickup/Weapon/minigun");
    }
}

// Each broken arena gives its own message at its own pointer.
TEST_F(ArenaContentTest, ChecksRefuseBrokenArenas) {
    RegisterCast();
    struct Case {
        const char* what;
        std::function<void(ArenaRefs&, ArenaUiRefs&, engine::Scene&)> breakIt;
        const char* pointer;
        const char* fragment;
    };
    // The expected messages follow from five enemies and three power-ups. Ranking needs 5 + 1 = 6
    // rows because the player has one too.
    const Case cases[] = {
        {"spawn points",
         [](ArenaRefs& a, ArenaUiRefs&, engine::Scene&) { a.levelManager->spawnPoints.resize(3); },
         "/LevelManager/spawnPoints", "3 spawn points for up to 5 enemies"},
        {"platforms", [](ArenaRefs& a, ArenaUiRefs&, engine::Scene&) { a.levelManager->platforms.resize(2); },
         "/LevelManager/platforms", "2 platforms for up to 5 enemies"},
        {"rows", [](ArenaRefs&, ArenaUiRefs& u, engine::Scene&) { u.board->ranks.resize(4); },
         "/RankingList/ranks", "4 ranking rows for up to 5 enemies and the player (6 needed)"},
        {"patrol points",
         [](ArenaRefs& a, ArenaUiRefs&, engine::Scene&) {
             a.patrolling->patrolPoints.resize(4);
             // Points in use do not count as free: 4 points minus the 2 marked here leaves 2 for 3
             // power-ups.
             a.patrolling->usedTransforms = {0, 1};
         },
         "/ArenaPatrolling/patrolPoints", "2 free patrol points for 3 power-ups"},
        {"unknown template",
         [](ArenaRefs& a, ArenaUiRefs&, engine::Scene&) { a.levelManager->robots[1] = "Enemy/Nope"; },
         "/LevelManager/robots/1", "unknown template \"Enemy/Nope\""},
        {"unknown power-up",
         [](ArenaRefs& a, ArenaUiRefs&, engine::Scene&) { a.patrolling->pu_damage = "PU/Nope"; },
         "/ArenaPatrolling/pu_damage", "unknown power-up template"},
        {"walled-off spawn point",
         [](ArenaRefs& a, ArenaUiRefs&, engine::Scene& s) {
             // A ring of walls around the second spawn point cuts it off from the rest of the floor.
             const glm::vec3 c = a.spawnPoints[1]->transform().position();
             // The four walls close without gaps. Each is centred 2.5 units from the point and
             // reaches 3 units either way, past the outer face of its neighbours at 2.5 + 0.3 =
             // 2.8. A centre height of 0.75 rests a 1.5 high wall on the point's own level.
             ArenaTest::Wall(s, c + glm::vec3(0, 0.75f, 2.5f), {6.0f, 1.5f, 0.6f});
             ArenaTest::Wall(s, c + glm::vec3(0, 0.75f, -2.5f), {6.0f, 1.5f, 0.6f});
             ArenaTest::Wall(s, c + glm::vec3(2.5f, 0.75f, 0), {0.6f, 1.5f, 6.0f});
             ArenaTest::Wall(s, c + glm::vec3(-2.5f, 0.75f, 0), {0.6f, 1.5f, 6.0f});
         },
         "/LevelManager/spawnPoints/1", "cannot be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Renewing the fixture by hand keeps one case's damage out of the next. The framework's
        // own SetUp and TearDown still pair up, since each pass ends with the fixture set up. The
        // new engine has no templates, hence the registration that follows.
        TearDown();
        SetUp();
        RegisterCast();
        // Checked as levelcheck does: built, before its first frame.
        LoadNow(1, [&](engine::Scene& s) {
            // LoadNow is used directly because Load would run a frame, so scene_ has to be set
            // here as Load otherwise does.
            scene_ = &s;
            Director(s, false);
            arena_ = game::content::BuildArena(s);
            ui_ = game::content::BuildArenaUi(s);
            c.breakIt(arena_, ui_, s);
            // Walls made after the arena count only if they shape the bake: collect from the scene.
            arena_.surface->collectObjects = engine::NavMeshSurface::CollectObjects::All;
        });
        Diagnostics d;
        game::content::ValidateArena(*scene_, "Arena", d);
        EXPECT_TRUE(d.Contains(c.pointer, c.fragment)) << d.ToString();
        // Exactly one error is allowed, so a single fault must not set off other checks: cutting
        // the spawn points to 3, for instance, may not also produce a complaint about platforms.
        EXPECT_EQ(d.ErrorCount(), 1u) << d.ToString();
    }
}

}  // namespace
