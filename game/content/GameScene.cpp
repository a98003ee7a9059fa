// The game scene (build index 1): the panels of an attempt and the fade. The level, the vehicle and
// the arena join it as the build phase and the arena are built.
#include "game/content/Backdrop.h"
#include "game/content/Content.h"
#include "game/content/UiBuilder.h"
#include "game/build/GameManager.h"
#include "game/frame/DevPanel.h"
#include "game/frame/FadeScript.h"
#include "game/frame/Initialize.h"
#include "game/frame/SA.h"
#include "game/frame/LoadScript.h"
#include "engine/ui/InputField.h"
#include "game/ui/PanelManager.h"

namespace game::content {

using namespace palette;

namespace {

engine::GameObject& Panel(UiBuilder& ui, engine::GameObject& parent, PanelType type) {
    engine::GameObject& go = ui.Fill(parent, std::string("Panel ") + ToString(type));
    go.AddComponent<PanelTypeHolder>().panelType = type;
    return go;
}

// Every button action goes through the scene's single panel manager at the time of the click.
void WithManager(void (PanelManager::*action)()) {
    if (PanelManager::manager) (PanelManager::manager->*action)();
}

}  // namespace

void BuildGameScene(engine::Scene& scene) {
    // Boots the frame when the process starts here (it switches to the boot scene first); after a
    // normal boot it removes itself.
    scene.CreateGameObject("Initialize").AddComponent<Initialize>();
    BuildBackdrop(scene);

    GameManager& director = scene.CreateGameObject("GameManager").AddComponent<GameManager>();

    UiBuilder ui(scene);
    engine::GameObject& canvas = ui.Canvas("UI", 0);
    canvas.AddComponent<PanelManager>();

    // Menu: the whole screen is the tap-to-start control; settings and developer buttons on top.
    engine::GameObject& menu = Panel(ui, canvas, PanelType::menu);
    {
        engine::GameObject& tap = ui.Fill(menu, "TapToStart");
        ui.AddImage(tap, kClear, {}, /*raycastTarget=*/true);
        tap.AddComponent<ButtonClick>().onClick.Subscribe([] { WithManager(&PanelManager::StartGame); });
        ui.Label(menu, "Prompt", "TAP TO START", 64, kWhite, {0.5f, 0.2f}, {640.0f, 90.0f});
        ButtonClick& gear = ui.Button(menu, "Settings", "", kInk, {0.0f, 1.0f}, {110.0f, 110.0f},
                                      {30.0f, -150.0f}, [] { WithManager(&PanelManager::SettingsPanel); });
        ui.AddImage(ui.Rect(gear.gameObject(), "Icon", {0.5f, 0.5f}, {72.0f, 72.0f}), kWhite, "gear");
        ButtonClick& dev = ui.Button(menu, "Dev", "DEV", kShade, {1.0f, 1.0f}, {110.0f, 110.0f}, {-30.0f, -150.0f},
                                     [] { WithManager(&PanelManager::DevPanel); });
        dev.gameObject().AddComponent<DisableOnRelease>();
    }

    // In-game HUD: the countdown display joins it with the build phase.
    Panel(ui, canvas, PanelType::game);

    // Level caption and coin counter, shown on the menu and during play.
    engine::GameObject& level = Panel(ui, canvas, PanelType::level);
    ui.Label(level, "LevelText", "LEVEL", 72, kWhite, {0.5f, 1.0f}, {600.0f, 100.0f}, {0.0f, -150.0f});
    engine::GameObject& coins = Panel(ui, canvas, PanelType::coins);
    {
        engine::GameObject& box = ui.Rect(coins, "CoinBox", {1.0f, 1.0f}, {250.0f, 84.0f}, {-170.0f, -40.0f});
        ui.AddImage(box, kShade, "panel");
        ui.AddImage(ui.Rect(box, "Coin", {0.0f, 0.5f}, {64.0f, 64.0f}, {12.0f, 0.0f}), kWhite, "coin");
        engine::Text& money = ui.Label(box, "Money", "0", 48, kWhite, {1.0f, 0.5f}, {160.0f, 70.0f},
                                       {-16.0f, 0.0f}, engine::TextAnchor::MiddleRight);
        director.moneyText = &money;
    }

    // Win and lose cards.
    auto card = [&](PanelType type, const std::string& title, glm::vec4 color, const std::string& button,
                    std::function<void()> action) {
        engine::GameObject& panel = Panel(ui, canvas, type);
        ui.AddImage(ui.Fill(panel, "Shade"), kShade, {}, /*raycastTarget=*/true);
        engine::GameObject& box = ui.Rect(panel, "Card", {0.5f, 0.5f}, {600.0f, 560.0f});
        ui.AddImage(box, kPanel, "panel");
        ui.Label(box, "Title", title, 76, color, {0.5f, 1.0f}, {540.0f, 200.0f}, {0.0f, -40.0f});
        ui.Button(box, "Button", button, color, {0.5f, 0.0f}, {400.0f, 130.0f}, {0.0f, 60.0f},
                  std::move(action));
    };
    card(PanelType::win, "LEVEL COMPLETED!", kGreen, "NEXT", [] { WithManager(&PanelManager::NextScene); });
    card(PanelType::lose, "FAILED!", kRed, "RETRY", [] {
        if (PanelManager::manager) PanelManager::manager->ReloadScene(std::string("retry"));
    });

    // Settings.
    engine::GameObject& settings = Panel(ui, canvas, PanelType::settings);
    {
        ui.AddImage(ui.Fill(settings, "Shade"), kShade, {}, /*raycastTarget=*/true);
        engine::GameObject& box = ui.Rect(settings, "Card", {0.5f, 0.5f}, {600.0f, 480.0f});
        ui.AddImage(box, kPanel, "panel");
        ui.Label(box, "Title", "SETTINGS", 64, kInk, {0.5f, 1.0f}, {540.0f, 120.0f}, {0.0f, -30.0f});
        ui.Button(box, "Close", "BACK", kSky, {0.5f, 0.0f}, {360.0f, 120.0f}, {0.0f, 50.0f},
                  [] { WithManager(&PanelManager::MenuPanel); });
    }

    // Developer panel: jump to a level, reset progress, add money.
    engine::GameObject& devPanel = Panel(ui, canvas, PanelType::dev);
    {
        ui.AddImage(ui.Fill(devPanel, "Shade"), kShade, {}, /*raycastTarget=*/true);
        engine::GameObject& box = ui.Rect(devPanel, "Card", {0.5f, 0.5f}, {620.0f, 820.0f});
        ui.AddImage(box, kPanel, "panel");
        ui.Label(box, "Title", "DEVELOPER", 60, kInk, {0.5f, 1.0f}, {560.0f, 100.0f}, {0.0f, -30.0f});
        engine::GameObject& fieldGo = ui.Rect(box, "LevelField", {0.5f, 1.0f}, {500.0f, 100.0f}, {0.0f, -170.0f});
        ui.AddImage(fieldGo, kWhite, "panel", /*raycastTarget=*/true);
        engine::Text& fieldText = ui.Label(fieldGo, "Text", "", 48, kInk, {0.5f, 0.5f}, {460.0f, 80.0f});
        auto& field = fieldGo.AddComponent<engine::InputField>();
        field.textComponent = &fieldText;
        DevPanel& dev = devPanel.AddComponent<DevPanel>();
        dev.ipf = &field;
        engine::Ref<DevPanel> devRef(dev);
        ui.Button(box, "SetLevel", "SET LEVEL", kSky, {0.5f, 1.0f}, {500.0f, 110.0f}, {0.0f, -300.0f},
                  [devRef] { if (devRef) devRef->Call(); });
        ui.Button(box, "Reset", "RESET DATA", kRed, {0.5f, 1.0f}, {500.0f, 110.0f}, {0.0f, -430.0f},
                  [devRef] { if (devRef) devRef->ResetData(); });
        ui.Button(box, "Money", "+10000", kGold, {0.5f, 1.0f}, {500.0f, 110.0f}, {0.0f, -560.0f},
                  [devRef] { if (devRef) devRef->EarnMoney(); });
        ui.Button(box, "Close", "BACK", kInk, {0.5f, 0.0f}, {300.0f, 96.0f}, {0.0f, 40.0f},
                  [] { WithManager(&PanelManager::MenuPanel); });
    }

    engine::GameObject& fadeCanvas = ui.Canvas("FadeCanvas", 100);
    engine::GameObject& fade = ui.Fill(fadeCanvas, "Fade");
    ui.AddImage(fade, glm::vec4(0, 0, 0, 1), {}, /*raycastTarget=*/true);
    fade.AddComponent<FadeScript>();
}

void Register(engine::Engine& engine) {
    engine.scenes().Register(kBootScene, "Boot", BuildBootScene);
    engine.scenes().Register(kGameScene, "Game", BuildGameScene);
}

}  // namespace game::content
