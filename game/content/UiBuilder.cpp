#include "game/content/UiBuilder.h"

#include "game/ui/AnimationPopup.h"
#include "game/ui/AnimationPopupList.h"
#include "game/ui/CanvasModifier.h"
#include "game/ui/TextScript.h"

namespace game::content {

engine::GameObject& UiBuilder::Canvas(const std::string& name, int sortingOrder) {
    engine::GameObject& go = scene_.CreateGameObject(name);
    go.SetLayer(5);  // UI
    auto& canvas = go.AddComponent<engine::Canvas>();
    canvas.SetSortingOrder(sortingOrder);
    auto& scaler = go.AddComponent<engine::CanvasScaler>();
    scaler.SetReferenceResolution({720.0f, 1280.0f});
    scaler.SetMatchWidthOrHeight(0.0f);
    go.AddComponent<engine::RectTransform>();
    go.AddComponent<CanvasModifier>();  // matches width or height by the screen's aspect
    return go;
}

engine::GameObject& UiBuilder::Rect(engine::GameObject& parent, const std::string& name, glm::vec2 anchor,
                                    glm::vec2 size, glm::vec2 position) {
    engine::GameObject& go = scene_.CreateGameObject(name, &parent.transform());
    go.SetLayer(5);
    // The anchor doubles as the pivot, so position offsets the matching corner or edge: anchor {0,
    // 1} with position {134, -6} puts the top-left corner 134 right of and 6 below the parent's.
    go.AddComponent<engine::RectTransform>().SetPointLayout(anchor, size, position);
    return go;
}

engine::GameObject& UiBuilder::Fill(engine::GameObject& parent, const std::string& name) {
    engine::GameObject& go = scene_.CreateGameObject(name, &parent.transform());
    go.SetLayer(5);
    go.AddComponent<engine::RectTransform>().Stretch();
    return go;
}

engine::Image& UiBuilder::AddImage(engine::GameObject& go, glm::vec4 color, const std::string& sprite,
                                   bool raycastTarget) {
    auto& image = go.AddComponent<engine::Image>();
    image.SetColor(color);
    image.SetSprite(sprite);
    image.raycastTarget = raycastTarget;
    if (sprite.rfind("panel", 0) == 0) image.SetType(engine::Image::Type::Sliced);  // nine-slice panels
    return image;
}

engine::Text& UiBuilder::Label(engine::GameObject& parent, const std::string& name, const std::string& text, int size,
                               glm::vec4 color, glm::vec2 anchor, glm::vec2 boxSize, glm::vec2 position,
                               engine::TextAnchor alignment, TextType style) {
    engine::GameObject& go = Rect(parent, name, anchor, boxSize, position);
    auto& label = go.AddComponent<engine::Text>();
    label.SetText(text);
    label.SetFontSize(size);
    label.SetColor(color);
    label.SetAlignment(alignment);
    label.SetResizeTextForBestFit(true);
    label.SetResizeTextMaxSize(size);
    label.SetResizeTextMinSize(std::max(10, size / 3));
    auto& script = go.AddComponent<TextScript>();
    script.realFontSize = size;
    script.textType = style;
    return label;
}

ButtonClick& UiBuilder::Button(engine::GameObject& parent, const std::string& name, const std::string& label,
                               glm::vec4 color, glm::vec2 anchor, glm::vec2 size, glm::vec2 position,
                               std::function<void()> action) {
    engine::GameObject& go = Rect(parent, name, anchor, size, position);
    AddImage(go, color, "panel", /*raycastTarget=*/true);
    auto& button = go.AddComponent<ButtonClick>();
    // An empty action is not subscribed, as calling an empty std::function throws; the caller can
    // still subscribe through the returned button.
    if (action) button.onClick.Subscribe(std::move(action));
    if (!label.empty()) {
        // The font size follows the button's height, rounded down: a height of 120 gives 55. The
        // centred box leaves 12 units free at each side and 6 above and below.
        engine::Text& text = Label(go, "Label", label, static_cast<int>(size.y * 0.46f), palette::kWhite, {0.5f, 0.5f},
                                   size - glm::vec2(24.0f, 12.0f), glm::vec2(0.0f), engine::TextAnchor::MiddleCenter,
                                   TextType::b1);
        // The plate is the raycast target, on the same object as ButtonClick.
        text.raycastTarget = false;
        // Button labels keep their own effect (the b1 style leaves it alone): a short drop shadow.
        auto& shadow = text.gameObject().AddComponent<engine::Shadow>();
        shadow.SetEffectColor({0.0f, 0.0f, 0.08f, 0.35f});
        shadow.SetEffectDistance({0.0f, -4.0f});
    }
    return button;
}

void UiBuilder::PopIn(engine::GameObject& go) { go.AddComponent<AnimationPopup>(); }

void UiBuilder::Reveal(engine::GameObject& panel,
                       std::initializer_list<std::initializer_list<engine::GameObject*>> groups) {
    auto& list = panel.AddComponent<AnimationPopupList>();
    for (const auto& group : groups) {
        // Each inner list becomes one entry, in the order given, which sets the reveal order;
        // objects in the same entry belong to one step.
        AnimationPopupList::ChildList entry;
        for (engine::GameObject* go : group) entry.child.emplace_back(go);
        list.parentList.childList.push_back(std::move(entry));
    }
}

}  // namespace game::content
