// The camera rig picks the enabled virtual camera of highest priority (ties: the latest enabled),
// places the camera from follow, offset, distance and look-at, and blends with an ease on a change.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Render.h"

namespace {

using engine::CameraRig;
using engine::VirtualCamera;

class CameraRigTest : public ::testing::Test {
protected:
    engine::HeadlessPlatform platform;  // 1/60 s per frame
    engine::Engine eng{platform, {MAGBOTS_ASSET_DIR}};
    engine::Scene* scene = nullptr;
    CameraRig* rig = nullptr;

    void SetUp() override {
        eng.scenes().Register(0, "Rig", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
        scene = &eng.activeScene();
        auto& cam = scene->CreateGameObject("Main Camera");
        cam.tag = "MainCamera";
        cam.AddComponent<engine::Camera>();
        rig = &cam.AddComponent<CameraRig>();
    }

    VirtualCamera& MakeVcam(const char* name, int priority, glm::vec3 position) {
        auto& go = scene->CreateGameObject(name);
        go.transform().SetPosition(position);
        auto& v = go.AddComponent<VirtualCamera>();
        v.priority = priority;
        return v;
    }
    glm::vec3 cameraPosition() const { return rig->transform().position(); }
    void Frames(int n) {
        for (int k = 0; k < n; ++k) eng.Tick();
    }
};

bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) { return glm::all(glm::epsilonEqual(a, b, eps)); }

TEST_F(CameraRigTest, HighestPriorityWinsAndTiesGoToTheLatestEnabled) {
    auto& low = MakeVcam("Low", 5, {1, 0, 0});
    auto& high = MakeVcam("High", 20, {2, 0, 0});
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), &high);
    EXPECT_TRUE(Near(cameraPosition(), {2, 0, 0})) << "the first winner is a cut, not a blend";

    // Same priority as High, enabled later: it wins the tie.
    auto& tie = MakeVcam("Tie", 20, {3, 0, 0});
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), &tie);

    // Re-enabling High makes it the most recent of the two.
    high.gameObject().SetActive(false);
    high.gameObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), &high);

    high.gameObject().SetActive(false);
    tie.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), &low);

    // Raising a priority at run time takes effect on the next frame.
    tie.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), &tie);
    low.priority = 50;
    Frames(1);
    EXPECT_EQ(rig->activeVirtualCamera(), &low);
}

TEST_F(CameraRigTest, BlendEasesInAndOutOverTheDefaultTwoSeconds) {
    auto& a = MakeVcam("A", 10, {0, 0, 0});
    Frames(1);
    auto& b = MakeVcam("B", 20, {12, 0, 0});
    (void)a;
    Frames(1);  // the switch frame shows the old pose
    EXPECT_TRUE(rig->isBlending());
    EXPECT_TRUE(Near(cameraPosition(), {0, 0, 0}));

    // Table of (frames after the switch, expected x): smoothstep of the elapsed share of 2 s.
    struct Row {
        int frames;
        float expectedX;
    };
    const Row rows[] = {{30, 12.0f * 0.15625f}, {60, 6.0f}, {90, 12.0f * 0.84375f}};
    int done = 0;
    for (const Row& r : rows) {
        Frames(r.frames - done);
        done = r.frames;
        EXPECT_NEAR(cameraPosition().x, r.expectedX, 1e-3f) << "after " << r.frames << " frames";
    }
    Frames(120 - done);
    EXPECT_FALSE(rig->isBlending());
    EXPECT_TRUE(Near(cameraPosition(), {12, 0, 0}));
    EXPECT_EQ(rig->activeVirtualCamera(), &b);
}

TEST_F(CameraRigTest, CustomBlendTimesAndCuts) {
    auto& a = MakeVcam("A", 10, {0, 0, 0});
    Frames(1);
    auto& b = MakeVcam("B", 20, {10, 0, 0});
    rig->customBlends.push_back({&a, &b, 0.5f});
    rig->customBlends.push_back({nullptr, &a, 0.0f});  // any camera to A: cut
    Frames(1 + 15);
    EXPECT_NEAR(cameraPosition().x, 5.0f, 1e-3f) << "half of a 0.5 s blend";
    Frames(15);
    EXPECT_NEAR(cameraPosition().x, 10.0f, 1e-3f);

    b.SetEnabled(false);
    Frames(1);
    EXPECT_FALSE(rig->isBlending());
    EXPECT_NEAR(cameraPosition().x, 0.0f, 1e-3f);
}

