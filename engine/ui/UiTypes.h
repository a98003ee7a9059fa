// Small value types shared by the canvas UI: rectangles, CPU-side textures and the vertex format the
// GL device draws (UiVertex, TextureHandle).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

// UiVertex, TextureHandle, TextureFormat and UiTextureMode come from the GL device.
#include "engine/render/gl/GlDevice.h"

namespace engine {

// An axis-aligned rectangle: x, y is the lower left corner (y up).
struct UiRect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const UiRect&) const = default;
};

// Pixels kept on the CPU (headless runs never upload them). The overlay pass keeps the GPU copy and
// uploads again when `version` has grown.
struct UiTexture {
    std::string name;
    int width = 0;
    int height = 0;
    TextureFormat format = TextureFormat::RGBA8;
    bool linearFilter = true;
    std::vector<std::uint8_t> pixels;
    std::uint64_t version = 1;
};

// Nine ways to place text (or anything) inside a rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

}  // namespace engine
