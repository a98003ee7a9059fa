// Graphic: the base of drawn UI elements (images, texts). It owns the element's mesh in its
// rectangle space, rebuilt only when its inputs change, and passes it through the vertex-stream
// effects (IMeshModifier) on the same object, such as Shadow and Outline.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/UiTypes.h"

namespace engine {

class RectTransform;
class UiSystem;
class Graphic;

// A vertex-stream effect: rewrites an element's triangles (three vertices per triangle, in the
// element's rectangle space) each time its mesh is rebuilt. Implemented by components on the
// element's object; only active and enabled ones run, in component order.
class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(std::vector<UiVertex>& stream, const Graphic& graphic) = 0;
};

class Graphic : public Component {
public:
    // The tint, multiplied into every vertex (straight alpha).
    glm::vec4 color() const { return color_; }
    void SetColor(glm::vec4 value) { UiChanges::Assign(color_, value, changeStamp_); }
    // Whether pointers hit this element (and stop there); false lets them through to what is below.
    bool raycastTarget = true;

    // Forces a rebuild on the next layout (changes of rect, colour and own fields are noticed anyway).
    void SetVerticesDirty() {
        dirty_ = true;
        UiChanges::Note(changeStamp_);
    }
    RectTransform* rectTransform() const;

    // Last built mesh (triangle list in rectangle space) and what it samples.
    const std::vector<UiVertex>& mesh() const { return mesh_; }
    const UiTexture* texture() const { return texture_; }
    UiTextureMode textureMode() const { return textureMode_; }
    // How often the mesh was rebuilt (tells tests and tools whether caching works).
    std::uint64_t rebuildCount() const { return rebuildCount_; }

    // Whether a point of the rectangle space hits the element (inside the rectangle by default).
    virtual bool HitTest(glm::vec2 local, const UiRect& rect) const { return rect.Contains(local); }

    void OnEnable() override { SetVerticesDirty(); }
    void OnDisable() override { SetVerticesDirty(); }

protected:
    // Fills `out` (empty on entry) with this element's triangles, and sets texture_/textureMode_.
    virtual void PopulateMesh(std::vector<UiVertex>& out, const UiRect& rect, UiSystem& ui) = 0;
    // True when a field the mesh depends on changed since the last build (rect and colour are
    // compared by the base). Implementations remember what they compared.
    virtual bool ContentChanged() { return false; }

    const UiTexture* texture_ = nullptr;
    UiTextureMode textureMode_ = UiTextureMode::Rgba;
    // UiChanges::count() at the last change of the colour, of a field the mesh is built from or of
    // the dirty flag; setters of derived graphics stamp it.
    std::uint64_t changeStamp_ = 0;

private:
    friend class UiSystem;
    // Rebuilds the mesh if needed; returns true if it did.
    bool Rebuild(const UiRect& rect, UiSystem& ui) {
        // ContentChanged runs every time: implementations update what they compare against.
        const bool changed = ContentChanged();
        if (!changed && !dirty_ && rect == builtRect_ && color_ == builtColor_) return false;
        BuildMesh(rect, ui);
        return true;
    }
    // Builds the mesh from the current inputs (and takes them as built).
    void BuildMesh(const UiRect& rect, UiSystem& ui);

    // The object's components as the last rebuild saw them, each with its vertex-stream interface
    // (null when it has none): the cross-cast is a dynamic_cast, so it is asked once per component,
    // not once per rebuild. Ids (never reused) tell when components were added or removed.
    struct ModifierSlot {
        ObjectId component;
        IMeshModifier* modifier = nullptr;
    };
    void RefreshModifiers();
    std::vector<ModifierSlot> modifiers_;

    glm::vec4 color_{1.0f};
    std::vector<UiVertex> mesh_;
    UiRect builtRect_;
    glm::vec4 builtColor_{0.0f};
    bool dirty_ = true;
    std::uint64_t rebuildCount_ = 0;
};

// Base of effect components: marks the element's mesh for rebuild when enabled, disabled or changed.
class BaseMeshEffect : public Component, public IMeshModifier {
public:
    Graphic* graphic() const;
    void OnEnable() override { SetGraphicDirty(); }
    void OnDisable() override { SetGraphicDirty(); }
    void OnDestroy() override { SetGraphicDirty(); }

protected:
    void SetGraphicDirty() const;
};

// Drop shadow: a copy of the triangles offset by effectDistance in effectColor, drawn under them.
class Shadow : public BaseMeshEffect {
public:
    static constexpr float kMaxEffectDistance = 600.0f;

    glm::vec4 effectColor() const { return effectColor_; }
    glm::vec2 effectDistance() const { return effectDistance_; }
    bool useGraphicAlpha() const { return useGraphicAlpha_; }
    void SetEffectColor(glm::vec4 value);
    // Each axis is clamped to ±kMaxEffectDistance.
    void SetEffectDistance(glm::vec2 value);
    void SetUseGraphicAlpha(bool value);

    void ModifyMesh(std::vector<UiVertex>& stream, const Graphic& graphic) override;

protected:
    // Appends shifted, recoloured copies of stream[0, count) for each offset, then moves the
    // original triangles last so they draw on top.
    void AddCopies(std::vector<UiVertex>& stream, const glm::vec2* offsets, std::size_t offsetCount) const;

    glm::vec4 effectColor_{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 effectDistance_{1.0f, -1.0f};
    bool useGraphicAlpha_ = true;
};

// Outline: copies offset diagonally by ±effectDistance (four), or also along the axes (eight).
class Outline : public Shadow {
public:
    Outline() { effectDistance_ = {1.0f, -1.0f}; }
    bool eightDirections() const { return eightDirections_; }
    void SetEightDirections(bool value);
    void ModifyMesh(std::vector<UiVertex>& stream, const Graphic& graphic) override;

private:
    bool eightDirections_ = false;
};

}  // namespace engine
