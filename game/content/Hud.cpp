#include "game/content/Hud.h"
#include "game/content/TutorialUi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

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
#include "game/content/HudLayout.h"
#include "game/content/Sounds.h"
#include "engine/ui/UiSystem.h"

namespace game::content {

using namespace palette;
using namespace layout;

namespace {

constexpr glm::vec4 kGrey{0.40f, 0.42f, 0.48f, 0.78f};

// A rectangle whose pivot is its centre while its anchor stays where it is.
engine::GameObject& CentredRect(UiBuilder& ui, engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                glm::vec2 size, glm::vec2 position) {
    engine::GameObject& go = ui.Rect(parent, name, anchor, size, position);
    go.GetComponent<engine::RectTransform>()->SetPivot(glm::vec2(0.5f));
    return go;
}

engine::Image& FilledBar(UiBuilder& ui, engine::GameObject& parent, const std::string& name, glm::vec4 color,
                         glm::vec2 inset) {
    engine::GameObject& go = ui.Fill(parent, name);
    auto* rect = go.GetComponent<engine::RectTransform>();
    rect->SetOffsetMin(inset);
    rect->SetOffsetMax(-inset);
    engine::Image& image = ui.AddImage(go, color);
    image.SetType(engine::Image::Type::Filled);
    image.SetFillMethod(engine::Image::FillMethod::Horizontal);
    image.SetFillOrigin(static_cast<int>(engine::Image::OriginHorizontal::Left));
    return image;
}

// Two pictograms of the HUD painted into the UI's sprite library: "robot" (a robot's head: what the
// delivered parts build) and "magnet" (a horseshoe magnet: what the car carries). White with straight
// alpha, rows bottom to top, edges smoothed over one pixel, so images tint them.
constexpr int kIconSize = 128;

float Box(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius) {
    const glm::vec2 d = glm::abs(p - centre) - (half - glm::vec2(radius));
    return glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

std::vector<std::uint8_t> PaintIcon(float (*shape)(glm::vec2)) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kIconSize * kIconSize * 4), 0);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            const float d = shape({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
            const float a = std::clamp(0.5f - d, 0.0f, 1.0f);
            std::uint8_t* px = &rgba[static_cast<std::size_t>((y * kIconSize + x) * 4)];
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    return rgba;
}

// Signed distance (pixels, negative inside) of the robot head: a rounded head with two eye holes and
// a mouth slot, ears at the sides and an antenna with a ball on top.
float RobotShape(glm::vec2 p) {
    float head = Box(p, {64.0f, 54.0f}, {40.0f, 34.0f}, 12.0f);
    const float ears = std::min(Box(p, {18.0f, 54.0f}, {8.0f, 14.0f}, 4.0f), Box(p, {110.0f, 54.0f}, {8.0f, 14.0f}, 4.0f));
    const float antenna = std::min(Box(p, {64.0f, 96.0f}, {4.0f, 10.0f}, 2.0f), glm::length(p - glm::vec2(64.0f, 112.0f)) - 10.0f);
    const float eyes = std::min(glm::length(p - glm::vec2(47.0f, 62.0f)) - 9.0f, glm::length(p - glm::vec2(81.0f, 62.0f)) - 9.0f);
    const float mouth = Box(p, {64.0f, 36.0f}, {18.0f, 4.5f}, 4.0f);
    head = std::max(head, -std::min(eyes, mouth));
    return std::min({head, ears, antenna});
}

// The horseshoe magnet: a thick ring open at the bottom, with its two pole tips.
float MagnetShape(glm::vec2 p) {
    const glm::vec2 c{64.0f, 70.0f};
    const float ring = std::abs(glm::length(p - c) - 34.0f) - 14.0f;
    const float arch = std::max(ring, c.y - 2.0f - p.y);  // the upper half only
    const float legs = std::min(Box(p, {30.0f, 44.0f}, {14.0f, 26.0f}, 2.0f), Box(p, {98.0f, 44.0f}, {14.0f, 26.0f}, 2.0f));
    return std::min(arch, legs);
}

// A scene built without the registration (a test's own engine) still gets its icons at its first wake.
struct HudIcons : engine::Component {
    void Awake() override { AddHudSprites(engine()); }
};

// The delivered-parts bar's count, "n / m" (parts delivered of the parts the robot needs). The target
// is settled when play starts; before that the bar shows only its robot. Written only when a number
// changes, from a stack buffer.
struct DeliveredCount : engine::Component {
    engine::Ref<engine::Text> label;
    int shownCollected = -1, shownNeeded = -1;

    void LateUpdate() override {
        const GameManager* gm = GameManager::instance;
        engine::Text* text = label.get();
        if (!gm || !text) return;
        const int collected = gm->gameStart ? gm->collectedParts : -1;
        const int needed = gm->gameStart ? gm->TotalNeededParts : -1;
        if (collected == shownCollected && needed == shownNeeded) return;
        shownCollected = collected;
        shownNeeded = needed;
        char buffer[32] = "";
        if (gm->gameStart) std::snprintf(buffer, sizeof buffer, "%d / %d", collected, needed);
        text->SetText(buffer);
    }
};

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
    engine::GameObject& go = ui.Rect(parent, std::string("Upgrade") + ToString(style.type), {0.5f, 0.0f},
                                     kShopButtonSize, {x, kShopBottom});
    go.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 0.0f});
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

    ui.Label(go, "Title", style.title, 38, kWhite, {0.5f, 1.0f}, {192.0f, 48.0f}, {0.0f, -10.0f},
             engine::TextAnchor::MiddleCenter, TextType::t1);
    ui.AddImage(CentredRect(ui, go, "Icon", {0.5f, 1.0f}, {60.0f, 60.0f}, {0.0f, -86.0f}), kWhite, style.icon);
    upgrade.levelText = &ui.Label(go, "Level", "LEVEL 1", 28, kWhite, {0.5f, 0.0f}, {192.0f, 34.0f}, {0.0f, 68.0f},
                                  engine::TextAnchor::MiddleCenter, TextType::t3);
    engine::GameObject& price = ui.Rect(go, "Price", {0.5f, 0.0f}, {184.0f, 56.0f}, {0.0f, 8.0f});
    ui.AddImage(price, kShade, "panel");
    upgrade.money = &ui.AddImage(CentredRect(ui, price, "Coin", {0.0f, 0.5f}, {42.0f, 42.0f}, {30.0f, 0.0f}), kWhite,
                                 "coin");
    upgrade.costText = &ui.Label(price, "Cost", "0", 38, kWhite, {1.0f, 0.5f}, {124.0f, 50.0f}, {-10.0f, 0.0f},
                                 engine::TextAnchor::MiddleCenter, TextType::t2);
    engine::GameObject& grey = ui.Fill(go, "Greyed");
    ui.AddImage(grey, kGrey, "panel");
    grey.SetActive(false);
    upgrade.deActiveButton = &grey;

    content::Diagnostics diagnostics;
    // A file the check refuses (the one levelcheck runs) sells the shipped curves instead.
    if (!LoadShopCurvesOrDefaults(resources, style.type, upgrade.costCurve, upgrade.whatWeGetCurve,
                                  diagnostics))
        diagnostics.Log();
    go.SetActive(false);  // shown by the intro; hides itself again on the very first attempt
    return upgrade;
}

}  // namespace