TEST_F(CameraRigTest, InterruptedBlendContinuesFromWhereTheCameraIs) {
    auto& a = MakeVcam("A", 10, {0, 0, 0});
    Frames(1);
    auto& b = MakeVcam("B", 20, {10, 0, 0});
    Frames(1 + 60);  // halfway: x = 5
    ASSERT_NEAR(cameraPosition().x, 5.0f, 1e-3f);
    b.gameObject().SetActive(false);  // back to A, from x = 5, no jump
    Frames(1);
    EXPECT_NEAR(cameraPosition().x, 5.0f, 1e-3f);
    Frames(60);
    EXPECT_NEAR(cameraPosition().x, 2.5f, 1e-3f);
    Frames(60);
    EXPECT_NEAR(cameraPosition().x, 0.0f, 1e-3f);
    EXPECT_EQ(rig->activeVirtualCamera(), &a);
}

TEST_F(CameraRigTest, FollowOffsetDistanceAndLookAt) {
    auto& target = scene->CreateGameObject("Car");
    target.transform().SetPosition({4, 0, 6});
    auto& v = MakeVcam("Follow", 10, {0, 0, 0});
    // Looking down at 45° towards +z.
    v.transform().SetRotation(engine::Transform::Euler({45.0f, 0.0f, 0.0f}));
    v.Follow(&target.transform());
    v.followOffset = {0, 1, 0};
    v.cameraDistance = 10.0f;
    Frames(1);
    const glm::vec3 forward = v.transform().forward();
    EXPECT_TRUE(Near(cameraPosition(), glm::vec3(4, 1, 6) - forward * 10.0f));
    EXPECT_TRUE(Near(rig->transform().forward(), forward));

    // The camera keeps following while the target moves, and a larger distance pulls it back.
    target.transform().SetPosition({-2, 0, 3});
    v.cameraDistance += 2.0f;
    Frames(1);
    EXPECT_TRUE(Near(cameraPosition(), glm::vec3(-2, 1, 3) - forward * 12.0f));

    // Look-at turns the camera to the target's position.
    v.LookAt(&target.transform());
    Frames(1);
    const glm::vec3 toTarget = glm::normalize(target.transform().position() - cameraPosition());
    EXPECT_TRUE(Near(rig->transform().forward(), toTarget));

    // A destroyed follow target leaves the camera at the virtual camera's own position.
    eng.Destroy(target);
    Frames(2);
    EXPECT_TRUE(Near(cameraPosition(), v.transform().position()));
}

TEST_F(CameraRigTest, NoVirtualCameraLeavesTheCameraAlone) {
    rig->transform().SetPosition({7, 8, 9});
    Frames(3);
    EXPECT_EQ(rig->activeVirtualCamera(), nullptr);
    EXPECT_TRUE(Near(cameraPosition(), {7, 8, 9}));
}

TEST_F(CameraRigTest, DrivenOncePerFrameByTheSystemOrByItself) {
    // Without a CameraRigSystem the rig moves itself in LateUpdate; with one, from the rig hook. Either
    // way one frame advances a blend by one frame.
    for (bool withSystem : {false, true}) {
        if (withSystem) eng.AddSystem<engine::CameraRigSystem>(eng);
        auto& a = MakeVcam("A", 100, {0, 0, 0});
        Frames(1);
        auto& b = MakeVcam("B", 200, {10, 0, 0});
        Frames(1 + 60);
        EXPECT_NEAR(cameraPosition().x, 5.0f, 1e-3f) << (withSystem ? "system" : "self");
        eng.Destroy(a.gameObject());
        eng.Destroy(b.gameObject());
        Frames(2);  // destroyed at the end of the first; the second sees no camera
    }
}

}  // namespace
