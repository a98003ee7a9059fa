// VirtualJoystick: direction maths, floating and fixed bases, the taking area, one finger at a time.
#include <cmath>

#include "input_test_util.h"

namespace {

using engine::JoystickMode;
using engine::VirtualJoystick;
using inputtest::InputFixture;

// Feeds scripted pointer events to one joystick and checks the direction, base, knob and finger it
// reports. Events are only queued by Down, Move and Up; the Frame call that follows ticks the
// engine and delivers them in queue order, so readings are taken after a Frame. The maths test
// needs no engine and calls the direction function directly with a table of offsets.
void ExpectVec2(glm::vec2 a, glm::vec2 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(JoystickMaths, DirectionIsTheOffsetOverTheRadiusClampedToLengthOne) {
    struct Case {
        glm::vec2 offset;
        float radius, deadZone;
        glm::vec2 expected;
    };
    const float d = std::sqrt(0.5f);
    // An offset of 50 over a radius of 150 gives 1/3, while (-300, -300) has a length of about
    // 2.83 radii and is cut back to length one, leaving -0.707 on both axes.
    for (const Case& c : {Case{{50, 0}, 150, 0.0f, {1.0f / 3.0f, 0}}, Case{{0, 400}, 150, 0.0f, {0, 1}},
                          Case{{-300, -300}, 150, 0.0f, {-d, -d}}, Case{{0, 0}, 150, 0.0f, {0, 0}},
                          Case{{10, 0}, 100, 0.1f, {0, 0}},      // exactly on the dead zone: zero
                          Case{{11, 0}, 100, 0.1f, {0.11f, 0}},  // just past it: not rescaled
                          Case{{30, 40}, 100, 2.0f, {0, 0}},     // dead zone above 1 acts as 1
                          Case{{5, 5}, 0.0f, 0.0f, {d, d}}})     // no travel: full deflection, no NaN
        ExpectVec2(VirtualJoystick::ComputeDirection(c.offset, c.radius, c.deadZone), c.expected);
}

class JoystickTest : public InputFixture {
protected:
    // Base class members are built first, so the engine exists and the input system is installed
    // before the stick is added.
    VirtualJoystick& stick = eng.activeScene().CreateGameObject("Stick").AddComponent<VirtualJoystick>();
};

TEST_F(JoystickTest, FloatingBaseAppearsUnderTheFinger) {
    stick.radius = 150.0f;
    Down(1, {300, 400});
    Frame();
    EXPECT_TRUE(stick.held());
    EXPECT_EQ(stick.baseScreenPosition(), glm::vec2(300, 400));
    ExpectVec2(stick.Direction(), {0, 0});
    Move(1, {350, 400});
    Frame();
    EXPECT_NEAR(stick.Horizontal(), 1.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(stick.Vertical(), 0.0f);
    // The finger is now 500 pixels above the base. With a radius of 150 the direction is cut to 1,
    // and the knob sits at 400 + 150 = 550.
    Move(1, {300, 900});
    Frame();
    ExpectVec2(stick.Direction(), {0, 1});
    ExpectVec2(stick.knobScreenPosition(), {300, 550});  // the knob stops at the rim
    Up(1, {300, 900});
    Frame();
    EXPECT_FALSE(stick.held());
    ExpectVec2(stick.Direction(), {0, 0});
    ExpectVec2(stick.knobScreenPosition(), stick.baseScreenPosition());
}

TEST_F(JoystickTest, RadiusIsInUiUnitsScaledToPixels) {
    stick.radius = 100.0f;
    stick.pixelsPerUnit = 0.5f;  // a 720-wide reference canvas on a 360-pixel screen
    Down(1, {100, 100});
    // Both events arrive in one frame and must be handled in order. The radius is 100 * 0.5 = 50
    // pixels, so 25 pixels of travel read as 0.5.
    Move(1, {125, 100});
    Frame();
    EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(stick.radiusPixels(), 50.0f);
}

TEST_F(JoystickTest, OnlyTheFirstFingerDrivesTheStick) {
    Down(1, {100, 100});
    Down(2, {500, 500});
    Move(2, {600, 600});
    Frame();
    EXPECT_EQ(stick.fingerId(), 1);
    ExpectVec2(stick.Direction(), {0, 0});
    Up(2, {600, 600});
    Frame();
    EXPECT_TRUE(stick.held());  // lifting another finger does not let go
    // The release comes before the new press within the same frame, so the stick is free again
    // when finger 2 lands.
    Up(1, {100, 100});
    Down(2, {700, 700});
    Frame();
    EXPECT_EQ(stick.fingerId(), 2);
    EXPECT_EQ(stick.baseScreenPosition(), glm::vec2(700, 700));
}

TEST_F(JoystickTest, FingersOutsideTheAreaAreIgnored) {
    stick.area = {{0, 0}, {360, 640}};
    Down(1, {500, 100});
    Frame();
    EXPECT_FALSE(stick.held());
    Down(2, {100, 100});
    Frame();
    EXPECT_EQ(stick.fingerId(), 2);
    Move(2, {600, 100});  // once taken, the finger may leave the area
    Frame();
    ExpectVec2(stick.Direction(), {1, 0});
}

TEST_F(JoystickTest, AVetoedTouchIsLeftToOthers) {
    stick.ignoreTouch = [](glm::vec2 p) { return p.y > 1000.0f; };  // a button bar at the top
    Down(1, {100, 1100});
    Frame();
    EXPECT_FALSE(stick.held());
    Down(2, {100, 500});
    Frame();
    EXPECT_EQ(stick.fingerId(), 2);
}

TEST_F(JoystickTest, FixedBaseStaysAndTakesFingersOnItsCircle) {
    stick.mode = JoystickMode::Fixed;
    stick.fixedCenter = {200, 200};
    stick.radius = 100.0f;
    Down(1, {400, 400});  // outside the base circle
    Frame();
    EXPECT_FALSE(stick.held());
    Up(1, {400, 400});
    // The offset from the centre is (30, -40), 50 pixels long and inside the circle, so a fixed
    // stick already deflects on the press itself.
    Down(2, {230, 160});
    Frame();
    EXPECT_TRUE(stick.held());
    EXPECT_EQ(stick.baseScreenPosition(), glm::vec2(200, 200));
    ExpectVec2(stick.Direction(), {0.3f, -0.4f});
}

TEST_F(JoystickTest, DisablingLetsGoAndStopsListening) {
    Down(1, {10, 10});
    Move(1, {100, 10});
    Frame();
    EXPECT_GT(stick.Horizontal(), 0.0f);
    // Letting go happens inside this call, with no frame in between. Finger 1 is still down, so
    // its next move shows that a disabled stick ignores it.
    stick.SetEnabled(false);
    EXPECT_FALSE(stick.held());
    ExpectVec2(stick.Direction(), {0, 0});
    Move(1, {10, 100});
    Frame();
    ExpectVec2(stick.Direction(), {0, 0});
    stick.SetEnabled(true);
    Down(3, {50, 50});
    Frame();
    EXPECT_EQ(stick.fingerId(), 3);
}

TEST_F(JoystickTest, DeadZoneReadsSmallDeflectionsAsZero) {
    stick.radius = 100.0f;
    stick.deadZone = 0.2f;
    Down(1, {0, 0});
    Move(1, {15, 0});
    Frame();
    EXPECT_FLOAT_EQ(stick.Horizontal(), 0.0f);
    // The dead zone is a share of the radius: 0.15 lies below 0.2 and reads as zero, while 0.4 is
    // past it and is reported unchanged.
    Move(1, {40, 0});
    Frame();
    EXPECT_NEAR(stick.Horizontal(), 0.4f, 1e-5f);
}

}  // namespace
