// Small value types shared by the canvas UI: rectangles, CPU-side textures and the vertex format the
// GL device draws (UiVertex, TextureHandle).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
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

// Process-wide count of writes to what a canvas layout reads: rectangles, colours, texts, sprites,
// fills, canvas and scaler settings, sprite pixels, meshes marked for rebuild. Only grows. Together
// with the hierarchy counters (GameObject::structureChanges, Object::destructions) and the poses the
// UI watches, it tells the layout when a frame changed nothing it reads. Elements (RectTransform,
// Graphic) also keep the count of their own last change, their stamp: a layout that knows the
// hierarchy kept its shape looks again only at elements stamped since its last look.
class UiChanges {
public:
    static std::uint64_t count() { return count_; }
    // Sprite pixels replaced (images compare their texture's version only when this moved).
    static std::uint64_t textureChanges() { return textureChanges_; }
    static void Note() { ++count_; }
    static void Note(std::uint64_t& stamp) { stamp = ++count_; }
    static void NoteTexture() {
        ++count_;
        ++textureChanges_;
    }
    // field = value, counted as a change (and stamped) unless the bits are the same: writing a value
    // again costs nothing, while -0 over 0 or one NaN over another counts, as the layout compares bits.
    template <class T>
    static void Assign(T& field, const T& value, std::uint64_t& stamp) {
        static_assert(std::is_trivially_copyable_v<T>, "plain values without padding: floats, vectors, enums");
        if (std::memcmp(&field, &value, sizeof(T)) == 0) return;
        field = value;
        stamp = ++count_;
    }
    static void Assign(std::string& field, std::string_view value, std::uint64_t& stamp) {
        if (field == value) return;
        field.assign(value.data(), value.size());  // reuses the string's buffer
        stamp = ++count_;
    }
    // Canvas and scaler settings changed (they belong to no element, so they carry no stamp).
    static std::uint64_t settingChanges() { return settingChanges_; }
    template <class T>
    static void Assign(T& field, const T& value) {
        std::uint64_t unused;
        const std::uint64_t before = count_;
        Assign(field, value, unused);
        if (count_ != before) ++settingChanges_;
    }

private:
    inline static std::uint64_t count_ = 0;
    inline static std::uint64_t textureChanges_ = 0;
    inline static std::uint64_t settingChanges_ = 0;
};

// Nine ways to place text (or anything) inside a rectangle.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

}  // namespace engine
