#include "game/ui/NicerShadow.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace game {

namespace {
// A 0..1 channel as the 0..255 value a 32-bit vertex colour stores.
int ToByte(float channel) {
    const float c = std::isfinite(channel) ? std::clamp(channel, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(c * 255.0f));
}
}  // namespace

void NicerShadow::SetEffectColor(glm::vec4 value) {
    if (value == m_EffectColor) return;
    m_EffectColor = value;
    SetGraphicDirty();
}

void NicerShadow::SetEffectDistance(glm::vec2 value) {
    if (!std::isfinite(value.x) || !std::isfinite(value.y)) return;
    value = glm::clamp(value, glm::vec2(-kMaxEffectDistance), glm::vec2(kMaxEffectDistance));
    const glm::vec2 d = value - m_EffectDistance;
    if (glm::dot(d, d) < 1e-10f) return;
    m_EffectDistance = value;
    SetGraphicDirty();
}

void NicerShadow::SetUseGraphicAlpha(bool value) {
    if (value == m_UseGraphicAlpha) return;
    m_UseGraphicAlpha = value;
    SetGraphicDirty();
}

void NicerShadow::ModifyMesh(std::vector<engine::UiVertex>& stream, const engine::Graphic&) {
    const std::size_t n = stream.size();
    if (n == 0) return;
    // The originals go after the shadow, so the text draws over it.
    stream.resize(n * 2);
    std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n),
              stream.begin() + static_cast<std::ptrdiff_t>(n));
    const int r = ToByte(m_EffectColor.x), g = ToByte(m_EffectColor.y), b = ToByte(m_EffectColor.z);
    const int a = ToByte(m_EffectColor.w);
    for (std::size_t i = 0; i < n; ++i) {
        engine::UiVertex& v = stream[i];
        v.position.x += m_EffectDistance.x;
        v.position.y += m_EffectDistance.y;
        const int alpha = m_UseGraphicAlpha ? a * ToByte(stream[n + i].color.w) / 255 : a;
        v.color = glm::vec4(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(alpha)) /
                  255.0f;
    }
}

}  // namespace game
