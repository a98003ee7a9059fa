#include "game/buildphase/TutorialCursor.h"

#include <cmath>

namespace game {

TutorialCursor* TutorialCursor::Instance = nullptr;

void TutorialCursor::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
    } else {
        Instance = this;
    }
    gameObject().SetActive(false);
}

void TutorialCursor::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TutorialCursor::setTransform(const glm::vec3& position) {
    target_.reset();
    transform().SetPosition(position);
}

void TutorialCursor::PointAt(engine::RectTransform* target, glm::vec2 offset) {
    target_ = target;
    offset_ = offset;
    phase_ = 0.0f;
}

void TutorialCursor::LateUpdate() {
    engine::RectTransform* target = target_.get();
    auto* own = GetComponent<engine::RectTransform>();
    if (!target || !own || !target->laidOut()) return;
    // The target's centre in the canvas root's space, then in the space of this cursor's parent.
    const glm::vec4 atRoot = target->canvasMatrix() * glm::vec4(target->rect().center(), 0.0f, 1.0f);
    glm::vec2 inParent(atRoot);
    engine::UiRect parentRect{};
    if (engine::Transform* p = transform().parent())
        if (auto* prt = p->gameObject().GetComponent<engine::RectTransform>(); prt && prt->laidOut()) {
            inParent = glm::vec2(glm::inverse(prt->canvasMatrix()) * atRoot);
            parentRect = prt->rect();
        }
    const glm::vec2 anchorPoint = parentRect.min() + parentRect.size() * own->anchorMin();
    own->SetAnchoredPosition(inParent - anchorPoint + offset_);
    // A tapping bob on the animation layer, in real time so it runs in a paused shop too.
    phase_ += engine().time().unscaledDeltaTime();
    if (bobSeconds > 0.0f) phase_ = std::fmod(phase_, bobSeconds);
    const float t = bobSeconds > 0.0f ? phase_ / bobSeconds : 0.0f;
    const float dip = 0.5f - 0.5f * std::cos(t * 6.2831853f);
    transform().SetLocalPosition(glm::vec3(0.0f, -bobHeight * dip, 0.0f));
    const float squash = 1.0f - 0.08f * dip;
    transform().SetLocalScale(glm::vec3(squash, squash, 1.0f));
}

}  // namespace game
