// NicerShadow: the kit's drop shadow for UI texts, a vertex-stream effect that puts an offset,
// recoloured copy of every triangle under the text, with the colour quantised to 8-bit channels.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/ui/Graphic.h"

namespace game {

class NicerShadow : public engine::BaseMeshEffect {
public:
    // Largest offset on either axis, canvas units.
    static constexpr float kMaxEffectDistance = 600.0f;

    glm::vec4 effectColor() const { return m_EffectColor; }
    glm::vec2 effectDistance() const { return m_EffectDistance; }
    bool useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void SetEffectColor(glm::vec4 value);
    // Clamped to ±kMaxEffectDistance per axis; a change below 1e-5 units is ignored.
    void SetEffectDistance(glm::vec2 value);
    void SetUseGraphicAlpha(bool value);

    void ModifyMesh(std::vector<engine::UiVertex>& stream, const engine::Graphic& graphic) override;

private:
    glm::vec4 m_EffectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 m_EffectDistance{1.0f, -1.0f};
    bool m_UseGraphicAlpha = true;  // scale the shadow's alpha by each vertex's own alpha
};

}  // namespace game
