#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::BuildMesh(const UiRect& rect, UiSystem& ui) {
    dirty_ = false;
    builtRect_ = rect;
    builtColor_ = color_;
    mesh_.clear();
    PopulateMesh(mesh_, rect, ui);
    RefreshModifiers();
    const auto& components = gameObject().components();
    // Modifiers run in component order; one that adds or removes components ends the run early
    // rather than reach a stale slot (the next rebuild sees the new list).
    for (std::size_t i = 0; i < modifiers_.size() && i < components.size(); ++i) {
        IMeshModifier* modifier = modifiers_[i].modifier;
        if (!modifier) continue;
        const Component* c = components[i].get();
        if (!(c->id() == modifiers_[i].component)) break;
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        modifier->ModifyMesh(mesh_, *this);
    }
    ++rebuildCount_;
}

void Graphic::RefreshModifiers() {
    const auto& components = gameObject().components();
    bool same = modifiers_.size() == components.size();
    for (std::size_t i = 0; same && i < components.size(); ++i) same = components[i]->id() == modifiers_[i].component;
    if (same) return;
    modifiers_.clear();
    for (const auto& c : components) modifiers_.push_back({c->id(), c->As<IMeshModifier>()});
}

Graphic* BaseMeshEffect::graphic() const { return GetComponent<Graphic>(); }

void BaseMeshEffect::SetGraphicDirty() const {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void Shadow::SetEffectColor(glm::vec4 value) {
    if (value == effectColor_) return;
    effectColor_ = value;
    SetGraphicDirty();
}

void Shadow::SetEffectDistance(glm::vec2 value) {
    // Clamping comes before the comparison, so asking for 700 when the axis already holds 600
    // causes no rebuild.
    value = glm::clamp(value, glm::vec2(-kMaxEffectDistance), glm::vec2(kMaxEffectDistance));
    const glm::vec2 d = value - effectDistance_;
    // Squared length: moves shorter than about 0.00001 units are dropped and the stored value
    // stays.
    if (glm::dot(d, d) < 1e-10f) return;
    effectDistance_ = value;
    SetGraphicDirty();
}

void Shadow::SetUseGraphicAlpha(bool value) {
    if (value == useGraphicAlpha_) return;
    useGraphicAlpha_ = value;
    SetGraphicDirty();
}

void Shadow::AddCopies(std::vector<UiVertex>& stream, const glm::vec2* offsets, std::size_t offsetCount) const {
    const std::size_t n = stream.size();
    if (n == 0 || offsetCount == 0) return;
    // May reallocate, so pointers are taken only afterwards. With n = 6 and four offsets the
    // stream grows to 30: copies fill 0-23, originals 24-29.
    stream.resize(n * (offsetCount + 1));
    // Original triangles to the end, copies in front of them.
    std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n),
              stream.begin() + static_cast<std::ptrdiff_t>(n * offsetCount));
    const UiVertex* original = stream.data() + n * offsetCount;
    for (std::size_t k = 0; k < offsetCount; ++k) {
        UiVertex* copy = stream.data() + n * k;
        for (std::size_t i = 0; i < n; ++i) {
            copy[i] = original[i];
            copy[i].position.x += offsets[k].x;
            copy[i].position.y += offsets[k].y;
            glm::vec4 c = effectColor_;
            // Uses each vertex's own alpha: 0.5 under an effect alpha of 0.5 gives 0.25.
            if (useGraphicAlpha_) c.w *= original[i].color.w;
            copy[i].color = c;
        }
    }
}

void Shadow::ModifyMesh(std::vector<UiVertex>& stream, const Graphic&) {
    const glm::vec2 offset = effectDistance_;
    AddCopies(stream, &offset, 1);
}

void Outline::SetEightDirections(bool value) {
    if (value == eightDirections_) return;
    eightDirections_ = value;
    SetGraphicDirty();
}

void Outline::ModifyMesh(std::vector<UiVertex>& stream, const Graphic&) {
    const glm::vec2 d = effectDistance_;
    // Diagonals come first, so passing a count of 4 leaves out the axis offsets.
    const glm::vec2 offsets[8] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y},
                                  {d.x, 0.0f}, {-d.x, 0.0f}, {0.0f, d.y}, {0.0f, -d.y}};
    AddCopies(stream, offsets, eightDirections_ ? 8 : 4);
}

}  // namespace engine
