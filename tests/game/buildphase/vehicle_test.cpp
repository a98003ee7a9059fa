// The vehicle: heading from the floating joystick (and the desktop keys through the same direction),
// the dead zone, stopping at release, fixed speed, clamping to the level's bounds, the model turning,
// the "canMove" animation, purchase feedback, the joystick never starting over a button, and the
// level markers that place the vehicle, the stand camera's target and the hologram.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/motion/Animator.h"
#include "engine/render/CameraRig.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/arena/LevelManager.h"
#include "game/buildphase/FloatingJoy.h"
#include "game/buildphase/PlayerSpawner.h"
#include "game/buildphase/RobotPositioner.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/UiBuilder.h"
#include "game/levels/LevelBounds.h"
#include "vehicle_fixture.h"

namespace {

using namespace vehicletest;

// The stick's knob travel in pixels at the test screen (720 × 1280, canvas scale 1).
constexpr float kTravel = 110.0f;
constexpr glm::vec2 kThumb{360.0f, 400.0f};

class PlayerTest : public VehicleTest {
protected:
    PlayerScript& P() { return *refs_.player; }
    glm::vec3 Pos() { return refs_.vehicle->transform().position(); }
    bool CanMove() { return P().animator->GetBool("canMove"); }
    // Thumb down and dragged by `offset` pixels in the same frame.
    void Drag(glm::vec2 offset) {
        Press(kThumb);
        MoveTo(kThumb + offset);
        Frames(1);
    }
    // Heading of the model: where its forward points on the ground.
    glm::vec3 Facing() { return P().model->rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
};

TEST_F(PlayerTest, StickDrivesAtFixedSpeedAndReleaseStopsAtOnce) {
    Build();
    Play();
    Drag({kTravel * 0.5f, 0.0f});  // half deflection: the speed is the same
    EXPECT_NEAR(P().moveDir.x, 1.0f, 1e-5f) << "a fresh touch snaps the heading to the stick";
    EXPECT_TRUE(CanMove());
    const glm::vec3 start = Pos();
    Frames(10);
    EXPECT_NEAR(Pos().x - start.x, 5.0f * 0.02f * 10.0f, 1e-3f);
    EXPECT_NEAR(Pos().y, start.y, 1e-6f);
    EXPECT_GT(Facing().x, 0.5f) << "the model turns towards the stick";
    EXPECT_EQ(refs_.vehicle->transform().rotation(), glm::quat(1, 0, 0, 0)) << "the root never turns";

    Lift(kThumb + glm::vec2(kTravel * 0.5f, 0.0f));
    Frames(1);
    EXPECT_EQ(P().moveDir, glm::vec3(0.0f));
    EXPECT_FALSE(CanMove());
    const glm::vec3 stopped = Pos();
    Frames(100);
    EXPECT_EQ(Pos(), stopped);
    EXPECT_NEAR(glm::distance(Facing(), glm::vec3(1.0f, 0.0f, 0.0f)), 0.0f, 1e-3f)
        << "the model settles facing the last stick direction";
}

TEST_F(PlayerTest, DrivingSpinsTheWheelsAndStoppingRestsThem) {
    Build();
    Play();
    engine::Animator& animator = *P().animator;
    Frames(2);
    EXPECT_TRUE(animator.IsInState("Idle"));
    engine::Transform* wheel = refs_.vehicle->transform().Find("WheelFL");
    ASSERT_NE(wheel, nullptr);
    Drag({kTravel, 0.0f});
    Frames(2);
    EXPECT_TRUE(animator.IsInState("Drive"));
    const glm::quat a = wheel->localRotation();
    Frames(3);
    EXPECT_NE(wheel->localRotation(), a) << "the wheels turn while driving";
    Lift(kThumb + glm::vec2(kTravel, 0.0f));
    Frames(2);
    EXPECT_TRUE(animator.IsInState("Idle"));
    const glm::quat b = wheel->localRotation();
    Frames(3);
    EXPECT_EQ(wheel->localRotation(), b) << "and hold still at rest";
}

TEST_F(PlayerTest, HeadingFollowsTheStickSmoothlyWhileTheThumbStaysDown) {
    Build();
    Play();
    Drag({kTravel, 0.0f});
    MoveTo(kThumb + glm::vec2(0.0f, kTravel));  // straight up the screen: world +z
    Frames(1);
    // One frame of 0.02 s at a follow speed of 1: 2 % of the way, then normalised.
    const glm::vec3 expected =
        glm::normalize(glm::vec3(1.0f, 0.0f, 0.0f) + (glm::vec3(0, 0, 1) - glm::vec3(1, 0, 0)) * 0.02f);
    EXPECT_NEAR(glm::distance(P().moveDir, expected), 0.0f, 1e-5f);
    Frames(200);
    EXPECT_GT(P().moveDir.z, 0.95f);
}

// Degrees between the heading and a stick direction on the ground.
float DegreesBetween(const glm::vec3& heading, glm::vec2 stick) {
    const glm::vec3 to = glm::normalize(glm::vec3(stick.x, 0.0f, stick.y));
    return glm::degrees(std::acos(std::clamp(glm::dot(heading, to), -1.0f, 1.0f)));
}

TEST_F(PlayerTest, PullingTheStickBackTurnsTheCarWhileSmallerTurnsStaySmooth) {
    // The thumb drives one way for a second, then moves to the second direction without lifting.
    // The angle left between heading and stick is checked after one frame and after 0.3 s.
    struct Path {
        const char* name;
        glm::vec2 first, second;  // stick directions (screen up is world +z)
        float oneFrameAtLeast;    // degrees left after one frame: no snap
        float at03Min, at03Max;   // degrees left after 0.3 s
    };
    const Path paths[] = {
        {"straight back", {0.0f, 1.0f}, {0.0f, -1.0f}, 150.0f, 0.0f, 10.0f},
        {"back, a little left", {0.0f, 1.0f}, {-0.17f, -0.985f}, 140.0f, 0.0f, 10.0f},
        {"back at a slant", {1.0f, 0.0f}, {-0.7071f, 0.7071f}, 110.0f, 0.0f, 10.0f},
        {"a right angle", {0.0f, 1.0f}, {1.0f, 0.0f}, 85.0f, 45.0f, 85.0f},
        {"a small correction", {0.0f, 1.0f}, {0.5f, 0.866f}, 29.0f, 15.0f, 29.0f},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        Build();
        Play();
        Drag(path.first * kTravel);
        Frames(49);  // a second of driving
        ASSERT_LT(DegreesBetween(P().moveDir, path.first), 0.01f);
        MoveTo(kThumb + path.second * kTravel);
        Frames(1);
        EXPECT_GE(DegreesBetween(P().moveDir, path.second), path.oneFrameAtLeast);
        Frames(14);
        const float left = DegreesBetween(P().moveDir, path.second);
        EXPECT_GE(left, path.at03Min);
        EXPECT_LE(left, path.at03Max);
        EXPECT_NEAR(glm::length(P().moveDir), 1.0f, 1e-4f);
        // Wherever it started, the heading settles on the stick.
        Frames(250);
        EXPECT_LT(DegreesBetween(P().moveDir, path.second), 2.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerTest, DeadZoneLeavesHeadingAndAnimationAlone) {
    Build();
    Play();
    Drag({kTravel * 0.09f, 0.0f});
    EXPECT_EQ(P().moveDir, glm::vec3(0.0f));
    EXPECT_FALSE(CanMove());
    const glm::vec3 start = Pos();
    Frames(5);
    EXPECT_EQ(Pos(), start);
    MoveTo(kThumb + glm::vec2(kTravel * 0.3f, 0.0f));
    Frames(1);
    EXPECT_TRUE(CanMove());
    EXPECT_NEAR(P().moveDir.x, 1.0f, 1e-5f);
}

TEST_F(PlayerTest, NoMovementOrTurningOutOfPlayOrWhileHeld_ButTheHeadingFollows) {
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant == 0 ? "not in play" : "canPlayerMove cleared");
        Build();
        Play(variant == 1);
        if (variant == 1) P().canPlayerMove = false;
        const glm::quat turned = P().model->localRotation();
        Drag({0.0f, -kTravel});
        Frames(10);
        EXPECT_EQ(Pos(), glm::vec3(0.0f));
        EXPECT_EQ(P().model->localRotation(), turned);
        EXPECT_NEAR(P().moveDir.z, -1.0f, 1e-5f);
        EXPECT_TRUE(CanMove());
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerTest, DrivingIntoTheBoundsSlidesAlongTheEdge) {
    Build([](engine::Scene& s) {
        engine::GameObject& level = s.CreateGameObject("Level");
        auto& bounds = level.AddComponent<game::content::LevelBounds>();
        bounds.xClamp = {-3.0f, 3.0f};
        bounds.zClamp = {-2.0f, 2.5f};
    });
    Play();
    EXPECT_TRUE(P().boundsFromLevel());
    EXPECT_EQ(P().xClamp, glm::vec2(-3.0f, 3.0f));
    Drag({kTravel, kTravel * 0.5f});
    Frames(40);  // x reaches the edge first
    EXPECT_NEAR(Pos().x, 3.0f, 1e-5f);
    const float z = Pos().z;
    EXPECT_LT(z, 2.5f);
    Frames(5);
    EXPECT_GT(Pos().z, z) << "the other coordinate still changes";
    Frames(100);
    EXPECT_NEAR(Pos().z, 2.5f, 1e-5f);
    EXPECT_NEAR(Pos().x, 3.0f, 1e-5f);
}

TEST_F(PlayerTest, WithoutLevelBoundsItWarnsOnceAndKeepsItsOwnClamp) {
    engine::Log::Capture log;
    Build();
    Play();
    Frames(120);
    EXPECT_FALSE(P().boundsFromLevel());
    int told = 0;
    for (const engine::LogLine& line : log.lines())
        if (line.level == engine::LogLevel::Warning &&
            line.text.find("the scene has no LevelBounds") != std::string::npos)
            ++told;
    EXPECT_EQ(told, 1) << "told once, not every frame";
    P().xClamp = {-1.0f, 1.0f};
    Drag({kTravel, 0.0f});
    Frames(60);
    EXPECT_NEAR(Pos().x, 1.0f, 1e-5f);
}

TEST_F(PlayerTest, SwappedBoundsStillClamp) {
    Build();
    Play();
    P().xClamp = {2.0f, -2.0f};
    Drag({-kTravel, 0.0f});
    Frames(60);
    EXPECT_NEAR(Pos().x, -2.0f, 1e-5f);
}

struct KeyCase {
    const char* name;
    std::vector<int> keys;
    glm::vec3 heading;
};

TEST_F(PlayerTest, ArrowKeysAndWasdSteerLikeTheStick) {
    const float d = 0.70710678f;
    const KeyCase cases[] = {
        {"D", {'d'}, {1, 0, 0}},
        {"Right", {engine::Key::Right}, {1, 0, 0}},
        {"A", {'a'}, {-1, 0, 0}},
        {"Left", {engine::Key::Left}, {-1, 0, 0}},
        {"W", {'w'}, {0, 0, 1}},
        {"Up", {engine::Key::Up}, {0, 0, 1}},
        {"S", {'s'}, {0, 0, -1}},
        {"Down", {engine::Key::Down}, {0, 0, -1}},
        {"W and D", {'w', 'd'}, {d, 0, d}},
        {"Left and Down", {engine::Key::Left, engine::Key::Down}, {-d, 0, -d}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        Play();
        for (int k : c.keys) Key(k, true);
        Frames(1);
        EXPECT_NEAR(glm::distance(P().moveDir, c.heading), 0.0f, 1e-5f);
        EXPECT_TRUE(CanMove());
        Frames(10);
        EXPECT_NEAR(glm::distance(Pos(), c.heading * (5.0f * 0.02f * 11.0f)), 0.0f, 1e-3f);
        for (int k : c.keys) Key(k, false);
        Frames(1);
        EXPECT_EQ(P().moveDir, glm::vec3(0.0f)) << "letting go of the keys stops like lifting the thumb";
        EXPECT_FALSE(CanMove());
        TearDown();
        SetUp();
    }
}

TEST_F(PlayerTest, StickNeverStartsOverAButton) {
    Build([](engine::Scene& s) {
        game::content::UiBuilder ui(s);
        engine::GameObject& canvas = ui.Canvas("Hud", 0);
        // A 200 × 200 button whose lower left corner is at (100, 100) pixels.
        engine::GameObject& button =
            ui.Rect(canvas, "Button", {0.0f, 0.0f}, {200.0f, 200.0f}, {100.0f, 100.0f});
        ui.AddImage(button, {1, 1, 1, 1}, {}, /*raycastTarget=*/true);
    });
    Play();
    Frames(1);
    Press({200.0f, 200.0f});
    MoveTo({200.0f + kTravel, 200.0f});
    Frames(5);
    EXPECT_FALSE(refs_.joystick->held());
    EXPECT_EQ(P().moveDir, glm::vec3(0.0f));
    EXPECT_EQ(Pos(), glm::vec3(0.0f));
    EXPECT_FALSE(refs_.floatingJoy->gameObject().activeSelf()) << "no stick shows over the button";
    Lift({200.0f + kTravel, 200.0f});
    Frames(1);
    Drag({kTravel, 0.0f});
    EXPECT_TRUE(refs_.joystick->held()) << "anywhere else it starts";
    EXPECT_NEAR(P().moveDir.x, 1.0f, 1e-5f);
}

TEST_F(PlayerTest, FloatingStickShowsUnderTheThumbAndHidesAtRelease) {
    Build();
    Play();
    EXPECT_FALSE(refs_.floatingJoy->gameObject().activeSelf());
    Drag({40.0f, 30.0f});
    Frames(1);
    ASSERT_TRUE(refs_.floatingJoy->gameObject().activeSelf());
    EXPECT_EQ(refs_.floatingJoy->BaseRect->anchoredPosition(), kThumb);
    EXPECT_EQ(refs_.floatingJoy->Knob->anchoredPosition(), glm::vec2(40.0f, 30.0f));
    Lift(kThumb);
    Frames(1);
    EXPECT_FALSE(refs_.floatingJoy->gameObject().activeSelf());
    EXPECT_EQ(game::FloatingJoy::Instance, refs_.floatingJoy);
    EXPECT_EQ(director_->GetFloatingJoy(), refs_.floatingJoy);
}

TEST_F(PlayerTest, CapacityPurchasesPunchTheMagnetAndAlwaysEndAtScaleOne) {
    Build();
    engine::Transform& magnet = refs_.magnet->transform();
    game::UpgradeManager::BuyCapacity.Raise();
    float swing = 0.0f;
    for (int i = 0; i < 8; ++i) {
        Frames(1);
        swing = std::max(swing, std::abs(magnet.localScale().x - 1.0f));
    }
    EXPECT_GT(swing, 0.02f) << "punching";
    game::UpgradeManager::BuyCapacity.Raise();  // a second purchase within 0.5 s
    Frames(80);
    EXPECT_NEAR(glm::distance(magnet.localScale(), glm::vec3(1.0f)), 0.0f, 1e-4f);
}

TEST_F(PlayerTest, PowerPurchasePlaysTheBurst) {
    Build();
    EXPECT_FALSE(P().buyPower->isPlaying());
    game::UpgradeManager::BuyPower.Raise();
    EXPECT_TRUE(P().buyPower->isPlaying());
}

TEST_F(PlayerTest, LevelMarkersPlaceTheVehicleTheStandTargetAndTheHologram) {
    Build([this](engine::Scene& s) {
        engine::GameObject& level = s.CreateGameObject("Level");
        engine::GameObject& start = s.CreateGameObject("PlayerSpawner", &level.transform());
        start.transform().SetPosition({5.0f, 3.0f, -7.0f});
        start.AddComponent<game::PlayerSpawner>();
        engine::GameObject& robot = s.CreateGameObject("RobotPositioner", &level.transform());
        robot.transform().SetPosition({4.0f, 0.0f, 9.0f});
        robot.AddComponent<game::RobotPositioner>();  // a level's marker: isRobot clear
        engine::GameObject& spawn = s.CreateGameObject("HologramSpawnPoint");
        director_->hologramSpawnPoint = &spawn;
    });
    Frames(1);
    EXPECT_EQ(Pos(), glm::vec3(5.0f, 0.0f, -7.0f)) << "x and z from the marker, the vehicle's own height";
    EXPECT_EQ(refs_.standTarget->transform().position(), glm::vec3(4.0f, 0.0f, 9.0f));
    EXPECT_EQ(director_->hologramSpawnPoint->transform().position(), glm::vec3(4.0f, 0.0f, 9.0f));
    EXPECT_FALSE(scene_->Find("RobotPositioner", true)->activeSelf());
    EXPECT_EQ(game::RobotPositioner::Instance, refs_.standTarget);
    EXPECT_EQ(refs_.standCam->follow.get(), &refs_.standTarget->transform()) << "SetCamera at creation";
}

TEST_F(PlayerTest, RobotCameraFollowsTheGivenRobot) {
    Build();
    engine::GameObject& robot = scene_->CreateGameObject("Robot");
    director_->SetCameraRobot(robot);
    EXPECT_EQ(refs_.robotCam->follow.get(), &robot.transform());
}

TEST(ArenaFramingTest, TheAimMovesToTheMidpointAndTheCameraBacksOffWithTheSeparation) {
    struct Case {
        glm::vec3 robot, enemy;
        glm::vec3 offset;
        float distance;
    };
    const Case cases[] = {
        {{0, 0, 70}, {0, 0, 70}, {0, 0, 0}, 20.0f},        // on top of each other: own framing
        {{0, 0, 70}, {8, 0, 70}, {4, 0, 0}, 27.2f},        // 8 apart: 0.9 per unit
        {{2, 0, 60}, {2, 3, 66}, {0, 0, 3}, 25.4f},        // height is not separation
        {{0, 0, 70}, {-40, 0, 70}, {-20, 0, 0}, 34.0f},    // far apart: capped at +14
    };
    for (const Case& c : cases) {
        const game::TwoShot shot = game::FrameRobotAndEnemy(c.robot, c.enemy, 20.0f, 0.9f, 14.0f);
        EXPECT_NEAR(glm::distance(shot.offset, c.offset), 0.0f, 1e-4f) << c.enemy.x;
        EXPECT_NEAR(shot.distance, c.distance, 1e-4f) << c.enemy.x;
    }
}

TEST_F(PlayerTest, TheArenaCameraFramesTheRobotAndItsNearestEnemyOnlyInTheArena) {
    game::LevelManager* arena = nullptr;
    Build([&arena](engine::Scene& s) {
        // Inactive: its own arena logic stays asleep; the camera only reads its nearest enemy.
        engine::GameObject& go = s.CreateGameObject("LevelManager");
        go.SetActive(false);
        arena = &go.AddComponent<game::LevelManager>();
    });
    game::LevelManager::Instance = arena;
    engine::GameObject& robot = scene_->CreateGameObject("Robot");
    robot.transform().SetPosition({0.0f, 0.0f, 70.0f});
    engine::GameObject& enemy = scene_->CreateGameObject("Enemy");
    enemy.transform().SetPosition({8.0f, 0.0f, 70.0f});
    director_->SetCameraRobot(robot);
    engine::VirtualCamera& cam = *refs_.robotCam;
    const glm::vec3 ownOffset = cam.followOffset;
    const float ownDistance = cam.cameraDistance;
    arena->closestObject = &enemy;

    RunFor(2.0);
    EXPECT_EQ(cam.followOffset, ownOffset) << "not before the arena";
    EXPECT_FLOAT_EQ(cam.cameraDistance, ownDistance);

    director_->isArena = true;
    RunFor(3.0);
    EXPECT_NEAR(glm::distance(cam.followOffset, ownOffset + glm::vec3(4.0f, 0.0f, 0.0f)), 0.0f, 0.05f);
    EXPECT_NEAR(cam.cameraDistance, ownDistance + 7.2f, 0.05f);

    arena->closestObject = nullptr;  // the last enemy fell
    RunFor(3.0);
    EXPECT_NEAR(glm::distance(cam.followOffset, ownOffset), 0.0f, 0.05f);
    EXPECT_NEAR(cam.cameraDistance, ownDistance, 0.05f);
    game::LevelManager::Instance = nullptr;
}

TEST_F(PlayerTest, GoBackReversesTheHeading) {
    Build();
    Play();
    Drag({kTravel, 0.0f});
    P().GoBack();
    EXPECT_NEAR(P().moveDir.x, -1.0f, 1e-6f);
}

}  // namespace
