// TutorialCursor: the hand that points at the button to press during the shop tutorial. It hides
// itself at creation; the tutorial shows it and points it at a UI element (followed every frame, so
// popping and laid-out buttons are tracked) with a gentle tapping bob.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/RectTransform.h"

namespace game {

class TutorialCursor : public engine::Component {
public:
    // The single instance; a second one destroys itself. Both deactivate their object at creation.
    static TutorialCursor* Instance;

    float bobHeight = 14.0f;  // canvas units the hand dips per tap
    float bobSeconds = 0.7f;  // real seconds per tap

    // Moves the cursor's object to a world position (kept for tools; the game points at elements).
    void setTransform(const glm::vec3& position);
    // Keeps the fingertip at `target`'s centre plus `offset` (canvas units of the 720 × 1280 reference).
    void PointAt(engine::RectTransform* target, glm::vec2 offset);
    engine::RectTransform* target() const { return target_.get(); }
    glm::vec2 offset() const { return offset_; }

    void Awake() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::RectTransform> target_;
    glm::vec2 offset_{0.0f};
    float phase_ = 0.0f;
};

}  // namespace game
