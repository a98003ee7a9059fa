// Robot labels stay whole inside the safe area: the smallest move that fits a label, none when it
// already fits, centred where the area is narrower than the label.
#include <gtest/gtest.h>

#include "arena_fixture.h"
#include "engine/render/Camera.h"
#include "game/arena/KeepOnScreen.h"

namespace {

using arenatest::ArenaTest;
using game::KeepOnScreen;

TEST(KeepOnScreen, FitMovesALabelTheLeastIntoTheSafeArea) {
    // A 390 x 845 screen with a notch of 94 px at the top and 68 px at the bottom (origin bottom left).
    const glm::vec4 area{0.0f, 68.0f, 390.0f, 683.0f};
    const glm::vec2 half{60.0f, 25.0f};
    struct Case {
        const char* what;
        glm::vec2 at, expected;
    };
    const Case cases[] = {
        {"inside: unchanged", {200.0f, 400.0f}, {200.0f, 400.0f}},
        {"under the notch: down below it", {200.0f, 760.0f}, {200.0f, 751.0f - 4.0f - 25.0f}},
        {"past the left edge", {10.0f, 400.0f}, {4.0f + 60.0f, 400.0f}},
        {"past the right edge and the top", {388.0f, 840.0f}, {390.0f - 4.0f - 60.0f, 751.0f - 4.0f - 25.0f}},
        {"below the bottom bar", {200.0f, 20.0f}, {200.0f, 68.0f + 4.0f + 25.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::vec2 got = KeepOnScreen::Fit(c.at, half, area, 4.0f);
        EXPECT_FLOAT_EQ(got.x, c.expected.x);
        EXPECT_FLOAT_EQ(got.y, c.expected.y);
    }
    // An area narrower than the label: centred on that axis, the other axis still clamped.
    const glm::vec2 narrow = KeepOnScreen::Fit({5.0f, 900.0f}, {100.0f, 25.0f}, {0.0f, 0.0f, 150.0f, 800.0f}, 4.0f);
    EXPECT_FLOAT_EQ(narrow.x, 75.0f);
    EXPECT_FLOAT_EQ(narrow.y, 800.0f - 4.0f - 25.0f);
}

// In a scene: a label over a robot near the top of the view slides down below the notch and back
// to its place over the robot once the robot walks down the screen; one in the middle never moves.
TEST_F(ArenaTest, ALabelNearTheTopStaysBelowTheNotch) {
    platform_->SetScreen({720, 1280}, {0.0f, 0.0f, 720.0f, 1180.0f});  // a 100 px notch on top
    engine::Camera* cam = nullptr;
    engine::GameObject* robot = nullptr;
    engine::GameObject* label = nullptr;
    engine::GameObject* still = nullptr;
    Load([&](engine::Scene& s) {
        engine::GameObject& c = s.CreateGameObject("Main Camera");
        c.tag = "MainCamera";
        c.transform().localPosition = {0.0f, 12.0f, -12.0f};
        c.transform().LookAt(glm::vec3(0.0f));
        cam = &c.AddComponent<engine::Camera>();
        robot = &s.CreateGameObject("Robot");
        label = &s.CreateGameObject("HpCanvas", &robot->transform());
        label->transform().localPosition = {0.0f, 3.5f, 0.0f};
        label->transform().localScale = glm::vec3(0.01f);
        label->AddComponent<KeepOnScreen>().halfExtent = {120.0f, 60.0f};
        engine::GameObject& other = s.CreateGameObject("Other");
        still = &s.CreateGameObject("HpCanvas", &other.transform());
        still->transform().localPosition = {0.0f, 0.5f, 0.0f};
        still->transform().localScale = glm::vec3(0.01f);
        still->AddComponent<KeepOnScreen>();
    });
    // Far up the view: its own place would be above the notch's edge.
    robot->transform().SetPosition({0.0f, 0.0f, 14.0f});
    const glm::vec3 wanted = robot->transform().position() + glm::vec3(0.0f, 3.5f, 0.0f);
    ASSERT_GT(cam->WorldToScreenPoint(wanted).y, 1180.0f);
    Frames(1);
    const glm::vec3 shown = cam->WorldToScreenPoint(label->transform().position());
    EXPECT_LT(shown.y, 1180.0f - 6.0f);
    EXPECT_GT(shown.y, 1000.0f) << "moved the least, not to the middle";
    EXPECT_NEAR(shown.z, cam->WorldToScreenPoint(wanted).z, 1e-3f) << "same depth";
    EXPECT_EQ(still->transform().localPosition, glm::vec3(0.0f, 0.5f, 0.0f));
    robot->transform().SetPosition({0.0f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(label->transform().localPosition, glm::vec3(0.0f, 3.5f, 0.0f)) << "back over its robot";
}

}  // namespace
