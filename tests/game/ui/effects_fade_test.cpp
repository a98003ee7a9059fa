// Image fade-in: from transparent black to the design colour over imageFadeInTime of real time,
// again on every showing; odd fade times.
#include <limits>

#include "fit_fixture.h"
#include "game/ui/ImageFadeIn.h"

namespace fittest {
namespace {

using game::ImageFadeIn;

// Four different channel values, so a swapped channel shows up. An alpha below 1 also proves that
// the fade ends at the design alpha and not at full opacity.
constexpr glm::vec4 kDesign{0.2f, 0.4f, 0.6f, 0.8f};

void ExpectColor(const glm::vec4& actual, const glm::vec4& expected, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << what << " channel " << i;
}

class ImageFadeInTest : public FitTest {
protected:
    // Adds the fade without showing it; tests start the fade themselves with SetActive(true).
    // image_ is kept so that they can read the colour the fade writes.
    ImageFadeIn& MakeFading() {
        engine::GameObject& go = MakeImage(kDesign);
        ImageFadeIn& fade = go.AddComponent<ImageFadeIn>();
        image_ = go.GetComponent<engine::Image>();
        return fade;
    }
    engine::Image* image_ = nullptr;
};

TEST_F(ImageFadeInTest, EveryShowingFadesInOverTheFadeTimeOfRealTime) {
    ImageFadeIn& fade = MakeFading();
    // Real time: a paused game still fades.
    eng_->time().timeScale = 0.0f;
    // 0.25 s default = 16 frames of 1/64 s.
    for (int showing = 0; showing < 2; ++showing) {
        fade.gameObject().SetActive(true);
        ExpectColor(image_->color(), glm::vec4(0.0f), "at the showing");
        Frames(4);
        ExpectColor(image_->color(), kDesign * 0.25f, "a quarter in");
        Frames(4);
        ExpectColor(image_->color(), kDesign * 0.5f, "half way");
        Frames(8);
        ExpectColor(image_->color(), kDesign, "at the fade time");
        Frames(1);
        EXPECT_FALSE(fade._animate);
        Frames(10);
        ExpectColor(image_->color(), kDesign, "after the fade");

        fade.gameObject().SetActive(false);
        ExpectColor(image_->color(), glm::vec4(0.0f), "hidden");
        EXPECT_EQ(fade._time, 0.0f);
    }
}

TEST_F(ImageFadeInTest, HidingMidwayRestartsTheFade) {
    ImageFadeIn& fade = MakeFading();
    fade.gameObject().SetActive(true);
    Frames(8);
    fade.gameObject().SetActive(false);
    fade.gameObject().SetActive(true);
    Frames(4);
    ExpectColor(image_->color(), kDesign * 0.25f, "restarted");
}

TEST_F(ImageFadeInTest, FadeTimeComesFromTheSettings) {
    game::SA::Settings = std::make_unique<game::SettingsData>();
    game::SA::Settings->otherSettings.imageFadeInTime = 0.5f;  // 32 frames
    ImageFadeIn& fade = MakeFading();
    fade.gameObject().SetActive(true);
    Frames(16);
    ExpectColor(image_->color(), kDesign * 0.5f, "half of 0.5 s");
    Frames(16);
    ExpectColor(image_->color(), kDesign, "at 0.5 s");
}

TEST_F(ImageFadeInTest, ZeroOrBrokenFadeTimeShowsTheColourAtOnce) {
    for (float time : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Restart();
        game::SA::Settings = std::make_unique<game::SettingsData>();
        game::SA::Settings->otherSettings.imageFadeInTime = time;
        ImageFadeIn& fade = MakeFading();
        fade.gameObject().SetActive(true);
        Frames(1);
        ExpectColor(image_->color(), kDesign, "first frame");
        EXPECT_FALSE(fade._animate) << time;
    }
}

// Built on FitTest directly, since there is no image to watch. Twenty frames outlast the default
// fade, and the hide afterwards runs the reset path without an image too.
TEST_F(FitTest, FadeInWithoutImageDoesNothing) {
    engine::GameObject& go = scene().CreateGameObject("Bare");
    ImageFadeIn& fade = go.AddComponent<ImageFadeIn>();
    Frames(20);
    go.SetActive(false);
    EXPECT_EQ(fade._image.get(), nullptr);
}

}  // namespace
}  // namespace fittest
