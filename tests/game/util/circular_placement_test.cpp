#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/util/CircleSpawner.h"
#include "game/util/CircularObjectPlacer.h"

namespace game {

// Reaches the placer's private operations.
class CircularObjectPlacerAccess {
public:
    static void UpdateObjectPositions(CircularObjectPlacer& p) { p.UpdateObjectPositions(); }
    static void RotateObjects(CircularObjectPlacer& p) { p.RotateObjects(); }
    static void CreateObjects(CircularObjectPlacer& p) { p.CreateObjects(); }
    // Returned by reference so that tests can both read the default and set a new speed.
    static float& rotationSpeed(CircularObjectPlacer& p) { return p.rotationSpeed; }
};

}  // namespace game

namespace {

using game::CircularObjectPlacer;
using Access = game::CircularObjectPlacerAccess;

class CircularPlacement : public ::testing::Test {
protected:
    CircularPlacement() : eng(platform, {MAGBOTS_ASSET_DIR}) {
        eng.scenes().Register(0, "Test", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        // The scene is registered, loaded and run before activeScene is asked to hold the placer.
        eng.Run(0.0);
        placer = &eng.activeScene().CreateGameObject("Placer").AddComponent<CircularObjectPlacer>();
    }

    // Appends to the placer's list but leaves objectCount alone. Each item starts at (100, 100,
    // 100), far off any tested circle, so an item that was never placed is easy to tell.
    std::vector<engine::Transform*> MakeObjects(int n) {
        std::vector<engine::Transform*> out;
        for (int i = 0; i < n; ++i) {
            engine::Transform& t = eng.activeScene().CreateGameObject("Item").transform();
            t.SetPosition({100, 100, 100});
            placer->objects.emplace_back(t);
            out.push_back(&t);
        }
        return out;
    }

    // A tolerance is needed because the float cosine of 90 degrees is not exactly 0.
    static void ExpectNear(const glm::vec3& got, const glm::vec3& want) {
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        EXPECT_NEAR(got.z, want.z, 1e-4f);
    }

    // Declared before eng, which is constructed from it and must be destroyed first.
    engine::HeadlessPlatform platform;
    engine::Engine eng;
    CircularObjectPlacer* placer = nullptr;
};

TEST_F(CircularPlacement, DefaultsAsDesigned) {
    EXPECT_EQ(placer->objectCount, 10);
    EXPECT_EQ(placer->radius, 5.0f);
    EXPECT_EQ(Access::rotationSpeed(*placer), 1.0f);
    game::CircleSpawner& spawner = placer->gameObject().AddComponent<game::CircleSpawner>();
    EXPECT_EQ(spawner.numberOfObjects, 20);
    EXPECT_EQ(spawner.radius, 5.0f);
    EXPECT_TRUE(spawner.spawnObject.empty());
}

TEST_F(CircularPlacement, FourObjectsStartOnPlusXAndTurnTowardsPlusZ) {
    placer->objectCount = 4;
    auto items = MakeObjects(4);
    Access::UpdateObjectPositions(*placer);
    ExpectNear(items[0]->position(), {5, 0, 0});
    ExpectNear(items[1]->position(), {0, 0, 5});
    ExpectNear(items[2]->position(), {-5, 0, 0});
    ExpectNear(items[3]->position(), {0, 0, -5});
}

TEST_F(CircularPlacement, CircleIsCentredOnTheOwnWorldPositionAndStaysHorizontal) {
    placer->transform().SetPosition({1, 2, 3});
    placer->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));  // ignored
    placer->objectCount = 3;
    placer->radius = 2.0f;
    auto items = MakeObjects(3);
    Access::UpdateObjectPositions(*placer);
    for (int i = 0; i < 3; ++i) {
        const float a = static_cast<float>(i) * glm::two_pi<float>() / 3.0f;
        ExpectNear(items[i]->position(),
                   glm::vec3(1, 2, 3) + glm::vec3(std::cos(a) * 2.0f, 0, std::sin(a) * 2.0f));
    }
}

TEST_F(CircularPlacement, NothingMovesWithoutCountOrObjects) {
    auto items = MakeObjects(2);
    for (int count : {0, -3}) {
        placer->objectCount = count;
        Access::UpdateObjectPositions(*placer);
        ExpectNear(items[0]->position(), {100, 100, 100});
    }
    placer->objects.clear();
    placer->objectCount = 4;
    Access::UpdateObjectPositions(*placer);  // empty list: nothing to do, no fault
    Access::CreateObjects(*placer);
    EXPECT_TRUE(placer->objects.empty());
}

TEST_F(CircularPlacement, AShortListOrADestroyedEntryIsSkipped) {
    placer->objectCount = 4;
    auto items = MakeObjects(2);  // fewer entries than objectCount
    eng.Destroy(items[0]->gameObject());
    eng.Tick();
    Access::UpdateObjectPositions(*placer);
    // Index 1 of 4 is 90 degrees. Spacing by the list length of 2 would give (-5, 0, 0) instead.
    ExpectNear(items[1]->position(), {0, 0, 5});  // still the spacing of four
}

TEST_F(CircularPlacement, RotateTurnsAboutLocalUpBySpeedTimesFrameDelta) {
    Access::rotationSpeed(*placer) = 90.0f;  // degrees per second
    eng.Tick();                              // one 1/60 s frame
    Access::RotateObjects(*placer);
    // About 1.5 degrees for one frame; the check also fails if Tick itself turned the placer.
    const float expected = 90.0f * eng.time().deltaTime();
    const glm::vec3 fwd = placer->transform().forward();
    // A positive turn about +y brings forward (+z) towards +x.
    EXPECT_NEAR(glm::degrees(std::atan2(fwd.x, fwd.z)), expected, 1e-3f);
    EXPECT_NEAR(fwd.y, 0.0f, 1e-6f);
}

}  // namespace
