// The bot's view of a live scene feeds the invariant checks: a small scene built in code with the
// director, the magnet, a lying part and the level spawner, put into states that break (or keep) the
// build phase's invariants, read through Bot::Observe and judged by the checker.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "app/sim/Bot.h"
#include "app/sim/Invariants.h"
#include "app/sim/Thumb.h"
#include "engine/physics/Collider.h"
#include "frame_fixture.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/Magnet.h"

namespace {

class SimProbe : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // Built and woken, but no frame runs: the components' first-frame set-up (which would need the
        // whole game scene) never starts, so the test alone decides their state.
        LoadNow(1, [this](engine::Scene& scene) {
            director_ = &scene.CreateGameObject("GameManager").AddComponent<game::GameManager>();
            spawner_ = &scene.CreateGameObject("LevelSpawnManager").AddComponent<game::LevelSpawnManager>();
            magnet_ = &scene.CreateGameObject("Vehicle").AddComponent<game::Magnet>();
            part_ = &scene.CreateGameObject("Part").AddComponent<game::Collectables>();
        });
        ASSERT_EQ(game::GameManager::instance, director_);
        ASSERT_EQ(game::Magnet::Instance, magnet_);
        spawner_->levelCount = 12;
        spawner_->levelName = 3;
        thumb_ = std::make_unique<sim::Thumb>(*eng_, *platform_);
        bot_ = std::make_unique<sim::Bot>(*eng_, *thumb_, nullptr);
    }

    // Observes the scene and checks it; the failure text, empty while the invariants hold.
    std::string Judge() {
        sim::Snapshot s;
        EXPECT_TRUE(bot_->Observe(s));
        checker_.Check(s);
        return checker_.failure();
    }

    game::GameManager* director_ = nullptr;
    game::LevelSpawnManager* spawner_ = nullptr;
    game::Magnet* magnet_ = nullptr;
    game::Collectables* part_ = nullptr;
    std::unique_ptr<sim::Thumb> thumb_;
    std::unique_ptr<sim::Bot> bot_;
    sim::InvariantChecker checker_;
};

TEST_F(SimProbe, AnEmptyMagnetOnAKnownTemplateHolds) {
    EXPECT_EQ(Judge(), "");
}

TEST_F(SimProbe, APartStillLyingInTheCarriedListIsCaught) {
    // Handed over without ever being pulled in: it never marked itself collected.
    magnet_->Collected(part_->gameObject());
    ASSERT_EQ(magnet_->collectedAmount, 1);
    EXPECT_NE(Judge().find("both carried (entry 0) and lying"), std::string::npos) << checker_.failure();
}

TEST_F(SimProbe, ALoadCountThatDisagreesWithTheListIsCaught) {
    magnet_->collectedAmount = 2;  // nothing in the list
    EXPECT_NE(Judge().find("load count 2 but 0 parts carried"), std::string::npos) << checker_.failure();
}

TEST_F(SimProbe, ATemplateNumberPastTheLevelCountIsCaught) {
    spawner_->levelName = 13;  // "Levels/Level 13" of 12
    EXPECT_NE(Judge().find("level template 12 of 12"), std::string::npos) << checker_.failure();
}

TEST_F(SimProbe, NoDirectorNoObservation) {
    game::GameManager::instance = nullptr;
    sim::Snapshot s;
    EXPECT_FALSE(bot_->Observe(s));
    game::GameManager::instance = director_;
}

// The bot reads the magnet's sphere and the drop area every frame through kept pose walks; each
// read must be the full walk's answer bit for bit, whatever moved since the last one, and also when
// the walk is handed another collider.
using ShapeWalkTest = frametest::FrameTest;

TEST_F(ShapeWalkTest, TheBotsShapeWalksReadWhatTheFullWalkReads) {
    engine::SphereCollider* sphere = nullptr;
    engine::BoxCollider* box = nullptr;
    LoadNow(1, [&](engine::Scene& scene) {
        engine::GameObject& car = scene.CreateGameObject("Vehicle");
        engine::GameObject& arm = scene.CreateGameObject("Arm", &car.transform());
        engine::GameObject& head = scene.CreateGameObject("Magnet", &arm.transform());
        arm.transform().SetLocalPosition({0.0f, 1.0f, 2.0f});
        sphere = &head.AddComponent<engine::SphereCollider>(glm::vec3(0.0f, 0.2f, 0.0f), 1.5f);
        box = &scene.CreateGameObject("DropArea").AddComponent<engine::BoxCollider>(glm::vec3(0.0f),
                                                                                     glm::vec3(4.0f, 1.0f, 3.0f));
    });
    engine::Transform& car = sphere->transform().parent()->parent()->gameObject().transform();
    engine::Transform& arm = *sphere->transform().parent();
    engine::Transform& head = sphere->transform();
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool readBox;  // the walk reads the box this time (else the sphere)
    };
    const Case cases[] = {
        {"first read", [] {}, false},
        {"nothing moved", [] {}, false},
        {"the car drives", [&] { car.SetLocalPosition({3.0f, 0.0f, -1.5f}); }, false},
        {"the car turns", [&] { car.SetLocalRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0))); }, false},
        {"the arm swings", [&] { arm.SetLocalRotation(glm::angleAxis(-0.4f, glm::vec3(1, 0, 0))); }, false},
        {"the head grows", [&] { head.SetLocalScale({1.5f, 1.5f, 1.5f}); }, false},
        {"the radius and centre change", [&] {
             sphere->SetRadius(2.25f);
             sphere->SetCenter({0.1f, 0.0f, 0.3f});
         },
         false},
        {"the car scales", [&] { car.SetLocalScale({2.0f, 1.0f, 0.5f}); }, false},
        {"the walk is handed the box", [] {}, true},
        {"the box again", [] {}, true},
        {"the box moves", [&] { box->transform().SetLocalPosition({-6.0f, 0.0f, 4.0f}); }, true},
        {"back to the sphere after the car moved", [&] { car.SetLocalPosition({-2.0f, 0.5f, 0.0f}); }, false},
        {"the head leaves the arm", [&] { head.SetParent(&car, true); }, false},
        {"the head is moved under the box", [&] { head.SetParent(&box->transform(), false); }, false},
    };
    sim::ShapeWalk walk;
    auto bits = [](const engine::ColliderWorldShape& w) {
        std::array<float, 12> f{w.position.x,    w.position.y,    w.position.z,    w.rotation.w,
                                w.rotation.x,    w.rotation.y,    w.rotation.z,    w.halfExtents.x,
                                w.halfExtents.y, w.halfExtents.z, w.radius,        w.valid() ? 1.0f : 0.0f};
        std::array<std::uint32_t, 12> out{};
        std::memcpy(out.data(), f.data(), sizeof(f));
        return out;
    };
    for (const Case& c : cases) {
        c.apply();
        const engine::Collider& collider = c.readBox ? static_cast<engine::Collider&>(*box) : *sphere;
        EXPECT_EQ(bits(walk.Of(collider)), bits(collider.ComputeWorldShape())) << c.change;
    }
}

}  // namespace
