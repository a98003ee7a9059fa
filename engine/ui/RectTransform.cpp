#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine {

void RectTransform::SetOffsetMin(glm::vec2 value) {
    const glm::vec2 offset = value - offsetMin();
    SetSizeDelta(sizeDelta_ - offset);
    SetAnchoredPosition(anchoredPosition_ + offset * (glm::vec2(1.0f) - pivot_));
}

void RectTransform::SetOffsetMax(glm::vec2 value) {
    const glm::vec2 offset = value - offsetMax();
    SetSizeDelta(sizeDelta_ + offset);
    SetAnchoredPosition(anchoredPosition_ + offset * pivot_);
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis < 0 || axis > 1) return;
    // The anchors' span is only known after layout; measure it from the last layout.
    const float span = rect_.size()[axis] - sizeDelta_[axis];
    glm::vec2 delta = sizeDelta_;
    delta[axis] = size - (laidOut_ ? span : 0.0f);
    SetSizeDelta(delta);
}

void RectTransform::SetPointLayout(glm::vec2 anchor, glm::vec2 size, glm::vec2 position) {
    SetAnchorMin(anchor);
    SetAnchorMax(anchor);
    SetPivot(anchor);
    SetSizeDelta(size);
    SetAnchoredPosition(position);
}

void RectTransform::Stretch() {
    SetAnchorMin(glm::vec2(0.0f));
    SetAnchorMax(glm::vec2(1.0f));
    SetAnchoredPosition(glm::vec2(0.0f));
    SetSizeDelta(glm::vec2(0.0f));
}

RectTransform::Layout RectTransform::ComputeLayout(const UiRect& parent) const {
    const glm::vec2 pmin = parent.min();
    const glm::vec2 psize = parent.size();
    const glm::vec2 aMin = pmin + psize * anchorMin_;
    const glm::vec2 aMax = pmin + psize * anchorMax_;
    // Negative sizes (offsets crossing) collapse to zero.
    const glm::vec2 size = glm::max(aMax - aMin + sizeDelta_, glm::vec2(0.0f));
    Layout out;
    out.pivotInParent = aMin + (aMax - aMin) * pivot_ + anchoredPosition_;
    out.rect = UiRect{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    return out;
}

void RectTransform::GetOutputCorners(glm::vec3 (&corners)[4]) const {
    const glm::vec2 lo = rect_.min(), hi = rect_.max();
    const glm::vec2 pts[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(outputMatrix_ * glm::vec4(pts[i], 0.0f, 1.0f));
}

bool RectTransform::ScreenPointToLocal(glm::vec2 screen, glm::vec2& local) const {
    if (!laidOut_ || !screenSpace_) return false;
    // The element's plane maps to the screen by the 2D affine part of the output matrix.
    const glm::mat4& m = outputMatrix_;
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float det = a * d - b * c;
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) return false;
    const glm::vec2 rel = screen - glm::vec2(m[3][0], m[3][1]);
    // Inverse of the 2 x 2 part, after removing the translation. With scale 2 and origin (100,
    // 50), the point (140, 90) gives (20, 20).
    local = {(d * rel.x - b * rel.y) / det, (-c * rel.x + a * rel.y) / det};
    return true;
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    glm::vec2 local;
    return ScreenPointToLocal(screen, local) && rect_.Contains(local);
}

}  // namespace engine
