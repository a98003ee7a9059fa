// RectTransform: the 2D layout rectangle of a UI element, placed in its parent's rectangle by anchors,
// pivot, anchored position and size (or the equivalent offsets). The object's Transform stays the
// animation layer on top: its localPosition (x, y) is an extra offset from the laid-out place and its
// localRotation and localScale turn and scale the element around its pivot (popups, punches, jumps).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class RectTransform : public Component {
public:
    // Anchors in fractions of the parent's rectangle (0..1): equal min and max pin a point, different
    // ones stretch the element with the parent.
    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMin(glm::vec2 value) { UiChanges::Assign(anchorMin_, value, changeStamp_); }
    void SetAnchorMax(glm::vec2 value) { UiChanges::Assign(anchorMax_, value, changeStamp_); }
    // The element's own reference point in fractions of its rectangle (0.5, 0.5 = centre).
    glm::vec2 pivot() const { return pivot_; }
    void SetPivot(glm::vec2 value) { UiChanges::Assign(pivot_, value, changeStamp_); }
    // Position of the pivot relative to the anchor reference point, canvas units.
    glm::vec2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(glm::vec2 value) { UiChanges::Assign(anchoredPosition_, value, changeStamp_); }
    // Size minus the anchors' span (for point anchors simply the size), canvas units.
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(glm::vec2 value) { UiChanges::Assign(sizeDelta_, value, changeStamp_); }

    // Offsets of the lower left and upper right corners from their anchors.
    glm::vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    glm::vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }
    void SetOffsetMin(glm::vec2 value);
    void SetOffsetMax(glm::vec2 value);
    // Sets the size along one axis (0 = x, 1 = y) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Convenience: point anchors and pivot at `anchor`, the given size and position.
    void SetPointLayout(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = glm::vec2(0.0f));
    // Convenience: anchors 0..1 and zero offsets (fills the parent).
    void Stretch();

    // Result of laying out inside a parent rectangle given relative to the parent's pivot.
    struct Layout {
        UiRect rect;           // the element's rectangle relative to its own pivot
        glm::vec2 pivotInParent;  // where the pivot sits in the parent's pivot space
    };
    Layout ComputeLayout(const UiRect& parentRect) const;

    // Filled by the UI system's layout pass (each frame):
    // the rectangle relative to the pivot, canvas units ...
    const UiRect& rect() const { return rect_; }
    // ... the matrix from that space to the canvas root's space (animation offsets included) ...
    const glm::mat4& canvasMatrix() const { return canvasMatrix_; }
    // ... and to window pixels (screen-space canvases; for world-space ones: to world units).
    const glm::mat4& outputMatrix() const { return outputMatrix_; }
    bool laidOut() const { return laidOut_; }
    // Corners after layout in the output space (pixels or world): lower left, upper left, upper right,
    // lower right.
    void GetOutputCorners(glm::vec3 (&corners)[4]) const;
    // A window point in the element's rectangle space; false for world-space canvases, before layout,
    // or when the element is scaled to nothing.
    bool ScreenPointToLocal(glm::vec2 screen, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 screen) const;

private:
    friend class UiSystem;
    // The layout's inputs: written only through the setters, which count changes (see UiChanges).
    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0.0f};
    glm::vec2 sizeDelta_{100.0f};
    std::uint64_t changeStamp_ = 0;  // UiChanges::count() at the last change of the inputs above
    // Its results.
    UiRect rect_;
    glm::mat4 canvasMatrix_{1.0f};
    glm::mat4 outputMatrix_{1.0f};
    bool laidOut_ = false;
    bool screenSpace_ = true;
};

}  // namespace engine
