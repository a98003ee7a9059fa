// UiBuilder: compact helpers for the scene builders to lay out canvases, panels, images, labels and
// buttons in canvas units of the 720 × 1280 portrait reference.
#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/ButtonClick.h"
#include "game/ui/TextType.h"

namespace game::content {

// The game's palette: bright, friendly, high contrast on the sky-blue levels.
namespace palette {
inline constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 kInk{0.13f, 0.16f, 0.27f, 1.0f};
inline constexpr glm::vec4 kShade{0.05f, 0.07f, 0.16f, 0.55f};
inline constexpr glm::vec4 kSky{0.36f, 0.72f, 0.98f, 1.0f};
inline constexpr glm::vec4 kGreen{0.27f, 0.82f, 0.42f, 1.0f};
inline constexpr glm::vec4 kOrange{1.0f, 0.62f, 0.16f, 1.0f};
inline constexpr glm::vec4 kRed{0.95f, 0.30f, 0.32f, 1.0f};
inline constexpr glm::vec4 kGold{1.0f, 0.82f, 0.20f, 1.0f};
inline constexpr glm::vec4 kPanel{0.98f, 0.98f, 1.0f, 1.0f};
inline constexpr glm::vec4 kClear{0.0f, 0.0f, 0.0f, 0.0f};
}  // namespace palette

class UiBuilder {
public:
    explicit UiBuilder(engine::Scene& scene) : scene_(scene) {}
    engine::Scene& scene() { return scene_; }

    // A root canvas (screen-space overlay) scaled from the 720 × 1280 reference.
    engine::GameObject& Canvas(const std::string& name, int sortingOrder);
    // A child rectangle: point anchor `anchor` (also its pivot), size and offset in canvas units.
    engine::GameObject& Rect(engine::GameObject& parent, const std::string& name, glm::vec2 anchor, glm::vec2 size,
                             glm::vec2 position = glm::vec2(0.0f));
    // A child filling its parent.
    engine::GameObject& Fill(engine::GameObject& parent, const std::string& name);
    engine::Image& AddImage(engine::GameObject& go, glm::vec4 color, const std::string& sprite = {},
                            bool raycastTarget = false);
    // A text styled by `style` (font, size scale, shadow and outline from the text-style asset).
    engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text, int size,
                        glm::vec4 color, glm::vec2 anchor, glm::vec2 boxSize, glm::vec2 position = glm::vec2(0.0f),
                        engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter, TextType style = TextType::t2);
    // A rounded button with a label; `action` runs on each click.
    ButtonClick& Button(engine::GameObject& parent, const std::string& name, const std::string& label,
                        glm::vec4 color, glm::vec2 anchor, glm::vec2 size, glm::vec2 position,
                        std::function<void()> action);

    // Pops the object in (from 0 through a slight overshoot) whenever it is shown.
    void PopIn(engine::GameObject& go);
    // Reveals the groups one after another, 0.125 s apart, each time `panel` is shown.
    void Reveal(engine::GameObject& panel, std::initializer_list<std::initializer_list<engine::GameObject*>> groups);

private:
    engine::Scene& scene_;
};

}  // namespace game::content
