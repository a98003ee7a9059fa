// Draws every hologram robot design on a phone-sized offscreen screen: half built at the build
// camera's distance, and revealed close up. The pictures are checked by colour (the hologram reads
// cyan, the solid pieces in the design's colours) and kept in <build>/hologram-gallery for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Render.h"
#include "game/buildphase/GlitchControl.h"
#include "game/buildphase/HologramParts.h"
#include "game/content/HologramRobots.h"
#include "game/content/models/RobotModels.h"
#include "tests/engine/render/gl_test_support.h"

namespace {

using game::HologramParts;
using rendertest::Image;

// Colour direction of a pixel or tone: each channel over the brightest one.
glm::vec3 Hue(glm::vec3 c) {
    const float m = std::max({c.x, c.y, c.z, 1e-3f});
    return c / m;
}
bool LooksLike(glm::ivec3 px, glm::vec4 tone, float tolerance = 0.3f) {
    return glm::distance(Hue(glm::vec3(px)), Hue(glm::vec3(tone))) < tolerance;
}
bool Cyanish(glm::ivec3 c) {
    return c.z > c.x + 40 && c.y > c.x + 30;
}
// Any pixel within `radius` of a screen point matches (the hologram's scanlines leave gaps).
bool Near(const Image& img, glm::vec2 at, bool (*match)(glm::ivec3), int radius = 3) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (match(img.At(at + glm::vec2(dx, dy)))) return true;
    return false;
}
bool NotCyanish(glm::ivec3 c) {
    return !Cyanish(c);
}

class HologramGallery : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_ = std::make_unique<rendertest::OffscreenContext>(false);
        if (!ctx_->ok()) GTEST_SKIP() << "no offscreen GL context: " << ctx_->error;
        platform_ = std::make_unique<engine::HeadlessPlatform>(rendertest::ScreenOptions());
        eng_ = std::make_unique<engine::Engine>(*platform_, engine::EngineConfig{MAGBOTS_ASSET_DIR, 3});
        std::string error;
        render_ = engine::RenderSystem::Install(*eng_, ctx_->info(), &error);
        ASSERT_NE(render_, nullptr) << error;
        game::content::RegisterHologramTemplates(*eng_);
        eng_->scenes().Register(0, "Gallery", [this](engine::Scene& s) { BuildStage(s); });
        eng_->scenes().LoadScene(0);
        eng_->Run(0.0);
        std::filesystem::create_directories(MAGBOTS_GALLERY_DIR);
    }
    void TearDown() override {
        eng_.reset();
        platform_.reset();
        ctx_.reset();
    }

    void BuildStage(engine::Scene& s) {
        engine::GameObject& cam = s.CreateGameObject("Main Camera");
        cam.tag = "MainCamera";
        camera_ = &cam.AddComponent<engine::Camera>();
        camera_->fieldOfView = 52.0f;
        camera_->clearFlags = engine::CameraClearFlags::Skybox;
        camera_->backgroundColor = {0.45f, 0.76f, 0.98f, 1.0f};
        camera_->horizonColor = {0.84f, 0.94f, 1.0f, 1.0f};
        engine::GameObject& sun = s.CreateGameObject("Sun");
        sun.transform().SetEulerAngles({52.0f, -35.0f, 0.0f});
        sun.AddComponent<engine::Light>();
        engine::GameObject& ground = s.CreateGameObject("Ground");
        ground.transform().SetLocalScale({80.0f, 1.0f, 80.0f});
        ground.AddComponent<engine::MeshRenderer>(
            engine::Mesh::Plane(), engine::Material(engine::ShaderKind::Lit, {0.50f, 0.83f, 0.42f, 1.0f}));
    }

    void Look(glm::vec3 from, glm::vec3 at) {
        camera_->transform().SetPosition(from);
        camera_->transform().LookAt(at);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng_->Tick();
    }
    Image Shot(const std::string& name) {
        Image img;
        EXPECT_TRUE(render_->CaptureFrame(img.rgba, img.size));
        EXPECT_TRUE(render_->Screenshot(std::string(MAGBOTS_GALLERY_DIR) + "/" + name + ".png"));
        return img;
    }
    // Pictures are checked pixel by pixel: no piece may be caught mid-flicker.
    static void Steady(engine::GameObject& root) {
        std::vector<game::GlitchControl*> glitches;
        root.GetComponentsInChildren(glitches, true);
        for (game::GlitchControl* g : glitches) g->glitchChance = 0.0f;
    }
    glm::vec2 OnScreen(const engine::GameObject& go) const {
        return glm::vec2(camera_->WorldToScreenPoint(go.transform().position()));
    }

    std::unique_ptr<rendertest::OffscreenContext> ctx_;
    std::unique_ptr<engine::HeadlessPlatform> platform_;
    std::unique_ptr<engine::Engine> eng_;
    engine::RenderSystem* render_ = nullptr;
    engine::Camera* camera_ = nullptr;
};

