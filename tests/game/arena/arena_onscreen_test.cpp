// Robot labels stay whole inside the safe area: the smallest move that fits a label, none when it
// already fits, centred where the area is narrower than the label.
#include <gtest/gtest.h>

#include <functional>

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
        c.transform().SetLocalPosition({0.0f, 12.0f, -12.0f});
        c.transform().LookAt(glm::vec3(0.0f));
        cam = &c.AddComponent<engine::Camera>();
        robot = &s.CreateGameObject("Robot");
        label = &s.CreateGameObject("HpCanvas", &robot->transform());
        label->transform().SetLocalPosition({0.0f, 3.5f, 0.0f});
        label->transform().SetLocalScale(glm::vec3(0.01f));
        label->AddComponent<KeepOnScreen>().halfExtent = {120.0f, 60.0f};
        engine::GameObject& other = s.CreateGameObject("Other");
        still = &s.CreateGameObject("HpCanvas", &other.transform());
        still->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
        still->transform().SetLocalScale(glm::vec3(0.01f));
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
    EXPECT_EQ(still->transform().localPosition(), glm::vec3(0.0f, 0.5f, 0.0f));
    robot->transform().SetPosition({0.0f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(label->transform().localPosition(), glm::vec3(0.0f, 3.5f, 0.0f)) << "back over its robot";
}

// Where a label's late update must leave it, worked out the long way with the camera's own
// conversions (Camera::WorldToScreenPoint's arithmetic, Camera::ScreenToWorldPoint) and the
// transform's accessors, each asked afresh; the label is put back as it was.
glm::vec3 LongWay(engine::Transform& label, const KeepOnScreen& k, glm::vec3 rest, const engine::Camera& cam,
                  engine::SafeArea a) {
    const glm::vec3 was = label.localPosition();
    label.SetLocalPosition(rest);
    glm::vec3 out = rest;
    const glm::vec3 world = label.position();
    const glm::vec3 s = cam.WorldToScreenPoint(world);
    if (s.z > 0.0f) {
        const glm::vec3 sx = cam.WorldToScreenPoint(world + cam.transform().right());
        const glm::vec3 sy = cam.WorldToScreenPoint(world + cam.transform().up());
        const glm::vec3 scale = glm::abs(label.lossyScale());
        const glm::vec2 half{k.halfExtent.x * glm::length(glm::vec2(sx - s)) * scale.x,
                             k.halfExtent.y * glm::length(glm::vec2(sy - s)) * scale.y};
        const glm::ivec2 screen = cam.screenSize();
        if (!(a.width > 0.0f && a.height > 0.0f))
            a = {0.0f, 0.0f, static_cast<float>(screen.x), static_cast<float>(screen.y)};
        const glm::vec2 fit = KeepOnScreen::Fit(glm::vec2(s), half, {a.x, a.y, a.width, a.height}, k.marginPixels);
        if (fit != glm::vec2(s)) {
            label.SetPosition(cam.ScreenToWorldPoint({fit.x, fit.y, s.z}));
            out = label.localPosition();
        }
    }
    label.SetLocalPosition(was);
    return out;
}

// Runs in the late pass between two labels and turns the camera a little, after working out where
// the label before it must be (it saw the camera unturned).
class CameraNudge : public engine::Component {
public:
    engine::Camera* cam = nullptr;
    engine::GameObject* before = nullptr;
    engine::SafeArea area{};
    float degrees = 0.0f;
    glm::vec3 expectedBefore{0.0f};
    void LateUpdate() override {
        if (degrees == 0.0f) return;
        expectedBefore = LongWay(before->transform(), *before->GetComponent<KeepOnScreen>(), {0.0f, 3.5f, 0.0f},
                                 *cam, area);
        cam->transform().SetLocalRotation(engine::Transform::Euler(glm::vec3(0.0f, degrees, 0.0f)) *
                                          cam->transform().localRotation());
    }
};

// The late update reads each transform and the camera once, keeps the last inverse view for the
// labels after it and its last place while nothing it is worked out from changed: after each change
// of a table (nothing, camera moves, turns, zooms, near and far planes, goes orthographic, a smaller
// viewport, another screen, only another safe area, the robot moves, turns and grows, the label
// grows, widens, keeps a wider margin, the label's parent grows, the camera turns between two labels
// of one frame), every label sits exactly where the long way puts it.
TEST_F(ArenaTest, LabelsSitExactlyWhereTheCamerasOwnConversionsPutThem) {
    platform_->SetScreen({720, 1280}, {0.0f, 60.0f, 720.0f, 1150.0f});
    engine::SafeArea area{0.0f, 60.0f, 720.0f, 1150.0f};
    engine::Camera* cam = nullptr;
    engine::GameObject* rig = nullptr;
    engine::GameObject* robots[2] = {};
    engine::GameObject* labels[2] = {};
    CameraNudge* nudge = nullptr;
    Load([&](engine::Scene& s) {
        rig = &s.CreateGameObject("Rig");
        engine::GameObject& c = s.CreateGameObject("Main Camera", &rig->transform());
        c.tag = "MainCamera";
        c.transform().SetLocalPosition({0.0f, 12.0f, -12.0f});
        c.transform().LookAt(glm::vec3(0.0f));
        cam = &c.AddComponent<engine::Camera>();
        for (int i = 0; i < 2; ++i) {
            robots[i] = &s.CreateGameObject(i == 0 ? "Robot" : "Enemy");
            engine::GameObject& body = s.CreateGameObject("Body", &robots[i]->transform());
            labels[i] = &s.CreateGameObject("HpCanvas", &body.transform());
            labels[i]->transform().SetLocalPosition({0.0f, 3.5f, 0.0f});
            labels[i]->transform().SetLocalScale(glm::vec3(0.01f));
            labels[i]->AddComponent<KeepOnScreen>();
            if (i == 0) {
                nudge = &s.CreateGameObject("Nudge").AddComponent<CameraNudge>();
                nudge->cam = cam;
                nudge->before = labels[0];
                nudge->area = area;
            }
        }
    });
    robots[0]->transform().SetPosition({-6.0f, 0.0f, 13.0f});  // near the top left: slides
    robots[1]->transform().SetPosition({1.0f, 0.0f, 0.0f});    // mid screen: stays
    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"as built", [] {}},
        {"the same again", [] {}},
        {"camera rig moves",
         [&] {
             rig->transform().SetLocalPosition(rig->transform().localPosition() +
                                               glm::vec3(2.0f, 0.0f, 1.0f));
         }},
        {"camera turns",
         [&] {
             cam->transform().SetLocalRotation(cam->transform().localRotation() *
                                               engine::Transform::Euler({4.0f, -7.0f, 0.0f}));
         }},
        {"camera zooms", [&] { cam->fieldOfView = 35.0f; }},
        {"near plane", [&] { cam->nearClipPlane = 1.5f; }},
        {"far plane", [&] { cam->farClipPlane = 60.0f; }},
        {"orthographic",
         [&] {
             cam->orthographic = true;
             cam->orthographicSize = 9.0f;
         }},
        {"perspective again", [&] { cam->orthographic = false; }},
        {"half the viewport",
         [&] {
             cam->rect = {0.0f, 0.25f, 1.0f, 0.5f};
         }},
        {"whole viewport, other screen",
         [&] {
             cam->rect = {0.0f, 0.0f, 1.0f, 1.0f};
             area = {40.0f, 0.0f, 600.0f, 900.0f};
             platform_->SetScreen({640, 960}, area);
             nudge->area = area;
         }},
        {"only the safe area",
         [&] {
             area = {40.0f, 100.0f, 560.0f, 760.0f};
             platform_->SetScreen({640, 960}, area);
             nudge->area = area;
         }},
        {"no safe area",
         [&] {
             area = {};
             platform_->SetScreen({720, 1280}, area);
             nudge->area = area;
         }},
        {"enemy walks off the right edge",
         [&] {
             robots[1]->transform().SetPosition({9.0f, 0.0f, 2.0f});
         }},
        {"robot turns",
         [&] {
             robots[0]->transform().SetLocalRotation(engine::Transform::Euler({0.0f, 35.0f, 0.0f}));
         }},
        {"robot grows", [&] { robots[0]->transform().SetLocalScale(glm::vec3(2.5f)); }},
        {"label grows", [&] { labels[1]->transform().SetLocalScale(glm::vec3(0.03f)); }},
        {"label wider",
         [&] {
             labels[1]->GetComponent<KeepOnScreen>()->halfExtent = {300.0f, 40.0f};
         }},
        {"wider margin", [&] { labels[1]->GetComponent<KeepOnScreen>()->marginPixels = 40.0f; }},
        {"the robot's parent grows",
         [&] { robots[1]->transform().GetChild(0)->SetLocalScale(glm::vec3(1.5f)); }},
        {"robot behind the camera",
         [&] {
             robots[0]->transform().SetPosition({0.0f, 0.0f, -30.0f});
         }},
        {"robot back in view",
         [&] {
             robots[0]->transform().SetPosition({-5.0f, 0.0f, 12.0f});
         }},
        {"camera turns between the labels", [&] { nudge->degrees = 3.0f; }},
        {"and again", [] {}},
        {"camera still again", [&] { nudge->degrees = 0.0f; }},
    };
    int moved = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Frames(1);
        for (int i = 0; i < 2; ++i) {
            engine::Transform& t = labels[i]->transform();
            const glm::vec3 expected = i == 0 && nudge->degrees != 0.0f
                                           ? nudge->expectedBefore
                                           : LongWay(t, *labels[i]->GetComponent<KeepOnScreen>(),
                                                     {0.0f, 3.5f, 0.0f}, *cam, area);
            EXPECT_EQ(t.localPosition(), expected) << "label " << i;
            if (t.localPosition() != glm::vec3(0.0f, 3.5f, 0.0f)) ++moved;
        }
    }
    EXPECT_GT(moved, 8) << "the table slides labels often enough to test the slide";
}

}  // namespace