void AddHudSprites(engine::Engine& engine) {
    auto* ui = engine.FindSystem<engine::UiSystem>();
    if (!ui || ui->sprites().Find("robot")) return;
    ui->sprites().Add("robot", kIconSize, kIconSize, PaintIcon(RobotShape));
    ui->sprites().Add("magnet", kIconSize, kIconSize, PaintIcon(MagnetShape));
}

void RegisterHudTemplates(engine::Engine& engine) {
    engine.templates().Register(kFloatingTextTemplate, BuildFloatingText);
    // Painted here, while the boot scene's load gate runs anyway, rather than when the game scene
    // wakes, which the first game frame waits for (~5 ms of the start).
    AddHudSprites(engine);
    AddTutorialSprites(engine);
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

    holder.AddComponent<HudIcons>();

    // Row A, middle: the attempt counter under the level caption (the caption is the level panel's).
    {
        engine::Text& attempt = ui.Label(holder, "Attempt", "ATTEMP: 1", 26, kWhite, {0.5f, 1.0f}, {kCaptionWidth, 30.0f},
                                         {0.0f, -(kRowATop + kRowAHeight - 28.0f)}, engine::TextAnchor::MiddleCenter,
                                         TextType::t2);
        attempt.raycastTarget = false;
        director.attempText = &attempt;
        director.buildHud.emplace_back(attempt.gameObject());
    }

    // Row B, right: the delivered parts, a robot and "n / m" over the bar that fills as they arrive.
    {
        engine::GameObject& bar = ui.Rect(holder, "Delivered", {1.0f, 1.0f}, {kRowBWidth, kRowBHeight},
                                          {-kMargin, -kRowBTop});
        ui.AddImage(bar, kShade, "panel");
        engine::GameObject& track = ui.Fill(bar, "Track");
        auto* trackRect = track.GetComponent<engine::RectTransform>();
        trackRect->SetOffsetMin({72.0f, 0.0f});
        engine::Image& fill = FilledBar(ui, track, "Fill", kSky, {6.0f, 8.0f});
        fill.SetFillAmount(0.0f);
        director.capaccityImage = &fill;
        ui.AddImage(CentredRect(ui, bar, "Robot", {0.0f, 0.5f}, {54.0f, 54.0f}, {40.0f, 0.0f}), kWhite, "robot");
        engine::Text& count = ui.Label(track, "Count", "", 42, kWhite, {0.5f, 0.5f}, {240.0f, 60.0f},
                                       glm::vec2(0.0f), engine::TextAnchor::MiddleCenter, TextType::t1);
        bar.AddComponent<DeliveredCount>().label = &count;
        refs.delivered = &bar;
        director.buildHud.emplace_back(bar);
    }

    // Row B, left: the countdown. It stands there from the end of the intro on (the entry movement
    // has nowhere to go). Its rectangle reaches below the bar, so the "+Ns" of a Time purchase,
    // shown at the rectangle's centre, appears under the time it changes instead of over it.
    {
        constexpr float kNoticeRoom = 232.0f;  // below the bar, canvas units
        const glm::vec2 at{kMargin + kRowBWidth * 0.5f, -kRowBTop};
        engine::GameObject& timeGo = ui.Rect(holder, "TimeUi", {0.0f, 1.0f}, {kRowBWidth, kRowBHeight + kNoticeRoom}, at);
        timeGo.GetComponent<engine::RectTransform>()->SetPivot({0.5f, 1.0f});  // pulses from its top edge
        engine::GameObject& plate = ui.Rect(timeGo, "Bar", {0.5f, 1.0f}, {kRowBWidth, kRowBHeight});
        engine::Image& bg = ui.AddImage(plate, kShade, "panel");
        engine::Image& fill = FilledBar(ui, plate, "Fill", kGreen, {8.0f, 8.0f});
        ui.AddImage(CentredRect(ui, plate, "Clock", {0.0f, 0.5f}, {46.0f, 46.0f}, {36.0f, 0.0f}), kWhite, "ring");
        engine::Text& text = ui.Label(plate, "Time", "0 : 10", 46, kWhite, {0.5f, 0.5f}, {220.0f, 60.0f},
                                      {24.0f, 0.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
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
        timer.startPos = timer.endPos = {at.x, at.y, 0.0f};
        director.timeUi = &timeGo;
        refs.timer = &timer;
    }

    // Hologram hint of a level's first attempt.
    {
        engine::Text& hint = ui.Label(holder, "HoloText", "BUILD THIS ROBOT!", 60, kWhite, {0.5f, 1.0f},
                                      {640.0f, kHintSize.y}, {0.0f, -kHintTop}, engine::TextAnchor::MiddleCenter,
                                      TextType::t1);
        ui.PopIn(hint.gameObject());
        hint.gameObject().SetActive(false);
        director.holoText = &hint.gameObject();
    }

    // Shop: three buttons over the tap-to-start prompt, at the bottom within the thumb's reach.
    {
        static const ShopStyle kStyles[] = {
            {UpgradeTypes::Time, "TIME", "ring", kSky},
            {UpgradeTypes::Capacity, "MAGNET", "lightning", kOrange},
            {UpgradeTypes::Power, "POWER", "heart", kRed},
        };
        director.upgrades.clear();
        for (int i = 0; i < 3; ++i) {
            UpgradeManager& u =
                BuildUpgradeButton(ui, menu, kStyles[i], static_cast<float>(i - 1) * (kShopButtonSize.x + 16.0f), resources);
            refs.upgrades[static_cast<std::size_t>(i)] = &u;
            director.upgrades.emplace_back(u);
        }
    }

    // Row A, left, during play: the magnet's load (the menu's settings button stands there before).
    {
        engine::GameObject& load = ui.Rect(game, "Load", {0.0f, 1.0f}, {kRowASideWidth, kRowAHeight}, {kMargin, -kRowATop});
        director.buildHud.emplace_back(load);
        ui.AddImage(load, kShade, "panel");
        ui.AddImage(CentredRect(ui, load, "Magnet", {0.0f, 0.5f}, {48.0f, 48.0f}, {36.0f, 0.0f}), kGold, "magnet");
        director.capacityText = &ui.Label(load, "Text", "0 / 5", 42, kWhite, {1.0f, 0.5f}, {kRowASideWidth - 76.0f, 64.0f},
                                          {-10.0f, 0.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        engine::Text& full = ui.Label(game, "FullText", "MAGNET FULL!", 80, kGold, {0.5f, 0.5f}, {640.0f, 110.0f},
                                      {0.0f, 120.0f}, engine::TextAnchor::MiddleCenter, TextType::t1);
        full.gameObject().GetComponent<engine::RectTransform>()->SetPivot(glm::vec2(0.5f));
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
        // Praise and bonus seconds: pop up big, rise a little, settle, fade out by shrinking. The rise
        // stays short: the bonus seconds appear under the countdown and must not climb over it.
        pool.moveCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.4f, 40.0f);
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
