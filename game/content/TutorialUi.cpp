#include "game/content/TutorialUi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/TimerUIController.h"
#include "game/buildphase/TutorialCursor.h"
#include "game/buildphase/TutorialManager.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/ui/PanelSafeArea.h"
#include "game/content/HudLayout.h"
#include "game/content/Outcome.h"

namespace game::content {

using namespace palette;

namespace {

constexpr const char* kHandSprite = "tutorial_hand";
constexpr int kHandW = 112, kHandH = 144;  // pixels of the hand sprite
// Where the index fingertip is in the sprite, as a fraction (the cursor's pivot).
constexpr glm::vec2 kFingertip{44.0f / kHandW, 141.0f / kHandH};

float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius, float turnDegrees = 0.0f) {
    glm::vec2 q = p - centre;
    if (turnDegrees != 0.0f) {
        const float a = turnDegrees * 0.0174532925f, c = std::cos(a), s = std::sin(a);
        q = {c * q.x + s * q.y, -s * q.x + c * q.y};
    }
    const glm::vec2 d = glm::abs(q) - (half - glm::vec2(radius));
    return glm::length(glm::max(d, glm::vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - radius;
}

// A white cartoon glove pointing up with its index finger, dark outline, sky-blue cuff. Straight
// alpha, rows bottom to top, the edge smoothed over one pixel.
std::vector<std::uint8_t> PaintHand() {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kHandW * kHandH * 4), 0);
    constexpr float kLine = 5.0f;
    for (int y = 0; y < kHandH; ++y)
        for (int x = 0; x < kHandW; ++x) {
            const glm::vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float finger = RoundedBox(p, {44.0f, 104.0f}, {13.0f, 34.0f}, 13.0f);
            const float palm = RoundedBox(p, {58.0f, 52.0f}, {34.0f, 30.0f}, 15.0f);
            const float knuckles = RoundedBox(p, {75.0f, 74.0f}, {21.0f, 13.0f}, 11.0f);
            const float thumb = RoundedBox(p, {24.0f, 60.0f}, {10.0f, 22.0f}, 10.0f, -35.0f);
            const float hand = std::min({finger, palm, knuckles, thumb});
            const float cuff = RoundedBox(p, {58.0f, 16.0f}, {30.0f, 12.0f}, 5.0f);
            // Creases between the folded fingers.
            const bool crease = knuckles < -1.0f && p.y > 68.0f &&
                                (std::abs(p.x - 69.0f) < 1.6f || std::abs(p.x - 83.0f) < 1.6f);
            glm::vec4 c(0.0f);
            if (cuff < 0.0f)
                c = kSky;
            else if (cuff < kLine)
                c = kInk;
            else if (hand < 0.0f)
                c = crease ? kInk : kWhite;
            else if (hand < kLine)
                c = kInk;
            const float outer = std::min(hand, cuff) - kLine;
            c.w = std::clamp(0.5f - outer, 0.0f, 1.0f);
            if (c.w <= 0.0f) continue;
            if (c.x == 0.0f && c.y == 0.0f && c.z == 0.0f) c = glm::vec4(glm::vec3(kInk), c.w);
            std::uint8_t* px = &rgba[static_cast<std::size_t>((y * kHandW + x) * 4)];
            for (int k = 0; k < 4; ++k)
                px[k] = static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        }
    return rgba;
}

// The hand sprite is painted at registration; a scene built without it (a test's own engine) gets
// it when its first cursor wakes.
struct HandSprite : engine::Component {
    void Awake() override { AddTutorialSprites(engine()); }
};

// The shop tutorial's shade sits right behind the upgrade buttons' group, so the buttons stay lit
// and pressable above it while everything else dims.
struct ShadeBehindShop : engine::Component {
    void OnEnable() override {
        GameManager* director = GameManager::instance;
        if (!director || director->upgrades.empty()) return;
        UpgradeManager* first = director->upgrades.front().get();
        engine::Transform* group = first ? first->transform().parent() : nullptr;
        engine::Transform* holder = group ? group->parent() : nullptr;
        if (!holder || transform().parent() == holder) return;
        transform().SetParent(holder, false);
        transform().SetSiblingIndex(group->GetSiblingIndex());
    }
};

}  // namespace

