#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (t->gameObject().GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() {
    if (auto* ui = engine().FindSystem<UiSystem>()) ui->RegisterCanvas(*this);
}

void Canvas::OnDisable() {
    if (auto* ui = engine().FindSystem<UiSystem>()) ui->UnregisterCanvas(*this);
}

namespace {
float Sane(float v) { return std::isfinite(v) && v >= 1.0f ? v : 1.0f; }
}  // namespace

float CanvasScaler::ComputeScaleFactor(glm::vec2 screen) const {
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    if (memo_.valid && same(memo_.screen, screen) && same(memo_.referenceResolution, referenceResolution_) &&
        same(memo_.matchWidthOrHeight, matchWidthOrHeight_) && same(memo_.scaleFactor, scaleFactor_) &&
        memo_.uiScaleMode == uiScaleMode_ && memo_.screenMatchMode == screenMatchMode_)
        return memo_.result;
    memo_ = Memo{screen, referenceResolution_, matchWidthOrHeight_, scaleFactor_, uiScaleMode_, screenMatchMode_,
                 Compute(screen), true};
    return memo_.result;
}

float CanvasScaler::Compute(glm::vec2 screen) const {
    float scale = 1.0f;
    if (uiScaleMode_ == ScaleMode::ConstantPixelSize) {
        scale = scaleFactor_;
    } else {
        const float w = Sane(screen.x) / Sane(referenceResolution_.x);
        const float h = Sane(screen.y) / Sane(referenceResolution_.y);
        switch (screenMatchMode_) {
            case ScreenMatchMode::MatchWidthOrHeight: {
                const float match = std::isfinite(matchWidthOrHeight_) ? std::clamp(matchWidthOrHeight_, 0.0f, 1.0f) : 0.0f;
                // Blending in log space makes 0.5 treat a doubled width and a halved height alike.
                scale = std::exp2(std::lerp(std::log2(w), std::log2(h), match));
                break;
            }
            case ScreenMatchMode::Expand: scale = std::min(w, h); break;
            case ScreenMatchMode::Shrink: scale = std::max(w, h); break;
        }
    }
    return std::isfinite(scale) && scale > 1e-4f ? scale : 1e-4f;
}

}  // namespace engine
