// Sprites for UI images: a procedural atlas made at start (white, rounded panels, circle, ring, coin,
// arrow, gear, heart, shield, lightning, star, check, cross, play, soft gradients), PNG files from
// assets/Sprites/ and sprites the game adds at run time, all looked up by name.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/ui/UiTypes.h"

namespace engine {

struct Sprite {
    std::string name;
    const UiTexture* texture = nullptr;
    glm::vec2 uvMin{0.0f}, uvMax{1.0f};  // lower left and upper right of the sprite in its texture
    glm::vec2 size{1.0f};                 // pixels
    glm::vec4 border{0.0f};               // nine-slice border in pixels: left, bottom, right, top
};

class SpriteLibrary {
public:
    // Makes the procedural atlas; PNG sprites are read from <assetDir>/Sprites/<name>.png on first use.
    explicit SpriteLibrary(std::string assetDir);
    ~SpriteLibrary();

    // The sprite with that name, or null (no message).
    const Sprite* Find(std::string_view name);
    // The sprite with that name; a missing one is reported once per name, naming it and `field`
    // (who asked), and the white sprite is returned.
    const Sprite& Get(std::string_view name, std::string_view field = {});
    const Sprite& white() const { return *white_; }

    // Adds (or replaces) a sprite made of straight-alpha RGBA pixels, rows bottom to top.
    const Sprite& Add(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
                      glm::vec4 border = glm::vec4(0.0f));

    const UiTexture& atlas() const { return atlas_; }
    // Names of the built-in sprites.
    static const std::vector<std::string>& BuiltInNames();
    // Draws the built-in sprites' atlas (once per process; tens of milliseconds of CPU). A program
    // calls it on a thread of its own while its window and GL context start; a library made
    // meanwhile waits for that drawing instead of starting its own.
    static void PrepareBuiltInAtlas();

private:
    const Sprite* LoadPng(const std::string& name);
    void BuildAtlas();

    std::string assetDir_;
    UiTexture atlas_;
    std::unordered_map<std::string, std::unique_ptr<Sprite>> sprites_;
    std::unordered_map<std::string, std::unique_ptr<UiTexture>> textures_;  // PNG and added sprites
    std::unordered_map<std::string, bool> missing_;                         // names already reported
    const Sprite* white_ = nullptr;
};

}  // namespace engine
