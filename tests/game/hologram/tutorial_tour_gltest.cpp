// The first level played through the shipped game scene on a real GL context: the first-play hint,
// the carry hint with the goal arrow, the robot turning solid and its reveal with the robot-complete
// hint, the arena hint, then a lost attempt and the free shop tutorial with the hand cursor. Each
// step is checked and kept as a PNG in <build>/hologram-gallery for a look.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "content_fixture.h"
#include "engine/render/RenderSystem.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/HologramParts.h"
#include "game/buildphase/TutorialManager.h"
#include "game/frame/SA.h"
#include "tests/engine/render/gl_test_support.h"

namespace {

using game::TutorialManager;
using rendertest::kHeight;
using rendertest::kWidth;

class TutorialTour : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        gl_ = std::make_unique<rendertest::OffscreenContext>(false);
        if (!gl_->ok()) GTEST_SKIP() << "no offscreen GL context: " << gl_->error;
        platform_->SetScreen({kWidth, kHeight}, {0, 0, kWidth, kHeight});
        std::string error;
        ASSERT_TRUE(Boot(
            [&](engine::Engine& eng) { render_ = engine::RenderSystem::Install(eng, gl_->info(), &error); }));
        ASSERT_NE(render_, nullptr) << error;
        std::filesystem::create_directories(MAGBOTS_GALLERY_DIR);
    }
    void TearDown() override {
        ContentTest::TearDown();
        gl_.reset();
    }
    void Shot(const std::string& name) {
        EXPECT_TRUE(render_->Screenshot(std::string(MAGBOTS_GALLERY_DIR) + "/" + name + ".png"));
    }
    static bool Shown(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }

    std::unique_ptr<rendertest::OffscreenContext> gl_;
    engine::RenderSystem* render_ = nullptr;
};

TEST_F(TutorialTour, TheFirstLevelGuidesThePlayerFromTheFirstHintToTheShop) {
    RunFor(1.0);
    ASSERT_NE(TutorialManager::Instance, nullptr);
    TutorialManager& tm = *TutorialManager::Instance;
    Tap("TapToStart");
    RunFor(1.0);
    EXPECT_TRUE(Shown(tm.tutorial1));
    Shot("tutorial-1-first-hint");
    RunFor(4.0);
    EXPECT_FALSE(Shown(tm.tutorial1));
    EXPECT_EQ(game::SA::SaveData->tutorial, 1);

    game::GameManager& gm = *game::GameManager::instance;
    gm.PlayFullText(true);  // the magnet is full: carry it home
    RunFor(1.0);
    EXPECT_TRUE(Shown(tm.tutorial3));
    Shot("tutorial-2-carry-home");

    gm.SetPart(gm.TotalNeededParts / 2);  // half the parts delivered
    RunFor(1.2);
    EXPECT_FALSE(Shown(tm.tutorial3)) << "the first delivery ends the carry hint";
    const auto& holo = *game::HologramParts::Instance;
    EXPECT_GT(holo.GetOpenParts(), 0);
    EXPECT_LT(holo.GetOpenParts(), static_cast<int>(holo.holoParts.size()));
    Shot("tutorial-3-half-built");

    gm.SkipToRobot();  // the rest at once
    RunFor(1.2);
    EXPECT_FALSE(Shown(tm.tutorial3));
    EXPECT_EQ(game::SA::SaveData->tutorial, 2);
    ASSERT_NE(game::HologramParts::Instance, nullptr);
    EXPECT_EQ(game::HologramParts::Instance->GetOpenParts(),
              static_cast<int>(game::HologramParts::Instance->holoParts.size()));
    Shot("tutorial-3-robot-solid");
    RunFor(1.4);  // the reveal, 1.5 s after the build phase ended, and the stand camera's blend
    EXPECT_TRUE(Shown(tm.tutorial4));
    EXPECT_TRUE(gm.robot && gm.robot->activeInHierarchy()) << "the robot stands revealed";
    Shot("tutorial-4-reveal");
    RunFor(1.6);  // the robot steps through the gate; its hint shows as it can move
    EXPECT_TRUE(Shown(tm.tutorialArena));
    EXPECT_EQ(game::SA::SaveData->tutorial3, 1);
    Shot("tutorial-5-arena");

    // A lost attempt, then the retry's free shop tutorial.
    game::SA::EndGame(false, 0.0f, false, true);
    RunFor(1.0);
    game::PanelManager::manager->ReloadScene(std::string("retry"));
    ASSERT_TRUE(WaitForMenu());
    RunFor(1.5);
    ASSERT_NE(TutorialManager::Instance, nullptr);
    TutorialManager& retry = *TutorialManager::Instance;
    EXPECT_TRUE(retry.shopTutorialRunning());
    EXPECT_TRUE(Shown(retry.bg));
    EXPECT_TRUE(Shown(retry.cursor));
    Shot("tutorial-6-shop");
}

}  // namespace
