// Canvas: the root of a UI tree (its object and everything below it), drawn over the 3D picture in
// window pixels or placed in the world; CanvasScaler: how canvas units map to window pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

namespace engine {

enum class RenderMode {
    ScreenSpaceOverlay,  // over everything, in window pixels
    // Laid out like an overlay; meant to sit at `planeDistance` in front of `worldCamera`. It is
    // drawn as an overlay too (the UI has no depth interplay with the 3D scene).
    ScreenSpaceCamera,
    WorldSpace,  // the root rectangle in world units through the object's Transform (its scale)
};

class Canvas : public Component {
public:
    RenderMode renderMode() const { return renderMode_; }
    void SetRenderMode(RenderMode value) { UiChanges::Assign(renderMode_, value); }
    // The camera of a "screen space – camera" canvas, and the one world-space canvases are hit-tested
    // and drawn through (null: the main camera). Holds an engine Camera component.
    Ref<Component> worldCamera;
    float planeDistance = 100.0f;
    // Canvases draw in increasing order (ties: creation order); world-space ones before screen ones.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int value) { UiChanges::Assign(sortingOrder_, value); }

    // Canvas units → window pixels (set by the layout pass from the CanvasScaler; 1 without one).
    float scaleFactor() const { return scaleFactor_; }
    bool isRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class UiSystem;
    // Written only through the setters (see UiChanges).
    RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
    int sortingOrder_ = 0;
    float scaleFactor_ = 1.0f;
    std::uint64_t order_ = 0;  // registration order, for ties
    // The layout's last isRootCanvas answer and the ancestors it looked at (each with its number of
    // components), up to the enclosing canvas's object if there is one. While no object is destroyed,
    // the same ancestors with the same counts hold the same components, so the answer stands (an
    // enclosing canvas is checked for being destroyed since; a destroyed one never comes back).
    struct RootMemo {
        std::vector<const Transform*> ancestors;
        std::vector<std::size_t> componentCounts;
        const Canvas* enclosing = nullptr;
        std::uint64_t destructions = 0;
        bool valid = false;
    };
    RootMemo rootMemo_;
};

class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode() const { return uiScaleMode_; }
    void SetUiScaleMode(ScaleMode value) { UiChanges::Assign(uiScaleMode_, value); }
    glm::vec2 referenceResolution() const { return referenceResolution_; }
    void SetReferenceResolution(glm::vec2 value) { UiChanges::Assign(referenceResolution_, value); }
    ScreenMatchMode screenMatchMode() const { return screenMatchMode_; }
    void SetScreenMatchMode(ScreenMatchMode value) { UiChanges::Assign(screenMatchMode_, value); }
    // 0: scale by the width ratio, 1: by the height ratio, between: blended in log space.
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void SetMatchWidthOrHeight(float value) { UiChanges::Assign(matchWidthOrHeight_, value); }
    // ConstantPixelSize
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float value) { UiChanges::Assign(scaleFactor_, value); }
    float referencePixelsPerUnit = 100.0f;

    // Canvas units → pixels for a screen of that size. Zero, negative or non-finite sizes (a
    // minimised window, a bad reference) count as one pixel, so the result is always finite and > 0.
    float ComputeScaleFactor(glm::vec2 screenSize) const;

private:
    // The last answer and what it was computed from (the layout asks every frame; exp2 and log2 are
    // not free). Compared bit for bit, so it is the same answer a fresh computation gives.
    struct Memo {
        glm::vec2 screen{0.0f}, referenceResolution{0.0f};
        float matchWidthOrHeight = 0.0f, scaleFactor = 0.0f;
        ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
        ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
        float result = 0.0f;
        bool valid = false;
    };
    float Compute(glm::vec2 screenSize) const;
    // Written only through the setters (see UiChanges).
    ScaleMode uiScaleMode_ = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution_{720.0f, 1280.0f};
    ScreenMatchMode screenMatchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight_ = 0.0f;
    float scaleFactor_ = 1.0f;
    mutable Memo memo_;
};

}  // namespace engine
