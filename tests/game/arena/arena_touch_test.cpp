// The player's touch control: joystick placement and clamping, knob travel, walking on the mesh in
// the stick's direction, turning unless aiming, extra fingers, the master switch; and the low-health
// overlay.
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/arena/LowHpListener.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/Robot.h"
#include "game/buildphase/FloatingJoy.h"
#include "game/frame/SA.h"

namespace {

using arenatest::ArenaTest;
using game::PlayerTouchMovement;

// Checks the control at three depths: the clamp function alone, fingers handed straight to the
// handlers, and a finger raised through the input system. The fixture puts a robot with an agent
// on the floor and ties its control to a hidden joystick display. A test then sends down, move and
// lose in that order and reads back the knob, the movement amount and, after simulated time, the
// robot's position. The overlay tests use no fingers: they raise static events and look at whether
// the overlay object is active.
TEST(TouchClamp, TheJoystickStaysOnScreenAtTheLeftBottomAndTopEdges) {
    struct Case {
        glm::vec2 touch;
        float height;
        glm::vec2 base;
    };
    // Half of the 300-unit joystick is 150, so x is held at 150 or more and y between 150 and the
    // height less 150. On a 1920 screen a touch at y = 1919 gives 1770; on a 1280 screen y = 1000
    // is below the limit of 1130 and stays.
    const Case cases[] = {
        {{10.0f, 10.0f}, 1920.0f, {150.0f, 150.0f}},     {{400.0f, 1919.0f}, 1920.0f, {400.0f, 1770.0f}},
        {{5000.0f, 600.0f}, 1920.0f, {5000.0f, 600.0f}},  // no limit on the right
        {{150.0f, 150.0f}, 1920.0f, {150.0f, 150.0f}},   {{0.0f, 1000.0f}, 1280.0f, {150.0f, 1000.0f}},
    };
    for (const Case& c : cases) {
        const glm::vec2 b = PlayerTouchMovement::ClampStartPosition(c.touch, {300.0f, 300.0f}, c.height);
        EXPECT_EQ(b, c.base) << c.touch.x << "," << c.touch.y;
    }
}

class TouchTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        game::SA::SetIsGame(true);  // the fight is on: the stick steers
        Load([&](engine::Scene& s) {
            Director(s);
            Floor(s);
            // The joystick display on a canvas whose units are pixels.
            engine::GameObject& canvas = s.CreateGameObject("JoyCanvas");
            canvas.AddComponent<engine::Canvas>();
            engine::GameObject& base = s.CreateGameObject("Base", &canvas.transform());
            auto& baseRect = base.AddComponent<engine::RectTransform>();
            baseRect.SetAnchorMin(glm::vec2(0.0f));
            baseRect.SetAnchorMax(glm::vec2(0.0f));
            joy_ = &base.AddComponent<game::FloatingJoy>();
            engine::GameObject& knob = s.CreateGameObject("Knob", &base.transform());
            joy_->Knob = &knob.AddComponent<engine::RectTransform>();
            base.SetActive(false);

            engine::GameObject& robot = PlayerRobot(s, glm::vec3(0.0f));
            agent_ = &robot.AddComponent<engine::NavMeshAgent>();
            agent_->speed = 4.0f;
            agent_->acceleration = 100.0f;
            control_ = &robot.AddComponent<PlayerTouchMovement>();
            control_->Joystick = joy_;
            robot_ = &robot;
        });
        Frames(1);
    }
    engine::Finger Finger(std::uint32_t serial, glm::vec2 at, glm::vec2 start) const {
        engine::Finger f;
        f.id = static_cast<int>(serial);
        f.serial = serial;
        f.screenPosition = at;
        f.startScreenPosition = start;
        f.isDown = true;
        return f;
    }
    void Down(std::uint32_t serial, glm::vec2 at) { control_->HandleFingerDown(Finger(serial, at, at)); }
    void Drag(std::uint32_t serial, glm::vec2 start, glm::vec2 at) {
        control_->HandleFingerMove(Finger(serial, at, start));
    }
    void Up(std::uint32_t serial, glm::vec2 at) { control_->HandleLoseFinger(Finger(serial, at, at)); }

    game::FloatingJoy* joy_ = nullptr;
    engine::NavMeshAgent* agent_ = nullptr;
    PlayerTouchMovement* control_ = nullptr;
    engine::GameObject* robot_ = nullptr;
};

