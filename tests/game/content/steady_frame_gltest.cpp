// Steady frames of the shipped game scene allocate nothing with the renderer drawing the 3D backdrop
// and the UI on a real GL context (SDL's offscreen driver, no display server needed).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content_fixture.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/gl_test_support.h"

namespace {

using game::PanelType;
using rendertest::kHeight;
using rendertest::kWidth;

class SteadyFrameGl : public contenttest::ContentTest {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        gl_ = std::make_unique<rendertest::OffscreenContext>(false);
        if (!gl_->ok()) GTEST_SKIP() << "no offscreen GL context: " << gl_->error;
        platform_->SetScreen({kWidth, kHeight}, {0, 0, kWidth, kHeight});
        std::string error;
        // The renderer joins where the app adds it: after the game's services, before the scenes.
        ASSERT_TRUE(Boot(
            [&](engine::Engine& eng) { render_ = engine::RenderSystem::Install(eng, gl_->info(), &error); }));
        ASSERT_NE(render_, nullptr) << error;
    }
    void TearDown() override {
        ContentTest::TearDown();  // the engine and its GL objects go before the context
        gl_.reset();
    }

    // The last frame drew the backdrop's models through the one camera.
    void ExpectBackdropDrawn() {
        EXPECT_EQ(render_->stats().cameras, 1);
        EXPECT_GT(render_->stats().instances, 10);
        EXPECT_GT(render_->stats().drawCalls, 0);
    }

    std::unique_ptr<rendertest::OffscreenContext> gl_;
    engine::RenderSystem* render_ = nullptr;
};

TEST_F(SteadyFrameGl, MenuOverTheBackdropAllocatesNothing) {
    Settle();
    EXPECT_EQ(AllocationsOver(60), 0) << "60 drawn frames of the idle menu";
    EXPECT_TRUE(Shown(PanelType::menu));
    ExpectBackdropDrawn();
}

TEST_F(SteadyFrameGl, InGamePanelOverTheBackdropAllocatesNothing) {
    Settle();
    Tap("TapToStart");
    ASSERT_TRUE(Shown(PanelType::game));
    Settle();
    EXPECT_EQ(AllocationsOver(60), 0) << "60 drawn frames of the in-game panel";
    ExpectBackdropDrawn();
}

}  // namespace