bool OutputRectsOverlap(const engine::RectTransform& a, const engine::RectTransform& b) {
    if (!a.laidOut() || !b.laidOut()) return false;
    glm::vec3 ca[4], cb[4];
    a.GetOutputCorners(ca);
    b.GetOutputCorners(cb);
    auto lo = [](const glm::vec3 (&c)[4]) { return glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])); };
    auto hi = [](const glm::vec3 (&c)[4]) { return glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3])); };
    const glm::vec3 aLo = lo(ca), aHi = hi(ca), bLo = lo(cb), bHi = hi(cb);
    return aLo.x < bHi.x && bLo.x < aHi.x && aLo.y < bHi.y && bLo.y < aHi.y;
}

void ClearOfCountdown::LateUpdate() {
    const TimerUIController* timer = TimerUIController::Instance;
    const auto* mine = GetComponent<engine::RectTransform>();
    // The bar the player sees is the display's background (its rectangle may reach further).
    const engine::GameObject* shown = timer && timer->bg ? &timer->bg->gameObject() : timer ? &timer->gameObject() : nullptr;
    const auto* other = shown && shown->activeInHierarchy() ? shown->GetComponent<engine::RectTransform>() : nullptr;
    Show(!(mine && other && OutputRectsOverlap(*mine, *other)));
}

void ClearOfCountdown::OnDisable() {
    Show(true);  // the next time the hint is shown it starts whole
}

void ClearOfCountdown::Show(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (auto* plate = GetComponent<engine::Image>()) plate->SetEnabled(visible);
    for (engine::Transform* child : transform().children()) child->gameObject().SetActive(visible);
}

namespace {

// A hint card: a light rounded plate with a bold styled title, a line of body text and an icon badge.
// Hints about the ground (parts, the way home) hang in the top band right under the countdown, above
// the hologram and the car; hints about the robot sit low, just above the thumb's quarter, so the
// robot the camera frames stays clear.
enum class HintPlace { Top, Bottom };
struct HintCardParts {
    engine::GameObject& card;
    engine::Text& title;
    engine::Text& body;
    engine::Image& badge;
    engine::Image& icon;
};
HintCardParts HintCard(UiBuilder& ui, engine::GameObject& parent, const std::string& name, const std::string& title,
                       const std::string& body, const std::string& icon, glm::vec4 accent,
                       HintPlace place = HintPlace::Top) {
    using namespace layout;
    const bool top = place == HintPlace::Top;
    engine::GameObject& card = ui.Rect(parent, name, {0.5f, top ? 1.0f : 0.0f}, kHintSize,
                                       {0.0f, top ? -kHintTop : kHintAboveThumb});
    // A light plate: the ground behind the hint stays visible through it.
    ui.AddImage(card, {0.05f, 0.07f, 0.16f, 0.3f}, "panel");
    engine::GameObject& badgeGo = ui.Rect(card, "Badge", {0.0f, 0.5f}, {66.0f, 66.0f}, {12.0f, 0.0f});
    engine::Image& badge = ui.AddImage(badgeGo, accent, "circle");
    engine::Image& iconImage = ui.AddImage(ui.Rect(badgeGo, "Icon", {0.5f, 0.5f}, {40.0f, 40.0f}), kWhite, icon);
    engine::Text& titleText = ui.Label(card, "Title", title, 42, accent, {0.0f, 1.0f}, {540.0f, 48.0f},
                                       {90.0f, -2.0f}, engine::TextAnchor::MiddleLeft, TextType::t1);
    engine::Text& bodyText = ui.Label(card, "Body", body, 28, kWhite, {0.0f, 0.0f}, {540.0f, 36.0f}, {90.0f, 4.0f},
                                      engine::TextAnchor::MiddleLeft, TextType::t2);
    ui.PopIn(card);
    // Should the countdown ever pass through the top cards' row, the card steps aside.
    if (top) card.AddComponent<ClearOfCountdown>();
    card.SetActive(false);
    return {card, titleText, bodyText, badge, iconImage};
}

}  // namespace

void AddTutorialSprites(engine::Engine& engine) {
    auto* ui = engine.FindSystem<engine::UiSystem>();
    if (!ui || ui->sprites().Find(kHandSprite)) return;
    ui->sprites().Add(kHandSprite, kHandW, kHandH, PaintHand());
}