TEST_F(HologramGallery, EachDesignReadsAsHologramAndAsItsColoursAtPhoneSize) {
    const auto& designs = game::content::RobotDesigns();
    for (std::size_t d = 0; d < designs.size(); ++d) {
        const auto& design = designs[d];
        SCOPED_TRACE(design.name);
        engine::GameObject* root = eng_->templates().Instantiate(game::content::HologramTemplateNames()[d]);
        ASSERT_NE(root, nullptr);
        Steady(*root);
        auto* holo = root->GetComponent<HologramParts>();
        Frames(1);
        const int pieces = static_cast<int>(holo->holoParts.size());
        holo->totalNeededParts = 10;
        holo->SetSize();
        holo->TurnOnParts(5);  // half built: legs and body solid, arms and head still hologram
        for (int i = 0; i < 75; ++i) eng_->Tick();

        // The build phase: the follow camera high behind the vehicle, some 17 units from the robot.
        Look({0.0f, 11.0f, -13.0f}, {0.0f, 2.0f, 0.0f});
        Frames(2);
        Image build = Shot(design.name + "-build");
        const int lit = holo->openParts();
        ASSERT_GT(lit, 0);
        ASSERT_LT(lit, pieces);
        // The pieces still to build glow cyan where they stand, seen from the build camera.
        int glowing = 0;
        for (int i = lit; i < pieces; ++i)
            if (Near(build, OnScreen(*holo->holoParts[static_cast<std::size_t>(i)]), Cyanish)) ++glowing;
        EXPECT_GE(glowing * 3, (pieces - lit) * 2) << glowing << " of " << pieces - lit;
        int solid = 0;
        for (int i = 0; i < lit; ++i)
            if (Near(build, OnScreen(*holo->nonholoParts[static_cast<std::size_t>(i)]), NotCyanish, 1))
                ++solid;
        EXPECT_GE(solid * 3, lit * 2) << "the lit pieces are solid";

        // The reveal: hologram gone, the arena robot with every piece, close up.
        holo->TurnOnParts(10);
        for (int i = 0; i < 75; ++i) eng_->Tick();
        holo->holoRobot->SetActive(false);
        holo->nonholo->SetActive(false);
        holo->playerRobot->SetActive(true);
        Look({0.0f, 4.6f, -8.5f}, {0.0f, 1.9f, 0.0f});
        Frames(2);
        Image reveal = Shot(design.name + "-reveal");
        int main = 0;
        for (const auto& piece : holo->robotParts) {
            ASSERT_TRUE(piece->activeSelf());
            if (LooksLike(reveal.At(OnScreen(*piece)), design.tones[0])) ++main;
        }
        EXPECT_GE(main, 3) << "the design's main colour shows on its pieces";

        eng_->Destroy(*root);
        Frames(1);
    }
}

TEST_F(HologramGallery, LineUpOfTheDesigns) {
    // One hologram robot per scene is the rule (a second one gives up its component), so the line-up
    // lights its pieces by hand: none, a third, two thirds.
    const auto& names = game::content::HologramTemplateNames();
    std::vector<engine::GameObject*> heads;
    for (std::size_t d = 0; d < names.size(); ++d) {
        const float x = (static_cast<float>(d) - 1.0f) * 4.2f;
        engine::GameObject* root = eng_->templates().Instantiate(names[d], {x, 0.0f, 0.0f});
        ASSERT_NE(root, nullptr);
        Steady(*root);
        engine::Transform* holoGroup = root->transform().Find("Holo");
        engine::Transform* solidGroup = root->transform().Find("Solid");
        ASSERT_TRUE(holoGroup && solidGroup);
        const std::size_t count = holoGroup->childCount();
        const std::size_t lit = count * d / 3;
        heads.push_back(&holoGroup->Find("Holo Head.0")->gameObject());
        for (std::size_t i = 0; i < lit; ++i) {
            holoGroup->GetChild(i)->gameObject().SetActive(false);
            solidGroup->GetChild(i)->gameObject().SetActive(true);
        }
    }
    Look({0.0f, 7.0f, -16.0f}, {0.0f, 1.8f, 0.0f});
    Frames(3);
    Image img = Shot("lineup");
    for (engine::GameObject* head : heads) {
        const glm::vec2 at = OnScreen(*head);
        const glm::ivec3 c = img.At(at);
        EXPECT_TRUE(Near(img, at, Cyanish))
            << head->name << " at " << at.x << "," << at.y << ": " << c.x << " " << c.y << " " << c.z;
    }
}

}  // namespace
