// appicon: the developer tool that bakes the game's desktop icon (a red horseshoe magnet with a spark
// on the sky, in the game's palette) into a square PNG, drawn from distance fields so every size is
// sharp. The package installs the baked copies in scripts/package/.
//
//   appicon [--size N] OUT.png        (N in 16..1024, default 256)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/ui/UiTypes.h"
#include "game/content/UiBuilder.h"
#include "game/ui/UIGradientScript.h"

namespace {

namespace palette = game::content::palette;

int Usage(const char* message) {
    std::fprintf(stderr, "appicon: %s\nusage: appicon [--size N] OUT.png\n", message);
    return 2;
}

// Signed distances in icon units (the icon is 0..1 on both axes, y up); negative inside.
float RoundedBox(glm::vec2 p, glm::vec2 centre, glm::vec2 half, float radius) {
    const glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Box(glm::vec2 p, glm::vec2 lo, glm::vec2 hi) {
    return RoundedBox(p, (lo + hi) * 0.5f, (hi - lo) * 0.5f, 0.0f);
}

// A closed polygon (even-odd inside test, distance to the nearest edge).
template <std::size_t N>
float Polygon(glm::vec2 p, const glm::vec2 (&v)[N]) {
    float d = glm::dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (std::size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d);
}

// The magnet: the top half of a ring and two legs of the same width down from its ends.
constexpr glm::vec2 kCentre{0.5f, 0.55f};
constexpr float kOuter = 0.29f, kInner = 0.13f;
constexpr float kLegBottom = 0.25f, kTipTop = 0.36f;

float Magnet(glm::vec2 p) {
    const float mid = (kOuter + kInner) * 0.5f, half = (kOuter - kInner) * 0.5f;
    const float ring = std::max(std::abs(glm::length(p - kCentre) - mid) - half, kCentre.y - p.y);
    const float left = Box(p, {kCentre.x - kOuter, kLegBottom}, {kCentre.x - kInner, kCentre.y + 0.001f});
    const float right = Box(p, {kCentre.x + kInner, kLegBottom}, {kCentre.x + kOuter, kCentre.y + 0.001f});
    return std::min(ring, std::min(left, right));
}

// A spark leaping between the magnet's tips.
float Spark(glm::vec2 p) {
    static const glm::vec2 bolt[] = {{0.54f, 0.40f}, {0.42f, 0.24f}, {0.50f, 0.24f}, {0.44f, 0.08f},
                                     {0.60f, 0.28f}, {0.52f, 0.28f}, {0.60f, 0.40f}};
    return Polygon(p, bolt);
}

glm::vec4 Over(glm::vec4 dst, glm::vec3 colour, float alpha) {
    const float a = alpha + dst.w * (1.0f - alpha);
    if (a <= 0.0f) return glm::vec4(0.0f);
    const glm::vec3 c = (colour * alpha + glm::vec3(dst) * dst.w * (1.0f - alpha)) / a;
    return {c, a};
}

// Coverage of a shape at distance d for a pixel of size px (a one-pixel smooth edge).
float Cover(float d, float px) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); }

glm::vec4 Shade(glm::vec2 p, float px) {
    const glm::vec3 ink(palette::kInk), red(palette::kRed), gold(palette::kGold), white(palette::kWhite);
    const glm::vec3 skyTop(palette::kSky), skyLow(0.78f, 0.91f, 0.99f), grass(palette::kGreen);
    const glm::vec3 steel(0.86f, 0.89f, 0.94f);
    glm::vec4 out(0.0f);
    // Tile: the sky over a hill of grass, inside a rounded square.
    const float tile = RoundedBox(p, {0.5f, 0.5f}, {0.47f, 0.47f}, 0.19f);
    glm::vec3 back = glm::mix(skyLow, skyTop, std::clamp((p.y - 0.2f) / 0.8f, 0.0f, 1.0f));
    const float hill = glm::length((p - glm::vec2(0.5f, -0.55f)) * glm::vec2(0.8f, 1.0f)) - 0.78f;
    back = glm::mix(back, grass, Cover(hill, px));
    out = Over(out, back, Cover(tile, px));

    // The magnet: a soft drop shadow, an ink outline, red body, steel tips, a shine on the arch.
    const float magnet = Magnet(p);
    out = Over(out, ink, 0.25f * Cover(Magnet(p + glm::vec2(-0.012f, 0.028f)) - 0.02f, px * 6.0f) * Cover(tile, px));
    out = Over(out, ink, Cover(magnet - 0.028f, px));
    const glm::vec3 body = p.y < kTipTop ? steel : red;
    out = Over(out, body, Cover(magnet, px));
    const float tipLine = std::max(std::abs(p.y - kTipTop) - 0.008f, magnet);
    out = Over(out, ink, Cover(tipLine, px));
    const float shineRing = std::abs(glm::length(p - kCentre) - (kOuter - 0.045f)) - 0.018f;
    const float angle = std::atan2(p.y - kCentre.y, p.x - kCentre.x);
    const float shine = std::max(shineRing, std::abs(angle - 2.2f) - 0.45f);
    out = Over(out, white, 0.45f * Cover(std::max(shine, magnet), px));

    // The spark, outlined in ink like the magnet.
    const float spark = Spark(p);
    out = Over(out, ink, Cover(spark - 0.022f, px));
    out = Over(out, gold, Cover(spark, px));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int size = 256;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--size" && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 16 || n > 1024) return Usage("--size wants a whole number of pixels from 16 to 1024");
            size = static_cast<int>(n);
        } else if (!arg.empty() && arg.front() == '-') {
            return Usage("unknown option");
        } else if (out.empty()) {
            out = arg;
        } else {
            return Usage("only one output file");
        }
    }
    if (out.empty()) return Usage("no output file");

    engine::UiTexture texture;
    texture.width = texture.height = size;
    texture.pixels.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const float px = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::vec2 p((static_cast<float>(x) + 0.5f) * px, (static_cast<float>(y) + 0.5f) * px);
            const glm::vec4 c = glm::clamp(Shade(p, px), glm::vec4(0.0f), glm::vec4(1.0f));
            std::uint8_t* texel = texture.pixels.data() + (static_cast<std::size_t>(y) * size + x) * 4;
            for (int k = 0; k < 4; ++k) texel[k] = static_cast<std::uint8_t>(std::lround(c[k] * 255.0f));
        }
    }
    // Rows run bottom first, as the UI's textures do; the writer flips them.
    if (!game::UIGradientScript::WritePng(texture, out)) return 1;
    std::printf("appicon: wrote %s (%d x %d)\n", out.c_str(), size, size);
    return 0;
}
