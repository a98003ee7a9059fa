// The game scene (build index 1): the panels of an attempt over the level's 3D stage, and the fade.
// The level, the vehicle and the arena join it as the build phase and the arena are built.
#include "engine/ui/InputField.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/Magnet.h"
#include "game/content/Arena.h"
#include "game/content/Backdrop.h"
#include "game/content/Content.h"
#include "game/content/HologramRobots.h"
#include "game/content/TutorialUi.h"
#include "game/content/Hud.h"
#include "game/content/HudLayout.h"
#include "game/content/Outcome.h"
#include "game/content/UiBuilder.h"
#include "game/content/Vehicle.h"
#include "game/levels/LevelLoader.h"
#include "game/content/models/CombatModels.h"
#include "game/frame/DevPanel.h"
#include "game/frame/FadeScript.h"
#include "game/frame/Initialize.h"
#include "game/frame/LoadScript.h"
#include "game/frame/SA.h"
#include "game/ui/GetCurrentLevel.h"
#include "game/ui/ImageFadeIn.h"
#include "game/ui/PanelManager.h"
#include "game/ui/PanelSafeArea.h"
#include "game/ui/SaveNotice.h"
#include "game/ui/ConnectionChecker.h"
#include "game/content/Sounds.h"

namespace game::content {

using namespace palette;
using namespace layout;

namespace {

// A full-screen panel. Panels with controls near the screen's edges put them in a child kept inside
// the safe area (away from notches and rounded corners), which is returned; centred cards and
// shades cover the whole screen.
engine::GameObject& Panel(UiBuilder& ui, engine::GameObject& parent, PanelType type, bool safeArea = false) {
    engine::GameObject& go = ui.Fill(parent, std::string("Panel ") + ToString(type));
    go.AddComponent<PanelTypeHolder>().panelType = type;
    if (!safeArea) return go;
    engine::GameObject& content = ui.Fill(go, "SafeArea");
    content.AddComponent<PanelSafeArea>();
    return content;
}

// Every button action goes through the scene's single panel manager at the time of the click.
void WithManager(void (PanelManager::*action)()) {
    if (PanelManager::manager) (PanelManager::manager->*action)();
}

// A full-screen shade with a card in the middle, popping in group by group: card, title, rest.
struct Card {
    engine::GameObject& panel;
    engine::GameObject& box;
};
Card MakeCard(UiBuilder& ui, engine::GameObject& canvas, PanelType type, glm::vec2 size) {
    engine::GameObject& panel = Panel(ui, canvas, type);
    engine::GameObject& shade = ui.Fill(panel, "Shade");
    ui.AddImage(shade, kShade, {}, /*raycastTarget=*/true);
    shade.AddComponent<ImageFadeIn>();
    engine::GameObject& box = ui.Rect(panel, "Card", {0.5f, 0.5f}, size);
    ui.AddImage(box, kPanel, "panel");
    ui.PopIn(box);
    return {panel, box};
}

}  // namespace

void BuildGameScene(engine::Scene& scene) {
    // Boots the frame when the process starts here (it switches to the boot scene first); after a
    // normal boot it removes itself.
    scene.CreateGameObject("Initialize").AddComponent<Initialize>();
    // Templates are numbered from 1; one missing or broken in between is skipped in play (the spawner
    // plays the next that loads). With none shipped the backdrop's island stands in.
    const int levelTemplates = content::HighestLevelTemplate(scene.engine().resources());
    BuildBackdrop(scene, /*stage=*/levelTemplates == 0);
    GameManager& director = scene.CreateGameObject("GameManager").AddComponent<GameManager>();
    // [hook:level] level spawner
    {
        auto& spawner = scene.CreateGameObject("LevelSpawnManager").AddComponent<LevelSpawnManager>();
        spawner.levelCount = std::max(1, levelTemplates);  // the first two teach the game
        spawner.tutorialLevels = {1, 2};
        // A level holds far more parts than a robot needs; the stage formula sets the target.
        director.TotalNeededParts = 10000;
        director.initTime = 18.0f;  // seconds before the Time upgrade; the shop adds to it
    }
    // [hook:vehicle] vehicle, magnet, cameras, goal arrow
    VehicleRefs vehicle = BuildVehicle(scene, director);
    // [hook:hologram] hologram spawn point, robot stand
    BuildHologramSpawn(scene, director);
    // [hook:arena] arena, gate, enemies, ranking board
    LinkArena(BuildArena(scene), director);
    BuildCombatPools(scene);
    BuildSoundDirector(scene);  // music of the phase, sounds of the game's events

    UiBuilder ui(scene);
    engine::GameObject& canvas = ui.Canvas("UI", 0);
    canvas.AddComponent<PanelManager>();

    // Menu: the whole screen is the tap-to-start control; settings and developer buttons on top. The
    // control and its prompt appear when the camera intro ends.
    engine::GameObject& menu = Panel(ui, canvas, PanelType::menu, true);
    {
        engine::GameObject& tapGroup = ui.Fill(menu, "TapGroup");
        engine::GameObject& tap = ui.Fill(tapGroup, "TapToStart");
        ui.AddImage(tap, kClear, {}, /*raycastTarget=*/true);
        ButtonClick& start = tap.AddComponent<ButtonClick>();
        start.joystick = true;  // the whole screen must not shrink under the thumb
        start.onClick.Subscribe([] {
            WithManager(&PanelManager::StartGame);
            if (GameManager::instance) GameManager::instance->StartGame();
        });
        engine::GameObject& prompt = ui.Rect(tapGroup, "Prompt", {0.5f, 0.0f}, kPromptSize, {0.0f, kPromptBottom});
        ui.AddImage(prompt, kShade, "panel");
        engine::Text& promptText = ui.Label(prompt, "Text", "TAP TO START", 54, kWhite, {0.5f, 0.5f},
                                            kPromptSize - glm::vec2(40.0f, 16.0f), {0.0f, 0.0f},
                                            engine::TextAnchor::MiddleCenter, TextType::t1);
        ui.PopIn(prompt);
        tapGroup.SetActive(false);
        director.tapTostart = &tapGroup;
        director.tapToStartText = &promptText;
        // Row A's left end (the magnet load stands there during play); the developer button under it,
        // at the edge, clear of the hologram in the middle.
        const glm::vec2 button(kButtonSize);
        const float buttonTop = kRowATop + (kRowAHeight - kButtonSize) * 0.5f;
        ButtonClick& gear = ui.Button(menu, "Settings", "", kInk, {0.0f, 1.0f}, button, {kMargin, -buttonTop},
                                      [] { WithManager(&PanelManager::SettingsPanel); });
        ui.AddImage(ui.Rect(gear.gameObject(), "Icon", {0.5f, 0.5f}, {64.0f, 64.0f}), kWhite, "gear");
        ButtonClick& dev = ui.Button(menu, "Dev", "DEV", kShade, {0.0f, 1.0f}, button, {kMargin, -kHintTop},
                                     [] { WithManager(&PanelManager::DevPanel); });
        dev.gameObject().AddComponent<DisableOnRelease>();
        ui.PopIn(gear.gameObject());
        // The release switch alone decides whether the developer button shows, so it is in no group.
        ui.Reveal(menu, {{&gear.gameObject()}});
        // One line under the level caption when the save needs saying: progress restored from the
        // backup, started over, or not being saved.
        // The label is one line high, so best fit shrinks a long line instead of wrapping it.
        engine::GameObject& noticeBox = ui.Rect(menu, "SaveNotice", {0.5f, 1.0f}, {660.0f, 60.0f}, {0.0f, -280.0f});
        ui.AddImage(noticeBox, kRed, "panel");
        engine::Text& noticeText = ui.Label(noticeBox, "Text", "", 30, kWhite, {0.5f, 0.5f}, {630.0f, 40.0f},
                                            glm::vec2(0.0f), engine::TextAnchor::MiddleCenter, TextType::t3);
        SaveNotice& notice = menu.AddComponent<SaveNotice>();
        notice.box = &noticeBox;
        notice.label = &noticeText;
    }

    // In-game panel: the countdown, load text and delivered bar of the HUD show above it.
    engine::GameObject& hud = Panel(ui, canvas, PanelType::game, true);

    // Level caption and coin counter, shown on the menu and during play.
    engine::GameObject& level = Panel(ui, canvas, PanelType::level, true);
    // Row A's middle, between the left button and the coins (the attempt counter goes under it).
    engine::Text& levelText = ui.Label(level, "LevelText", "LEVEL", 60, kWhite, {0.5f, 1.0f}, {kCaptionWidth, 56.0f},
                                       {0.0f, -kRowATop}, engine::TextAnchor::MiddleCenter, TextType::t1);
    ui.PopIn(levelText.gameObject());
    levelText.gameObject().AddComponent<GetCurrentLevel>().textType = GetCurrentLevel::TextType::level;
    engine::GameObject& coins = Panel(ui, canvas, PanelType::coins, true);
    {
        engine::GameObject& box = ui.Rect(coins, "CoinBox", {1.0f, 1.0f}, {kRowASideWidth, kRowAHeight}, {-kMargin, -kRowATop});
        ui.AddImage(box, kShade, "panel");
        ui.AddImage(ui.Rect(box, "Coin", {0.0f, 0.5f}, {58.0f, 58.0f}, {10.0f, 0.0f}), kWhite, "coin");
        engine::Text& money = ui.Label(box, "Money", "0", 44, kWhite, {1.0f, 0.5f}, {kRowASideWidth - 86.0f, 64.0f},
                                       {-14.0f, 0.0f}, engine::TextAnchor::MiddleRight, TextType::t2);
        director.moneyText = &money;
    }

    // Win and lose cards.
    {
        Card win = MakeCard(ui, canvas, PanelType::win, {600.0f, 690.0f});
        engine::GameObject& stars = ui.Rect(win.box, "Stars", {0.5f, 1.0f}, {360.0f, 110.0f}, {0.0f, -30.0f});
        for (int i = 0; i < 3; ++i) {
            engine::GameObject& star = ui.Rect(stars, "Star", {0.5f, 0.5f}, glm::vec2(i == 1 ? 110.0f : 86.0f),
                                               {(i - 1) * 120.0f, i == 1 ? 8.0f : -6.0f});
            ui.AddImage(star, kGold, "star");
            ui.PopIn(star);
        }
        engine::Text& title = ui.Label(win.box, "Title", "LEVEL COMPLETED!", 74, kGreen, {0.5f, 1.0f},
                                       {540.0f, 200.0f}, {0.0f, -150.0f}, engine::TextAnchor::MiddleCenter,
                                       TextType::t1);
        title.gameObject().AddComponent<GetCurrentLevel>().textType = GetCurrentLevel::TextType::levelCompleted;
        // The level's reward, counted up as it is paid: the coins start again from it on the next level.
        engine::GameObject& reward = ui.Rect(win.box, "Reward", {0.5f, 1.0f}, {360.0f, 130.0f}, {0.0f, -356.0f});
        ui.Label(reward, "Caption", "LEVEL REWARD", 32, kInk, {0.5f, 1.0f}, {360.0f, 38.0f}, glm::vec2(0.0f),
                 engine::TextAnchor::MiddleCenter, TextType::t2);
        engine::GameObject& amountBox = ui.Rect(reward, "Box", {0.5f, 0.0f}, {320.0f, 86.0f}, glm::vec2(0.0f));
        amountBox.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.5f});
        amountBox.GetComponent<engine::RectTransform>()->SetAnchoredPosition({0.0f, 43.0f});
        ui.AddImage(amountBox, kShade, "panel");
        ui.AddImage(ui.Rect(amountBox, "Coin", {0.0f, 0.5f}, {64.0f, 64.0f}, {16.0f, 0.0f}), kWhite, "coin");
        engine::Text& amount = ui.Label(amountBox, "Amount", "+0", 56, kGold, {1.0f, 0.5f}, {210.0f, 80.0f},
                                        {-20.0f, 0.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        // On the panel, so the coin counter starts from the reset as the card opens.
        auto& payout = win.panel.AddComponent<RewardPayout>();
        payout.amountText = &amount;
        payout.box = &amountBox;
        ButtonClick& next = ui.Button(win.box, "Next", "NEXT", kGreen, {0.5f, 0.0f}, {400.0f, 130.0f},
                                      {0.0f, 44.0f}, [] { WithManager(&PanelManager::NextScene); });
        ui.PopIn(next.gameObject());
        ui.Reveal(win.panel, {{&win.box}, {&stars}, {&title.gameObject()}, {&reward}, {&next.gameObject()}});
    }
    {
        Card lose = MakeCard(ui, canvas, PanelType::lose, {600.0f, 680.0f});
        engine::Text& title = ui.Label(lose.box, "Title", "FAILED!", 96, kRed, {0.5f, 1.0f}, {540.0f, 200.0f},
                                       {0.0f, -40.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        title.gameObject().AddComponent<GetCurrentLevel>().textType = GetCurrentLevel::TextType::levelFailed;
        // What ended the attempt: the time, with nothing delivered, or the robot's defeat.
        engine::Text& reason = ui.Label(lose.box, "Reason", "", 36, kInk, {0.5f, 1.0f}, {540.0f, 90.0f},
                                        {0.0f, -250.0f}, engine::TextAnchor::MiddleCenter, TextType::t2);
        reason.gameObject().AddComponent<LossReason>().label = &reason;
        // The retry button passes its placement name to the reload (an interstitial may come first).
        ButtonClick& retry = ui.Button(lose.box, "Retry", "RETRY", kOrange, {0.5f, 0.0f}, {400.0f, 130.0f},
                                       {0.0f, 50.0f}, [] {
                                           if (PanelManager::manager)
                                               PanelManager::manager->ReloadScene(std::string("retry"));
                                       });
        ui.PopIn(retry.gameObject());
        // The consolation money for the delivered parts.
        engine::GameObject& reward = ui.Rect(lose.box, "Reward", {0.5f, 0.0f}, {300.0f, 90.0f}, {0.0f, 200.0f});
        ui.AddImage(reward, kShade, "panel");
        ui.AddImage(ui.Rect(reward, "Coin", {0.0f, 0.5f}, {64.0f, 64.0f}, {16.0f, 0.0f}), kWhite, "coin");
        director.rewardText = &ui.Label(reward, "Amount", "0", 56, kGold, {1.0f, 0.5f}, {190.0f, 80.0f},
                                        {-20.0f, 0.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        ui.Reveal(lose.panel, {{&lose.box}, {&title.gameObject(), &reason.gameObject()}, {&reward, &retry.gameObject()}});
    }

    // Settings.
    {
        Card settings = MakeCard(ui, canvas, PanelType::settings, {600.0f, 900.0f});
        engine::Text& title = ui.Label(settings.box, "Title", "SETTINGS", 64, kInk, {0.5f, 1.0f}, {540.0f, 120.0f},
                                       {0.0f, -40.0f}, engine::TextAnchor::MiddleCenter, TextType::t2);
        engine::Text& body = ui.Label(settings.box, "Body", "Drive with one thumb.\nBuild your robot.\nWin the arena!",
                                      36, kInk, {0.5f, 0.5f}, {520.0f, 170.0f}, {0.0f, 230.0f},
                                      engine::TextAnchor::MiddleCenter, TextType::t3);
        ButtonClick& back = ui.Button(settings.box, "Close", "BACK", kSky, {0.5f, 0.0f}, {360.0f, 116.0f},
                                      {0.0f, 44.0f}, [] { WithManager(&PanelManager::MenuPanel); });
        BuildSoundSwitches(ui, settings.box);  // SOUND, MUSIC, HAPTICS, kept in settings.json
        ui.Reveal(settings.panel, {{&settings.box}, {&title.gameObject(), &body.gameObject()}, {&back.gameObject()}});
    }

    // Developer panel: jump to a level, reset progress, add money.
    {
        Card devCard = MakeCard(ui, canvas, PanelType::dev, {620.0f, 860.0f});
        engine::GameObject& box = devCard.box;
        ui.Label(box, "Title", "DEVELOPER", 60, kInk, {0.5f, 1.0f}, {560.0f, 100.0f}, {0.0f, -30.0f},
                 engine::TextAnchor::MiddleCenter, TextType::t2);
        ui.Label(box, "Hint", "LEVEL INDEX (0 = FIRST)", 28, kInk, {0.5f, 1.0f}, {500.0f, 40.0f}, {0.0f, -130.0f},
                 engine::TextAnchor::MiddleCenter, TextType::t4);
        engine::GameObject& fieldGo = ui.Rect(box, "LevelField", {0.5f, 1.0f}, {500.0f, 100.0f}, {0.0f, -180.0f});
        ui.AddImage(fieldGo, {0.90f, 0.92f, 0.97f, 1.0f}, "panel", /*raycastTarget=*/true);
        engine::Text& fieldText = ui.Label(fieldGo, "Text", "", 48, kInk, {0.5f, 0.5f}, {460.0f, 80.0f},
                                           glm::vec2(0.0f), engine::TextAnchor::MiddleCenter, TextType::t3);
        engine::Text& placeholder = ui.Label(fieldGo, "Placeholder", "0", 48, {0.55f, 0.58f, 0.68f, 1.0f},
                                             {0.5f, 0.5f}, {460.0f, 80.0f}, glm::vec2(0.0f),
                                             engine::TextAnchor::MiddleCenter, TextType::t3);
        auto& field = fieldGo.AddComponent<engine::InputField>();
        field.textComponent = &fieldText;
        field.placeholder = &placeholder;
        field.contentType = engine::InputField::ContentType::IntegerNumber;
        field.characterLimit = 6;
        DevPanel& dev = devCard.panel.AddComponent<DevPanel>();
        dev.ipf = &field;
        engine::Ref<DevPanel> devRef(dev);
        ui.Button(box, "SetLevel", "SET LEVEL", kSky, {0.5f, 1.0f}, {500.0f, 110.0f}, {0.0f, -310.0f},
                  [devRef] { if (devRef) devRef->Call(); });
        ui.Button(box, "Reset", "RESET DATA", kRed, {0.5f, 1.0f}, {500.0f, 110.0f}, {0.0f, -440.0f},
                  [devRef] { if (devRef) devRef->ResetData(); });
        ui.Button(box, "Money", "+10000", kGold, {0.5f, 1.0f}, {500.0f, 110.0f}, {0.0f, -570.0f},
                  [devRef] { if (devRef) devRef->EarnMoney(); });
        ui.Button(box, "Close", "BACK", kInk, {0.5f, 0.0f}, {300.0f, 100.0f}, {0.0f, 44.0f},
                  [] { WithManager(&PanelManager::MenuPanel); });
    }

    // A notice that slides in after a long time offline and goes once the connection is back.
    {
        engine::GameObject& holder = ui.Fill(canvas, "Connection");
        engine::GameObject& content = ui.Fill(holder, "SafeArea");
        content.AddComponent<PanelSafeArea>();
        engine::GameObject& notice = ui.Rect(content, "Offline", {0.5f, 0.0f}, {560.0f, 90.0f}, {0.0f, 200.0f});
        ui.AddImage(notice, kInk, "panel");
        ui.Label(notice, "Text", "NO INTERNET CONNECTION", 34, kWhite, {0.5f, 0.5f}, {520.0f, 70.0f},
                 glm::vec2(0.0f), engine::TextAnchor::MiddleCenter, TextType::t3);
        ui.PopIn(notice);
        notice.SetActive(false);
        auto& checker = holder.AddComponent<ConnectionChecker>();
        engine::Ref<engine::GameObject> noticeRef(notice);
        checker.onNoConnection.Subscribe([noticeRef] {
            if (noticeRef) noticeRef->SetActive(true);
        });
        checker.onConnection.Subscribe([noticeRef] {
            if (noticeRef && noticeRef->activeSelf()) noticeRef->SetActive(false);
        });
    }

    // [hook:hud] countdown, load text, delivered bar, shop buttons, floating texts
    HudRefs hudRefs = BuildHud(ui, canvas, menu, hud, director);
    if (vehicle.magnet) vehicle.magnet->levelSlider = hudRefs.delivered;
    // [hook:tutorial] tutorial hints and hand cursor
    BuildTutorialUi(ui, canvas);
    // [hook:arena-ui] joystick canvas, low-health overlay
    BuildArenaUi(scene);

    engine::GameObject& fadeCanvas = ui.Canvas("FadeCanvas", 100);
    engine::GameObject& fade = ui.Fill(fadeCanvas, "Fade");
    ui.AddImage(fade, glm::vec4(0, 0, 0, 1), {}, /*raycastTarget=*/true);
    fade.AddComponent<FadeScript>();
}

void Register(engine::Engine& engine) {
    engine.scenes().Register(kBootScene, "Boot", BuildBootScene);
    engine.scenes().Register(kGameScene, "Game", BuildGameScene);
    RegisterHologramTemplates(engine);
    RegisterHudTemplates(engine);
    RegisterLevelContent(engine);
    RegisterCombatTemplates(engine);
}

}  // namespace game::content
