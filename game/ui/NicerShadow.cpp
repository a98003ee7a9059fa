#include "game/ui/NicerShadow.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// A 0..1 channel as the 0..255 value a 32-bit vertex colour stores.
int ToByte(float channel) {
    const float c = std::isfinite(channel) ? std::clamp(channel, 0.0f, 1.0f) : 0.0f;
    return static_cast<int>(std::lround(c * 255.0f));
}
}  // namespace

void NicerShadow::ModifyMesh(std::vector<engine::UiVertex>& stream, const engine::Graphic&) {
    const std::size_t n = stream.size();
    if (n == 0) return;
    // The originals go after the shadow, so the text draws over it.
    stream.resize(n * 2);
    std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n),
              stream.begin() + static_cast<std::ptrdiff_t>(n));
    const int r = ToByte(effectColor_.x), g = ToByte(effectColor_.y), b = ToByte(effectColor_.z);
    const int a = ToByte(effectColor_.w);
    for (std::size_t i = 0; i < n; ++i) {
        engine::UiVertex& v = stream[i];
        v.position.x += effectDistance_.x;
        v.position.y += effectDistance_.y;
        const int alpha = useGraphicAlpha_ ? a * ToByte(stream[n + i].color.w) / 255 : a;
        v.color = glm::vec4(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b),
                            static_cast<float>(alpha)) /
                  255.0f;
    }
}

}  // namespace game
