#include "game/content/Hud.h"

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "game/arena/DamageIndicator.h"
#include "game/arena/DamageTextScript.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/TimerUIController.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/levels/Diagnostics.h"
#include "game/ui/AnimationPopup.h"
#include "game/ui/CanvasColor.h"
#include "game/ui/PanelSafeArea.h"
#include "game/content/Sounds.h"

namespace game::content {

using namespace palette;

namespace {

constexpr glm::vec4 kTrack{0.05f, 0.07f, 0.16f, 0.45f};
constexpr glm::vec4 kGrey{0.40f, 0.42f, 0.48f, 0.78f};

// A rectangle whose pivot is its centre while its anchor stays where it is.
engine::GameObject& CentredRect(UiBuilder& ui, engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                glm::vec2 size, glm::vec2 position) {
    engine::GameObject& go = ui.Rect(parent, name, anchor, size, position);
    go.GetComponent<engine::RectTransform>()->pivot = glm::vec2(0.5f);
    return go;
}

engine::Image& FilledBar(UiBuilder& ui, engine::GameObject& parent, const std::string& name, glm::vec4 color,
                         glm::vec2 inset) {
    engine::GameObject& go = ui.Fill(parent, name);
    auto* rect = go.GetComponent<engine::RectTransform>();
    rect->SetOffsetMin(inset);
    rect->SetOffsetMax(-inset);
    engine::Image& image = ui.AddImage(go, color);
    image.type = engine::Image::Type::Filled;
    image.fillMethod = engine::Image::FillMethod::Horizontal;
    image.fillOrigin = static_cast<int>(engine::Image::OriginHorizontal::Left);
    return image;
}

// The floating text's look: a bold styled label that the pool moves and scales.
engine::GameObject& BuildFloatingText(engine::Scene& scene) {
    UiBuilder ui(scene);
    engine::GameObject& root = scene.CreateGameObject("FloatingText");
    root.SetLayer(5);
    root.AddComponent<engine::RectTransform>().SetPointLayout({0.0f, 0.0f}, {620.0f, 130.0f});
    root.AddComponent<DamageTextScript>();
    engine::Text& label = ui.Label(root, "Label", "", 78, kWhite, {0.5f, 0.5f}, {600.0f, 120.0f}, glm::vec2(0.0f),
                                   engine::TextAnchor::MiddleCenter, TextType::t1);
    label.raycastTarget = false;
    return root;
}

struct ShopStyle {
    UpgradeTypes type;
    const char* title;
    const char* icon;
    glm::vec4 color;
};

UpgradeManager& BuildUpgradeButton(UiBuilder& ui, engine::GameObject& parent, const ShopStyle& style, float x,
                                   engine::Resources& resources) {
    engine::GameObject& go = CentredRect(ui, parent, std::string("Upgrade") + ToString(style.type), {0.5f, 0.0f},
                                         {212.0f, 262.0f}, {x, 560.0f});
    ui.AddImage(go, style.color, "panel", /*raycastTarget=*/true);
    auto& click = go.AddComponent<ButtonClick>();
    go.AddComponent<RefuseWhenDisabled>();  // a tap on a greyed upgrade plays the refusal
    auto& popup = go.AddComponent<AnimationPopup>();
    auto& upgrade = go.AddComponent<UpgradeManager>();
    upgrade.upgradeType = style.type;
    upgrade.button = &click;
    upgrade.popup = &popup;
    engine::Ref<UpgradeManager> self(upgrade);
    click.onClick.Subscribe([self] {
        if (UpgradeManager* u = self.get()) u->BuyControl();
    });

    ui.Label(go, "Title", style.title, 40, kWhite, {0.5f, 1.0f}, {196.0f, 52.0f}, {0.0f, -14.0f},
             engine::TextAnchor::MiddleCenter, TextType::t1);
    ui.AddImage(CentredRect(ui, go, "Icon", {0.5f, 1.0f}, {78.0f, 78.0f}, {0.0f, -106.0f}), kWhite, style.icon);
    upgrade.levelText = &ui.Label(go, "Level", "LEVEL 1", 30, kWhite, {0.5f, 0.0f}, {196.0f, 40.0f}, {0.0f, 76.0f},
                                  engine::TextAnchor::MiddleCenter, TextType::t3);
    engine::GameObject& price = ui.Rect(go, "Price", {0.5f, 0.0f}, {186.0f, 64.0f}, {0.0f, 10.0f});
    ui.AddImage(price, kShade, "panel");
    upgrade.money = &ui.AddImage(CentredRect(ui, price, "Coin", {0.0f, 0.5f}, {48.0f, 48.0f}, {34.0f, 0.0f}), kWhite,
                                 "coin");
    upgrade.costText = &ui.Label(price, "Cost", "0", 40, kWhite, {1.0f, 0.5f}, {124.0f, 56.0f}, {-10.0f, 0.0f},
                                 engine::TextAnchor::MiddleCenter, TextType::t2);
    engine::GameObject& grey = ui.Fill(go, "Greyed");
    ui.AddImage(grey, kGrey, "panel");
    grey.SetActive(false);
    upgrade.deActiveButton = &grey;

    content::Diagnostics diagnostics;
    // A file the check refuses (the one levelcheck runs) sells the shipped curves instead.
    if (!LoadShopCurvesOrDefaults(resources, style.type, upgrade.costCurve, upgrade.whatWeGetCurve, diagnostics))
        diagnostics.Log();
    go.SetActive(false);  // shown by the intro; hides itself again on the very first attempt
    return upgrade;
}

}  // namespace

void RegisterHudTemplates(engine::Engine& engine) {
    engine.templates().Register(kFloatingTextTemplate, BuildFloatingText);
}

HudRefs BuildHud(UiBuilder& ui, engine::GameObject& canvas, engine::GameObject& menu, engine::GameObject& game,
                 GameManager& director) {
    HudRefs refs;
    engine::Scene& scene = ui.scene();
    engine::Resources& resources = scene.engine().resources();

    // Screen tint: clear, tinted warm the first times the magnet is full on the first level.
    {
        engine::GameObject& tintGo = ui.Fill(canvas, "ScreenTint");
        tintGo.transform().SetSiblingIndex(0);  // behind every panel
        engine::Image& tint = ui.AddImage(tintGo, {1.0f, 0.55f, 0.25f, 0.0f});
        auto& holder = tintGo.AddComponent<CanvasColor>();
        holder.image = &tint;
        holder.startColor = {1.0f, 0.55f, 0.25f, 0.0f};
        holder.endColor = {1.0f, 0.45f, 0.20f, 0.22f};
    }

    // The holder of what shows before and during play, kept clear of notches.
    engine::GameObject& holder = ui.Fill(canvas, "Hud");
    holder.AddComponent<PanelSafeArea>();
    refs.hud = &holder;
    // Drawn above the menu and in-game panels but under the win and lose cards.
    for (engine::Transform* child : canvas.transform().children()) {
        if (child->gameObject().name == "Panel win") {
            holder.transform().SetSiblingIndex(child->GetSiblingIndex());
            break;
        }
    }

    // Delivered parts and the attempt counter, under the level caption.
    {
        engine::GameObject& bar = CentredRect(ui, holder, "Delivered", {0.5f, 1.0f}, {480.0f, 56.0f}, {0.0f, -404.0f});
        ui.AddImage(bar, kTrack, "panel");
        engine::Image& fill = FilledBar(ui, bar, "Fill", kSky, {6.0f, 6.0f});
        fill.fillAmount = 0.0f;
        director.capaccityImage = &fill;
        refs.delivered = &bar;
        director.buildHud.emplace_back(bar);
        director.attempText = &ui.Label(bar, "Attempt", "ATTEMP: 1", 36, kWhite, {0.5f, 0.5f}, {440.0f, 50.0f},
                                        glm::vec2(0.0f), engine::TextAnchor::MiddleCenter, TextType::t2);
    }

    // Countdown display: slides from the bottom edge to below the caption when play starts.
    {
        engine::GameObject& timeGo = CentredRect(ui, holder, "TimeUi", {0.5f, 0.0f}, {460.0f, 92.0f}, {0.0f, 78.0f});
        engine::Image& bg = ui.AddImage(timeGo, kShade, "panel");
        engine::Image& fill = FilledBar(ui, timeGo, "Fill", kGreen, {10.0f, 10.0f});
        ui.AddImage(CentredRect(ui, timeGo, "Clock", {0.0f, 0.5f}, {60.0f, 60.0f}, {44.0f, 0.0f}), kWhite, "ring");
        engine::Text& text = ui.Label(timeGo, "Time", "0 : 10", 56, kWhite, {0.5f, 0.5f}, {300.0f, 80.0f},
                                      {20.0f, 0.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        auto& popup = timeGo.AddComponent<AnimationPopup>();
        auto& timer = timeGo.AddComponent<TimerUIController>();
        timer.fillImage = &fill;
        timer.timerText = &text;
        timer.bg = &bg;
        timer.popup = &popup;
        timer.green = kGreen;
        timer.orange = kOrange;
        timer.red = kRed;
        timer.freezeColor = {0.20f, 0.55f, 0.95f, 0.85f};
        timer.startPos = {0.0f, 78.0f, 0.0f};  // under the tap-to-start prompt, clear of the car
        timer.endPos = {0.0f, 964.0f, 0.0f};   // under the level caption on a 9:16 screen ...
        timer.endBelowTop = 316.0f;            // ... and on taller ones
        director.timeUi = &timeGo;
        refs.timer = &timer;
    }

    // Hologram hint of a level's first attempt.
    {
        engine::Text& hint = ui.Label(holder, "HoloText", "BUILD THIS ROBOT!", 64, kWhite, {0.5f, 1.0f},
                                      {640.0f, 100.0f}, {0.0f, -470.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        ui.PopIn(hint.gameObject());
        hint.gameObject().SetActive(false);
        director.holoText = &hint.gameObject();
    }

    // Shop: three buttons over the tap-to-start prompt.
    {
        static const ShopStyle kStyles[] = {
            {UpgradeTypes::Time, "TIME", "ring", kSky},
            {UpgradeTypes::Capacity, "MAGNET", "lightning", kOrange},
            {UpgradeTypes::Power, "POWER", "heart", kRed},
        };
        director.upgrades.clear();
        for (int i = 0; i < 3; ++i) {
            UpgradeManager& u = BuildUpgradeButton(ui, menu, kStyles[i], (i - 1) * 226.0f, resources);
            refs.upgrades[static_cast<std::size_t>(i)] = &u;
            director.upgrades.emplace_back(u);
        }
    }

    // Magnet load and the full message, during play.
    {
        engine::GameObject& load = CentredRect(ui, game, "Load", {0.5f, 0.0f}, {260.0f, 84.0f}, {0.0f, 200.0f});
        director.buildHud.emplace_back(load);
        ui.AddImage(load, kShade, "panel");
        ui.AddImage(CentredRect(ui, load, "Magnet", {0.0f, 0.5f}, {56.0f, 56.0f}, {44.0f, 0.0f}), kGold, "lightning");
        director.capacityText = &ui.Label(load, "Text", "0 / 5", 52, kWhite, {0.5f, 0.5f}, {170.0f, 72.0f},
                                          {28.0f, 0.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        engine::Text& full = ui.Label(game, "FullText", "MAGNET FULL!", 80, kGold, {0.5f, 0.5f}, {640.0f, 110.0f},
                                      {0.0f, 120.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        full.gameObject().GetComponent<engine::RectTransform>()->pivot = glm::vec2(0.5f);
        ui.PopIn(full.gameObject());
        // Built active so its style is applied while the scene loads; the director hides it at its
        // first frame, and showing it later costs nothing.
        director.fullText = &full;
    }

    // Floating texts over everything else of the canvas (not inside the safe area: they are placed
    // by window pixels).
    {
        engine::GameObject& poolGo = ui.Fill(canvas, "FloatingTexts");
        auto& pool = poolGo.AddComponent<DamageIndicator>();
        pool.prefText = kFloatingTextTemplate;
        pool.count = 10;
        pool.speed = 1.0f;
        // Praise and bonus seconds: pop up big, rise, settle, fade out by shrinking.
        pool.moveCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.4f, 170.0f);
        pool.scaleCurve = engine::AnimationCurve({{0.0f, 0.0f, 0.0f, 6.0f}, {0.25f, 1.25f, 0.0f, 0.0f},
                                                  {1.1f, 1.0f, 0.0f, 0.0f}, {1.4f, 0.0f, -4.0f, 0.0f}});
        // "Size UP!": a quicker hop.
        pool.moveCurve2 = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 120.0f);
        pool.scaleCurve2 = engine::AnimationCurve({{0.0f, 0.4f, 0.0f, 5.0f}, {0.2f, 1.2f, 0.0f, 0.0f},
                                                   {0.8f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -5.0f, 0.0f}});
        using C = DamageIndicator::ColorType;
        pool.colors = {{"", C::White, kWhite},   {"", C::Red, kRed},    {"", C::Orange, kOrange},
                       {"", C::Yellow, kGold},   {"", C::Green, kGreen}, {"", C::Blue, kSky},
                       {"", C::Purple, {0.70f, 0.45f, 0.95f, 1.0f}}};
        refs.floatingTexts = &pool;
    }
    return refs;
}

}  // namespace game::content
