// UIGradientScript: a design-time tool that bakes a colour gradient into a 1-pixel-wide texture,
// shows it on its image and writes it as a PNG beside the sprites, so the build only loads the PNG.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiTypes.h"

namespace game {

// A colour gradient over 0..1: colour keys and alpha keys, each at a time in 0..1, in any order.
struct ColorGradient {
    enum class Mode { Blend, Fixed };
    struct ColorKey {
        glm::vec3 color{1.0f};
        float time = 0.0f;
    };
    struct AlphaKey {
        float alpha = 1.0f;
        float time = 0.0f;
    };

    std::vector<ColorKey> colorKeys;
    std::vector<AlphaKey> alphaKeys;  // none: opaque
    Mode mode = Mode::Blend;

    // The colour at `time` (clamped to the keys' span): blended linearly between the neighbouring
    // keys, or in Fixed mode the first key at or after `time`. False, with `out` untouched, when
    // there is no colour key or `time` is not a number.
    bool Evaluate(float time, glm::vec4& out) const;
};

class UIGradientScript : public engine::Component {
public:
    // Folder of the baked textures under the application data path (which is the sprite folder,
    // so a baked gradient is an ordinary sprite named "StandardAssets/.../<uniqueID>").
    static constexpr std::string_view kTextureFolder = "/StandardAssets/Internals/UI Gradient/Textures/";
    static constexpr std::string_view kIdCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int kIdLength = 6;
    static constexpr int kMaxQuality = 4096;  // texture height bound (a runaway value must not eat memory)

    ColorGradient gradient;
    std::string uniqueID;      // kept with the scene: names the baked file
    bool setGradient = false;  // not read
    // Run time.
    engine::Ref<engine::Image> img;
    engine::UiTexture backgroundTexture;  // the last bake, rows bottom to top
    std::int32_t quality = 100;           // texture height in pixels (clamped to 1..kMaxQuality)
    // The baked sprite, owned by the UI system's sprite library (which keeps sprite addresses); null
    // without a UI system.
    const engine::Sprite* sprite = nullptr;
    // The application data path; empty: "<asset folder>/Sprites". Tools and tests point it elsewhere.
    std::string dataPath;

    // Logs "Create", then sets up and bakes.
    void Create();
    // Forgets the id (a new file name), then sets up and bakes.
    void Refresh();
    // Design-time reset: forgets the id.
    void Reset() { uniqueID.clear(); }

    // Six characters drawn uniformly from kIdCharacters.
    static std::string GenerateRandom(engine::Random& random);
    // Bakes `gradient` into a 1 × height texture: pixel i from the bottom samples i / height; a pixel
    // whose evaluation fails stays as the fresh texture has it (transparent black).
    static void Bake(const ColorGradient& gradient, int height, engine::UiTexture& texture);
    // Writes the texture as an RGBA PNG (top row first, as PNG wants), creating missing folders.
    // False, with an error logged naming the file, when it cannot be written.
    static bool WritePng(const engine::UiTexture& texture, const std::string& path);

    // Where Create and Refresh write, and the sprite name the image then shows.
    std::string TexturePath() const;
    std::string SpriteName() const;

private:
    void SetUp();
    void SetColor();
};

}  // namespace game