TutorialManager& BuildTutorialUi(UiBuilder& ui, engine::GameObject& canvas) {
    engine::Scene& scene = ui.scene();
    GameManager* director = scene.FindObjectOfType<GameManager>(true);

    // The hints, shown while playing below the countdown and the load text.
    engine::GameObject& overlay = ui.Fill(canvas, "TutorialUI");
    engine::GameObject& hints = ui.Fill(overlay, "SafeArea");
    hints.AddComponent<PanelSafeArea>();
    engine::GameObject& t1 =
        HintCard(ui, hints, "Tutorial1", "GRAB THE PARTS!", "Drive over the glowing parts", "arrow", kGold).card;
    engine::GameObject& t2 =
        HintCard(ui, hints, "Tutorial2", "DRAG TO DRIVE", "Slide your thumb to steer", "play", kSky).card;
    engine::GameObject& t3 = HintCard(ui, hints, "Tutorial3", "BRING THEM HOME!",
                                      "Follow the arrow to the robot", "lightning", kOrange).card;
    // The hand-over card: its words follow how the build phase ended (complete, or time up).
    const HandOverWords complete = DescribeHandOver(true, 0, 0);
    HintCardParts handOver = HintCard(ui, hints, "Tutorial4", complete.title, complete.body, complete.icon,
                                      complete.accent, HintPlace::Bottom);
    auto& words = handOver.card.AddComponent<HandOverCard>();
    words.title = &handOver.title;
    words.body = &handOver.body;
    words.badge = &handOver.badge;
    words.icon = &handOver.icon;
    engine::GameObject& t4 = handOver.card;
    engine::GameObject& arena =
        HintCard(ui, hints, "TutorialArena", "FIGHT!", "Drag to move, your robot shoots", "shield", kRed,
                 HintPlace::Bottom).card;

    // The shop tutorial: a shade behind the upgrade buttons with its caption, and the hand.
    engine::GameObject& bg = ui.Fill(canvas, "ShopTutorial");
    ui.AddImage(bg, kShade, {}, /*raycastTarget=*/true);
    bg.AddComponent<ShadeBehindShop>();
    // The caption sits right on top of the upgrade buttons at the bottom of the safe area.
    engine::GameObject& captionArea = ui.Fill(bg, "SafeArea");
    captionArea.AddComponent<PanelSafeArea>();
    engine::GameObject& caption = ui.Rect(captionArea, "Caption", {0.5f, 0.0f}, {640.0f, 130.0f},
                                          {0.0f, layout::kShopBottom + layout::kShopButtonSize.y + 8.0f});
    ui.Label(caption, "Title", "FREE UPGRADES!", 60, kGold, {0.5f, 1.0f}, {620.0f, 76.0f}, {0.0f, 0.0f},
             engine::TextAnchor::MiddleCenter, TextType::t1);
    ui.Label(caption, "Body", "Tap each one to try it", 34, kWhite, {0.5f, 0.0f}, {620.0f, 54.0f},
             {0.0f, 0.0f}, engine::TextAnchor::MiddleCenter, TextType::t2);
    ui.PopIn(caption);
    bg.SetActive(false);

    engine::GameObject& hand =
        ui.Rect(canvas, "TutorialCursor", {0.5f, 0.5f}, {kHandW * 1.0f, kHandH * 1.0f});
    hand.GetComponent<engine::RectTransform>()->SetPivot(kFingertip);
    hand.AddComponent<HandSprite>();
    engine::Image& handImage = ui.AddImage(hand, kWhite, kHandSprite);
    handImage.SetPreserveAspect(true);
    hand.AddComponent<TutorialCursor>();  // hides its object at creation

    engine::GameObject& managerGo = scene.CreateGameObject("TutorialManager");
    TutorialManager& manager = managerGo.AddComponent<TutorialManager>();
    manager.tutorial1 = &t1;
    manager.tutorial2 = &t2;
    manager.tutorial3 = &t3;
    manager.tutorial4 = &t4;
    manager.tutorialArena = &arena;
    manager.bg = &bg;
    manager.cursor = &hand;
    if (director) {
        // The director shows the overlay when play can begin; until then it stays out of the intro.
        director->tutorialUI = &overlay;
        overlay.SetActive(false);
    }
    return manager;
}

}  // namespace game::content
