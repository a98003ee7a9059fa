// The boot scene (build index 0): the boot object, the loading screen and the fade.
#include "game/content/Content.h"
#include "game/content/UiBuilder.h"
#include "game/frame/FadeScript.h"
#include "game/frame/Initialize.h"

namespace game::content {

using namespace palette;

void BuildBootScene(engine::Scene& scene) {
    // First root: its Awake loads the settings the loading screen reads.
    scene.CreateGameObject("Initialize").AddComponent<Initialize>();

    UiBuilder ui(scene);
    engine::GameObject& canvas = ui.Canvas("LoadCanvas", 0);

    engine::GameObject& screen = ui.Fill(canvas, "LoadingScreen");
    ui.AddImage(screen, kWhite, "gradient_sky");
    ui.Label(screen, "Logo", "MAGBOTS", 132, kWhite, {0.5f, 0.62f}, {680.0f, 170.0f}, glm::vec2(0.0f),
             engine::TextAnchor::MiddleCenter, TextType::t1);
    ui.Label(screen, "Tagline", "BUILD. FIGHT. WIN.", 40, kInk, {0.5f, 0.62f}, {680.0f, 60.0f}, {0.0f, -120.0f},
             engine::TextAnchor::MiddleCenter, TextType::t3);

    engine::GameObject& bar = ui.Rect(screen, "LoadBar", {0.5f, 0.22f}, {520.0f, 44.0f});
    ui.AddImage(bar, kShade, "panel");
    engine::GameObject& fill = ui.Rect(bar, "Fill", {0.5f, 0.5f}, {504.0f, 28.0f});
    engine::Image& fillImage = ui.AddImage(fill, kGold);
    fillImage.SetType(engine::Image::Type::Filled);
    fillImage.SetFillMethod(engine::Image::FillMethod::Horizontal);
    fillImage.SetFillAmount(0.0f);
    bar.AddComponent<LoadFillBar>().fillImage = &fillImage;

    // Backdrop over the loading screen for the black loading style (colour from the settings).
    engine::GameObject& backdrop = ui.Fill(canvas, "Backdrop");
    ui.AddImage(backdrop, kInk);
    backdrop.AddComponent<LoadBlackImage>();

    engine::GameObject& fadeCanvas = ui.Canvas("FadeCanvas", 100);
    engine::GameObject& fade = ui.Fill(fadeCanvas, "Fade");
    ui.AddImage(fade, glm::vec4(0, 0, 0, 1), {}, /*raycastTarget=*/true);
    fade.AddComponent<FadeScript>();
}

}  // namespace game::content