TEST_F(TouchTest, TheKnobFollowsTheThumbUpToHalfTheJoystick) {
    Down(1, {400.0f, 500.0f});
    EXPECT_TRUE(joy_->gameObject().activeSelf()) << "shown under the thumb";
    EXPECT_EQ(joy_->BaseRect->anchoredPosition(), glm::vec2(400.0f, 500.0f));
    EXPECT_EQ(joy_->BaseRect->sizeDelta(), glm::vec2(300.0f, 300.0f));
    Drag(1, {400.0f, 500.0f}, {450.0f, 500.0f});
    EXPECT_EQ(joy_->Knob->anchoredPosition(), glm::vec2(50.0f, 0.0f));
    EXPECT_NEAR(control_->MovementAmount.x, 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(control_->MovementAmount.y, 0.0f);
    Drag(1, {400.0f, 500.0f}, {400.0f, 900.0f});
    EXPECT_EQ(joy_->Knob->anchoredPosition(), glm::vec2(0.0f, 150.0f));
    EXPECT_EQ(control_->MovementAmount, glm::vec2(0.0f, 1.0f));
    Up(1, {400.0f, 900.0f});
    EXPECT_FALSE(joy_->gameObject().activeSelf());
    EXPECT_EQ(joy_->Knob->anchoredPosition(), glm::vec2(0.0f));
    EXPECT_EQ(control_->MovementAmount, glm::vec2(0.0f));
    EXPECT_EQ(agent_->speed, 0.0f) << "stands without a thumb";
}

TEST_F(TouchTest, TheRobotWalksOnTheMeshWhereTheStickPointsAndFacesThatWay) {
    Down(1, {400.0f, 500.0f});
    Drag(1, {400.0f, 500.0f}, {550.0f, 500.0f});  // full right
    Seconds(1.0);
    const glm::vec3 p = robot_->transform().position();
    EXPECT_NEAR(p.x, 4.0f, 0.2f) << "agent speed 4 for one second";
    EXPECT_NEAR(p.z, 0.0f, 0.05f);
    EXPECT_GT(robot_->transform().forward().x, 0.95f) << "turned to face +x (screen right)";
    // Aiming: it walks by the stick but keeps its facing.
    control_->canRotate = false;
    Drag(1, {400.0f, 500.0f}, {400.0f, 650.0f});  // full up: world +z
    // Half a second at speed 4 is 2 units at most; the limit of 1.5 leaves room for the change of
    // direction.
    Seconds(0.5);
    EXPECT_GT(robot_->transform().position().z, 1.5f);
    EXPECT_GT(robot_->transform().forward().x, 0.95f);
    // An extra finger neither takes the joystick nor ends it.
    Down(2, {100.0f, 100.0f});
    Up(2, {100.0f, 100.0f});
    EXPECT_EQ(control_->MovementFinger, 1u);
    EXPECT_EQ(control_->MovementAmount, glm::vec2(0.0f, 1.0f));
    // Walls stop it: the floor ends at 20 units.
    Seconds(10.0);
    // Ten seconds at speed 4 would cover 40 units, twice the way to the edge, so the robot must
    // have been held back.
    EXPECT_LT(robot_->transform().position().z, 20.0f);
}

// The master switch off (the robot destroyed, the level won) or the game over: the robot stands, the
// stick leaves the screen in that frame though the thumb stays down, and no thumb brings it back.
TEST_F(TouchTest, OnceTheRobotCannotBeSteeredItStandsAndTheStickLeaves) {
    struct Case {
        const char* what;
        bool masterSwitch, inGame;
    };
    const Case cases[] = {{"master switch off", false, true}, {"game over", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control_->canRobotMove = true;
        game::SA::SetIsGame(true);
        Down(1, {400.0f, 500.0f});
        Drag(1, {400.0f, 500.0f}, {550.0f, 500.0f});
        ASSERT_TRUE(joy_->gameObject().activeSelf());
        control_->canRobotMove = c.masterSwitch;
        game::SA::SetIsGame(c.inGame);
        Frames(1);
        EXPECT_FALSE(joy_->gameObject().activeSelf()) << "gone though the thumb is still down";
        EXPECT_EQ(control_->MovementFinger, 0u);
        EXPECT_EQ(control_->MovementAmount, glm::vec2(0.0f));
        const glm::vec3 before = robot_->transform().position();
        Drag(1, {400.0f, 500.0f}, {400.0f, 350.0f});
        Seconds(0.5);
        EXPECT_LT(glm::distance(robot_->transform().position(), before), 0.05f);
        EXPECT_FALSE(joy_->gameObject().activeSelf()) << "the dragging thumb does not bring it back";
        Up(1, {400.0f, 350.0f});
        Down(2, {300.0f, 300.0f});
        Frames(1);
        EXPECT_FALSE(joy_->gameObject().activeSelf()) << "nor does a new one";
        Up(2, {300.0f, 300.0f});
    }
}

TEST_F(TouchTest, FingersReachTheControlThroughTheInputSystem) {
    auto* input = eng_->FindSystem<engine::InputSystem>();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->fingerEventsEnabled()) << "switched on while the control is enabled";
    // Raising the event by hand needs no touch device but still goes through the control's own
    // subscription, unlike Down, which calls the handler directly.
    input->onFingerDown.Raise(Finger(7, {300.0f, 300.0f}, {300.0f, 300.0f}));
    EXPECT_EQ(control_->MovementFinger, 7u);
    control_->SetEnabled(false);
    EXPECT_FALSE(input->fingerEventsEnabled());
}

// The robot waits for the arena on the build area's stand, off the arena's mesh, and is carried to
// the arena's start: there its agent joins the mesh and the stick walks it.
TEST_F(TouchTest, ARobotCarriedIntoTheArenaJoinsTheMesh) {
    TearDown();
    SetUp();
    game::GameManager::instance->isArena = false;
    engine::Log::Capture log;
    robot_->transform().SetPosition({100.0f, 0.0f, 100.0f});
    agent_->SetEnabled(false);
    agent_->SetEnabled(true);  // joins again from where it now stands: off the mesh
    Frames(3);
    ASSERT_FALSE(agent_->isOnNavMesh());
    // The baseline is taken after the agent has failed to join, so a warning from that attempt is
    // allowed and only repeats during the wait fail the test.
    const std::size_t warnings = log.Count(engine::LogLevel::Warning);
    Seconds(0.5);
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), warnings) << "no warning per frame while it waits";
    robot_->transform().SetPosition({2.0f, 0.0f, 3.0f});  // the arena begins: carried to the start
    game::GameManager::instance->isArena = true;
    Frames(1);
    EXPECT_TRUE(agent_->isOnNavMesh());
    Down(1, {400.0f, 500.0f});
    Drag(1, {400.0f, 500.0f}, {400.0f, 650.0f});
    Seconds(0.5);
    // From z = 3 the robot can gain up to 2 units in half a second; passing 4 shows that it walks
    // from the place it was carried to.
    EXPECT_GT(robot_->transform().position().z, 4.0f);
}

