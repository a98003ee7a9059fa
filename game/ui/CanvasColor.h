// CanvasColor: the single holder of the background image and its two colours; the level director
// reads them, and MoveStart / MoveEnd tween the image between them.
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"

namespace game {

class CanvasColor : public engine::Component {
public:
    static constexpr float kMoveSeconds = 1.0f;  // game time of one colour change

    // The registered holder; a second one removes itself at creation. Cleared when it is destroyed.
    static CanvasColor* Instance;

    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
    engine::Ref<engine::Image> image;

    // Tween the image's colour to startColor / endColor; a change still running is stopped first so
    // two changes never fight over the colour. Nothing happens without an image or a tween service.
    void MoveStart();
    void MoveEnd();

    void Awake() override;
    void OnDestroy() override;

private:
    void MoveTo(glm::vec4 color);
};

}  // namespace game
