// uigradient: the developer tool that bakes a vertical colour gradient into a 1-pixel-wide PNG for the
// UI sprites, through the same bake the UIGradientScript component uses.
//
//   uigradient [--quality N] [--preset sky] [--key T=RRGGBB[AA]]... OUT.png
//
// Keys are times 0 (bottom) .. 1 (top) with hex colours; without keys the preset is used (default sky).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/ui/UIGradientScript.h"

namespace {

int Usage(const char* message) {
    std::fprintf(
        stderr,
        "uigradient: %s\nusage: uigradient [--quality N] [--preset sky] [--key T=RRGGBB[AA]]... OUT.png\n",
        message);
    return 2;
}

bool ParseHexByte(std::string_view s, float& out) {
    unsigned value = 0;
    for (char c : s) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
    }
    out = static_cast<float>(value) / 255.0f;
    return true;
}

// "0.5=ff8800" or "1=ff880080".
bool ParseKey(std::string_view text, game::ColorGradient& gradient) {
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return false;
    const std::string timeText(text.substr(0, eq));
    std::string_view hex = text.substr(eq + 1);
    if (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return false;
    char* end = nullptr;
    const float time = std::strtof(timeText.c_str(), &end);
    if (timeText.empty() || *end != '\0' || !(time >= 0.0f && time <= 1.0f)) return false;
    glm::vec4 c(1.0f);
    for (int i = 0; i < static_cast<int>(hex.size()) / 2; ++i)
        if (!ParseHexByte(hex.substr(static_cast<std::size_t>(i) * 2, 2), c[i])) return false;
    gradient.colorKeys.push_back({glm::vec3(c), time});
    gradient.alphaKeys.push_back({c.w, time});
    return true;
}

// The menu sky: pale at the horizon (bottom), deeper blue at the top, as the scene camera's sky.
game::ColorGradient Sky() {
    game::ColorGradient g;
    g.colorKeys = {
        {{0.86f, 0.93f, 0.98f}, 0.0f}, {{0.70f, 0.86f, 0.97f}, 0.45f}, {{0.53f, 0.78f, 0.95f}, 1.0f}};
    g.alphaKeys = {{1.0f, 0.0f}, {1.0f, 1.0f}};
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    game::ColorGradient gradient;
    std::string preset = "sky";
    std::string out;
    int quality = 100;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--quality" && hasValue) {
            char* end = nullptr;
            const long q = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || q < 1 || q > game::UIGradientScript::kMaxQuality)
                return Usage("--quality wants a whole number of pixels from 1 to 4096");
            quality = static_cast<int>(q);
        } else if (arg == "--preset" && hasValue) {
            preset = argv[++i];
        } else if (arg == "--key" && hasValue) {
            if (!ParseKey(argv[++i], gradient))
                return Usage("--key wants T=RRGGBB or T=RRGGBBAA with T in 0..1");
        } else if (!arg.empty() && arg.front() == '-') {
            return Usage("unknown option");
        } else if (out.empty()) {
            out = arg;
        } else {
            return Usage("only one output file");
        }
    }
    if (out.empty()) return Usage("no output file");
    if (gradient.colorKeys.empty()) {
        if (preset != "sky") return Usage("unknown preset (known: sky)");
        gradient = Sky();
    }
    engine::UiTexture texture;
    game::UIGradientScript::Bake(gradient, quality, texture);
    if (!game::UIGradientScript::WritePng(texture, out)) return 1;
    std::printf("uigradient: wrote %s (1 x %d)\n", out.c_str(), quality);
    return 0;
}