TEST_F(ArenaTest, LowHealthOverlayFollowsEveryNotification) {
    game::LowHpListener* listener = nullptr;
    engine::GameObject* overlay = nullptr;
    Load([&](engine::Scene& s) {
        engine::GameObject& holder = s.CreateGameObject("ArenaUI");
        overlay = &s.CreateGameObject("LowHp", &holder.transform());
        overlay->SetActive(false);
        // The listener sits on the parent, which stays active, so hiding the overlay does not
        // switch off the component that must show it again.
        listener = &holder.AddComponent<game::LowHpListener>();
        listener->hpCanvas = overlay;
    });
    game::Robot::OnLowHp.Raise(true);
    EXPECT_TRUE(overlay->activeSelf());
    // The same notice twice must leave the overlay shown; a listener that toggled would hide it
    // here.
    game::Robot::OnLowHp.Raise(true);
    EXPECT_TRUE(overlay->activeSelf());
    game::Robot::OnLowHp.Raise(false);
    EXPECT_FALSE(overlay->activeSelf());
    listener->SetEnabled(false);
    game::Robot::OnLowHp.Raise(true);
    EXPECT_FALSE(overlay->activeSelf()) << "a disabled listener does not listen";
    listener->SetEnabled(true);
    game::Robot::OnLowHp.Raise(true);
    EXPECT_TRUE(overlay->activeSelf()) << "switched on again, it listens again";
}

// When play ends the panels take the screen: the overlay hides, and the destroyed robot's last
// low-health notice (raised after the loss) leaves it hidden.
TEST_F(ArenaTest, LowHealthOverlayLeavesWhenPlayEnds) {
    // Both outcomes are run, each in a newly loaded scene, because the overlay has to go after a
    // win as well as after a loss.
    for (bool win : {false, true}) {
        SCOPED_TRACE(win ? "won" : "lost");
        engine::GameObject* overlay = nullptr;
        Load([&](engine::Scene& s) {
            engine::GameObject& holder = s.CreateGameObject("ArenaUI");
            overlay = &s.CreateGameObject("LowHp", &holder.transform());
            overlay->SetActive(false);
            holder.AddComponent<game::LowHpListener>().hpCanvas = overlay;
        });
        Frames(1);
        game::Robot::OnLowHp.Raise(true);
        ASSERT_TRUE(overlay->activeSelf());
        game::SA::onEnd.Raise(win);
        EXPECT_FALSE(overlay->activeSelf());
        // The same notice that showed the overlay a moment ago must now have no effect.
        game::Robot::OnLowHp.Raise(true);
        EXPECT_FALSE(overlay->activeSelf());
        // The event is static and outlives the scene, so its handlers are dropped before the next
        // pass.
        game::SA::onEnd.Clear();
    }
}

}  // namespace
