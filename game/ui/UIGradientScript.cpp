#include "game/ui/UIGradientScript.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include <glm/glm.hpp>

#include "engine/ui/UiSystem.h"

namespace game {

bool ColorGradient::Evaluate(float time, glm::vec4& out) const {
    if (colorKeys.empty() || std::isnan(time)) return false;

    // The neighbouring keys by scanning: keys may come in any order and nothing is allocated.
    auto sample = [&](const auto& keys, auto value) {
        const auto* before = &keys.front();
        const auto* after = &keys.front();
        float beforeTime = -std::numeric_limits<float>::infinity();
        float afterTime = std::numeric_limits<float>::infinity();
        const auto* first = &keys.front();
        const auto* last = &keys.front();
        for (const auto& k : keys) {
            if (k.time < first->time) first = &k;
            if (k.time > last->time) last = &k;
            // The strict comparison of times lets the first listed of several keys at the same
            // time win.
            if (k.time <= time && k.time > beforeTime) before = &k, beforeTime = k.time;
            if (k.time >= time && k.time < afterTime) after = &k, afterTime = k.time;
        }
        if (time <= first->time) return value(*first);
        if (time >= last->time) return value(*last);
        // When `time` falls exactly on a key, both neighbours are that key: with keys at 0, 0.5
        // and 1, time 0.5 would make the division below 0 / 0.
        if (mode == Mode::Fixed || afterTime <= beforeTime) return value(*after);
        // With neighbours at 0.2 and 0.6, time 0.3 gives f = 0.1 / 0.4 = 0.25.
        const float f = (time - beforeTime) / (afterTime - beforeTime);
        return glm::mix(value(*before), value(*after), f);
    };
    // Colour and alpha are sampled separately, so their keys need not share times or number.
    const glm::vec3 rgb = sample(colorKeys, [](const ColorKey& k) { return k.color; });
    const float alpha =
        alphaKeys.empty() ? 1.0f : sample(alphaKeys, [](const AlphaKey& k) { return k.alpha; });
    out = glm::vec4(rgb, alpha);
    return true;
}

std::string UIGradientScript::GenerateRandom(engine::Random& random) {
    std::string id(kIdLength, 'a');
    for (char& c : id)
        c = kIdCharacters[static_cast<std::size_t>(random.Range(0, static_cast<int>(kIdCharacters.size())))];
    return id;
}

void UIGradientScript::Bake(const ColorGradient& gradient, int height, engine::UiTexture& texture) {
    height = std::clamp(height, 1, kMaxQuality);
    texture.width = 1;
    texture.height = height;
    texture.format = engine::TextureFormat::RGBA8;
    texture.linearFilter = true;
    texture.pixels.assign(static_cast<std::size_t>(height) * 4, 0);  // a fresh texture each bake
    for (int i = 0; i < height; ++i) {
        glm::vec4 c;
        // At height 100 the rows sample 0, 0.01 and so on up to 0.99.
        if (!gradient.Evaluate(static_cast<float>(i) / static_cast<float>(height), c)) continue;
        // Keeps the products below within 0..255, so the cast to a byte cannot wrap; 0.5 becomes
        // 128.
        c = glm::clamp(c, 0.0f, 1.0f);
        for (int ch = 0; ch < 4; ++ch)
            texture.pixels[static_cast<std::size_t>(i) * 4 + static_cast<std::size_t>(ch)] =
                static_cast<std::uint8_t>(std::lround(c[ch] * 255.0f));
    }
    ++texture.version;
}

bool UIGradientScript::WritePng(const engine::UiTexture& texture, const std::string& path) {
    // A negative width becomes 0 here, as it would turn into a huge number in the unsigned type.
    const std::size_t row = static_cast<std::size_t>(std::max(texture.width, 0)) * 4;
    if (texture.width < 1 || texture.height < 1 ||
        texture.pixels.size() < row * static_cast<std::size_t>(texture.height)) {
        engine::Log::Error("UIGradientScript: nothing to write to " + path);
        return false;
    }
    std::error_code ec;
    const std::filesystem::path file(path);
    // A failure to create the folders does not throw; it shows up when the PNG cannot be written.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::vector<std::uint8_t> topFirst(texture.pixels.size());
    for (int y = 0; y < texture.height; ++y)
        std::copy_n(texture.pixels.data() + static_cast<std::size_t>(texture.height - 1 - y) * row, row,
                    topFirst.data() + static_cast<std::size_t>(y) * row);
    if (!stbi_write_png(path.c_str(), texture.width, texture.height, 4, topFirst.data(),
                        static_cast<int>(row))) {
        engine::Log::Error("UIGradientScript: could not write " + path);
        return false;
    }
    return true;
}

std::string UIGradientScript::SpriteName() const {
    // Drops the leading slash, so the name is the path below the sprite folder, without ".png".
    return std::string(kTextureFolder.substr(1)) + uniqueID;
}

std::string UIGradientScript::TexturePath() const {
    const std::string base = dataPath.empty() ? engine().config().assetDir + "/Sprites" : dataPath;
    return base + std::string(kTextureFolder) + uniqueID + ".png";
}

void UIGradientScript::Create() {
    engine::Log::Info("Create");
    SetUp();
}

void UIGradientScript::Refresh() {
    uniqueID.clear();
    SetUp();
}

void UIGradientScript::SetUp() {
    // An existing id is kept, so another Create overwrites the same file.
    if (uniqueID.empty()) uniqueID = GenerateRandom(engine().random());
    img = GetComponent<engine::Image>();
    if (!img) {
        engine::Log::Error("SA: UIGradientScript: No image found");
        return;
    }
    SetColor();
}

void UIGradientScript::SetColor() {
    engine::Log::Info("SetColor");
    quality = std::clamp(quality, 1, kMaxQuality);
    Bake(gradient, quality, backgroundTexture);
    // The image shows the baked sprite at once; the next run loads the same name from the PNG.
    sprite = nullptr;
    if (auto* ui = engine().FindSystem<engine::UiSystem>())
        sprite = &ui->sprites().Add(SpriteName(), backgroundTexture.width, backgroundTexture.height,
                                    backgroundTexture.pixels);
    img->SetSprite(SpriteName());
    WritePng(backgroundTexture, TexturePath());
}

}  // namespace game
