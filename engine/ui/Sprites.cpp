#include "engine/ui/Sprites.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include <stb_image.h>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr int kAtlasWidth = 1024;
// The packing below checks the width only, so the shelves of all built-in sprites have to fit in
// this height; at present there are two, ending at 262.
constexpr int kAtlasHeight = 512;
constexpr int kPadding = 2;      // transparent pixels around each sprite (linear filtering)
constexpr int kSupersample = 4;  // samples per pixel along each axis

// Colour (straight alpha) of a shape at a point; p runs over -1..1 on both axes of the sprite and
// `half` is half its size in pixels (for shapes measured in pixels).
using Shape = std::function<glm::vec4(glm::vec2 p, glm::vec2 half)>;

const glm::vec4 kWhite(1.0f);
const glm::vec4 kClear(0.0f);

float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    // Projects the point on the line and clamps to the ends, which gives strokes round caps. The
    // two ends must differ, or this divides zero by zero.
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

bool InsidePolygon(glm::vec2 p, std::initializer_list<glm::vec2> points) {
    bool inside = false;
    const glm::vec2* pts = points.begin();
    const std::size_t n = points.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const glm::vec2 a = pts[i], b = pts[j];
        // Even-odd rule: counts the edges crossed by a ray to the right. Comparing with > on both
        // ends counts a shared vertex once and skips horizontal edges, so the division never sees
        // equal heights.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

// Signed distance to a rounded rectangle of half extents `half` and corner radius r (pixels).
float RoundedRectDistance(glm::vec2 p, glm::vec2 half, float r) {
    // Folding by abs leaves one quadrant, and q is measured from the centre of the rounded corner.
    // With half 31.5 and radius 24, the point (31.5, 0) gives q = (24, -7.5) and a distance of 0,
    // on the edge; inside is negative.
    const glm::vec2 q = glm::abs(p) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

glm::vec4 Solid(bool inside) { return inside ? kWhite : kClear; }

glm::vec4 Star(glm::vec2 p, float outer, float inner, glm::vec4 color) {
    // Five points, the first straight up.
    glm::vec2 pts[10];
    for (int i = 0; i < 10; ++i) {
        // Ten vertices 36 degrees apart, alternating between the outer and inner radius.
        const float a = 1.5707963f + static_cast<float>(i) * 0.6283185f;
        const float r = (i % 2 == 0) ? outer : inner;
        pts[i] = {std::cos(a) * r, std::sin(a) * r};
    }
    return InsidePolygon(p, {pts[0], pts[1], pts[2], pts[3], pts[4], pts[5], pts[6], pts[7], pts[8], pts[9]})
               ? color
               : kClear;
}

struct BuiltIn {
    const char* name;
    int width, height;
    glm::vec4 border;  // nine-slice border in pixels
    Shape shape;
};

const std::vector<BuiltIn>& BuiltIns() {
    // The order matters: the atlas stores its origins by position in this list, and BuildAtlas
    // reads them back by the same index.
    static const std::vector<BuiltIn> list = {
        {"white", 8, 8, {}, [](glm::vec2, glm::vec2) { return kWhite; }},
        {"panel", 64, 64, {28, 28, 28, 28},
         [](glm::vec2 p, glm::vec2 half) {
             // p * half is the offset from the centre in pixels. The rounding ends 24.5 pixels
             // from the block's edge, inside the 28 pixel border, so the slices that stretch hold
             // only straight edges.
             return Solid(RoundedRectDistance(p * half, half - glm::vec2(0.5f), 24.0f) <= 0.0f);
         }},
        {"panel_small", 32, 32, {12, 12, 12, 12},
         [](glm::vec2 p, glm::vec2 half) {
             return Solid(RoundedRectDistance(p * half, half - glm::vec2(0.5f), 10.0f) <= 0.0f);
         }},
        {"panel_frame", 64, 64, {28, 28, 28, 28},
         [](glm::vec2 p, glm::vec2 half) {
             const float d = RoundedRectDistance(p * half, half - glm::vec2(0.5f), 24.0f);
             // Keeps a band six pixels deep, measured inwards from the outline.
             return Solid(d <= 0.0f && d >= -6.0f);
         }},
        {"circle", 128, 128, {}, [](glm::vec2 p, glm::vec2) { return Solid(glm::length(p) <= 0.96f); }},
        {"ring", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             const float r = glm::length(p);
             return Solid(r <= 0.96f && r >= 0.72f);
         }},
        {"coin", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             const float r = glm::length(p);
             // The layers are tested from the outside in, so each later test can assume a smaller
             // radius.
             if (r > 0.96f) return kClear;
             if (r > 0.80f) return glm::vec4(0.80f, 0.52f, 0.08f, 1.0f);  // rim
             if (r > 0.68f && r < 0.74f) return glm::vec4(0.86f, 0.60f, 0.12f, 1.0f);
             const glm::vec4 mark = Star(p, 0.5f, 0.22f, glm::vec4(1.0f, 0.93f, 0.55f, 1.0f));
             if (mark.w > 0.0f) return mark;
             // Grows towards the upper left: (-0.5, 0.5) gives 0.85 and (0.5, -0.5) gives 0.15.
             const float shine = std::clamp(0.5f + 0.5f * (p.y - p.x) * 0.7f, 0.0f, 1.0f);
             return glm::mix(glm::vec4(0.96f, 0.70f, 0.14f, 1.0f), glm::vec4(1.0f, 0.84f, 0.30f, 1.0f), shine);
         }},
        {"arrow", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             const bool head = InsidePolygon(p, {{0.0f, 0.95f}, {-0.8f, 0.1f}, {0.8f, 0.1f}});
             // The shaft reaches slightly above the base of the head at 0.1, so no gap shows
             // between them.
             const bool shaft = std::abs(p.x) <= 0.3f && p.y >= -0.95f && p.y <= 0.12f;
             return Solid(head || shaft);
         }},
        {"gear", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             const float r = glm::length(p);
             const float a = std::atan2(p.y, p.x);
             // The cosine repeats eight times per turn, giving eight teeth; the threshold below
             // zero makes them a little wider than the gaps.
             const float tooth = std::cos(a * 8.0f) > -0.1f ? 1.0f : 0.0f;
             const float outer = 0.72f + 0.24f * tooth;
             return Solid(r <= outer && r >= 0.28f);
         }},
        {"heart", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             // Scaling by 1.2 shrinks the heart to fit the block, and the added 0.12 moves it
             // down, since the curve reaches higher above its origin than below.
             const float x = p.x * 1.2f, y = p.y * 1.2f + 0.12f;
             const float k = x * x + y * y - 1.0f;
             return Solid(k * k * k - x * x * y * y * y <= 0.0f);
         }},
        {"shield", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             if (p.y > 0.9f || std::abs(p.x) > 0.8f || p.y < -0.95f) return kClear;
             if (p.y >= -0.1f) return kWhite;
             // The half width runs from 0.8 at y = -0.1, where it meets the straight part, to 0 at
             // the tip. The first test has removed lower points, so the root never gets a negative
             // value.
             return Solid(std::abs(p.x) <= 0.8f * std::sqrt((p.y + 0.95f) / 0.85f));
         }},
        {"lightning", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             return Solid(InsidePolygon(p, {{0.1f, 0.95f}, {0.6f, 0.95f}, {0.2f, 0.18f}, {0.6f, 0.18f},
                                            {-0.3f, -0.95f}, {-0.08f, -0.12f}, {-0.5f, -0.12f}}));
         }},
        {"star", 128, 128, {}, [](glm::vec2 p, glm::vec2) { return Star(p, 0.97f, 0.42f, kWhite); }},
        {"check", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             // The nearer of two strokes decides, which joins them with a rounded elbow.
             const float d = std::min(SegmentDistance(p, {-0.65f, 0.02f}, {-0.2f, -0.5f}),
                                      SegmentDistance(p, {-0.2f, -0.5f}, {0.7f, 0.55f}));
             return Solid(d <= 0.16f);
         }},
        {"cross", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             const float d = std::min(SegmentDistance(p, {-0.62f, -0.62f}, {0.62f, 0.62f}),
                                      SegmentDistance(p, {-0.62f, 0.62f}, {0.62f, -0.62f}));
             return Solid(d <= 0.17f);
         }},
        {"play", 128, 128, {},
         [](glm::vec2 p, glm::vec2) { return Solid(InsidePolygon(p, {{-0.55f, 0.8f}, {-0.55f, -0.8f}, {0.8f, 0.0f}})); }},
        // Soft white gradients: opaque at the bottom fading out at the top; a radial glow.
        {"gradient", 8, 128, {},
         [](glm::vec2 p, glm::vec2) {
             const float t = std::clamp(0.5f - 0.5f * p.y, 0.0f, 1.0f);
             // Smooth step: opaque at the bottom edge, 0.5 in the middle, and level at both ends
             // so that no band is visible.
             return glm::vec4(1.0f, 1.0f, 1.0f, t * t * (3.0f - 2.0f * t));
         }},
        {"glow", 128, 128, {},
         [](glm::vec2 p, glm::vec2) {
             const float t = std::clamp(1.0f - glm::length(p), 0.0f, 1.0f);
             return glm::vec4(1.0f, 1.0f, 1.0f, t * t);
         }},
    };
    return list;
}

// Draws one shape into the block at (x0, y0); the stride is in pixels, and the block must lie
// inside the buffer.
void Rasterize(const BuiltIn& b, std::vector<std::uint8_t>& pixels, int stride, int x0, int y0) {
    const glm::vec2 half(static_cast<float>(b.width) * 0.5f, static_cast<float>(b.height) * 0.5f);
    const float inv = 1.0f / static_cast<float>(kSupersample);
    // Turns pixel coordinates within the block into the -1..1 range of the shapes, with row 0 at
    // the bottom.
    auto sample = [&](float px, float py) { return b.shape(glm::vec2(px, py) / half - glm::vec2(1.0f), half); };
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // Most pixels lie wholly inside or outside a shape: four corner samples that agree settle
            // them; edge pixels get the full grid.
            const glm::vec4 c0 = sample(fx + 0.05f, fy + 0.05f), c1 = sample(fx + 0.95f, fy + 0.05f);
            const glm::vec4 c2 = sample(fx + 0.05f, fy + 0.95f), c3 = sample(fx + 0.95f, fy + 0.95f);
            glm::vec3 straight(1.0f);
            float alpha = 0.0f;
            // Alpha and colour must both match, so smooth gradients also take the full grid.
            if (c0 == c1 && c0 == c2 && c0 == c3) {
                straight = glm::vec3(c0);
                alpha = c0.w;
            } else {
                glm::vec3 rgb(0.0f);
                for (int sy = 0; sy < kSupersample; ++sy)
                    for (int sx = 0; sx < kSupersample; ++sx) {
                        const glm::vec4 c = sample(fx + (static_cast<float>(sx) + 0.5f) * inv,
                                                   fy + (static_cast<float>(sy) + 0.5f) * inv);
                        // Weighting by alpha keeps clear samples, which are black, from darkening
                        // the edge. If 4 of 16 samples hit the coin's rim, the sum divided by 4 is
                        // the pure rim colour and the alpha becomes 0.25.
                        rgb += glm::vec3(c) * c.w;
                        alpha += c.w;
                    }
                // Needs the plain sum of the alphas, so it comes before the division by the sample
                // count.
                if (alpha > 0.0f) straight = rgb / alpha;
                alpha /= static_cast<float>(kSupersample * kSupersample);
            }
            // Clear samples are black; turning them white matches the padding and avoids dark
            // fringes under linear filtering.
            if (alpha <= 0.0f) straight = glm::vec3(1.0f);
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(stride) +
                                         static_cast<std::size_t>(x0 + x)) * 4];
            out[0] = static_cast<std::uint8_t>(std::lround(std::clamp(straight.x, 0.0f, 1.0f) * 255.0f));
            out[1] = static_cast<std::uint8_t>(std::lround(std::clamp(straight.y, 0.0f, 1.0f) * 255.0f));
            out[2] = static_cast<std::uint8_t>(std::lround(std::clamp(straight.z, 0.0f, 1.0f) * 255.0f));
            out[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
        }
    }
}

// The atlas is the same for every library: make it once per process.
struct AtlasImage {
    std::vector<std::uint8_t> pixels;
    std::vector<glm::ivec2> origins;  // lower left corner of each built-in sprite
};

const AtlasImage& BuiltAtlas() {
    static const AtlasImage image = [] {
        AtlasImage a;
        // Transparent white, so filtering at sprite edges does not darken them.
        a.pixels.resize(static_cast<std::size_t>(kAtlasWidth) * kAtlasHeight * 4);
        for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
            a.pixels[i] = a.pixels[i + 1] = a.pixels[i + 2] = 255;
            a.pixels[i + 3] = 0;
        }
        // Shelf packing, rows bottom to top.
        int x = kPadding, y = kPadding, shelf = 0;
        for (const BuiltIn& b : BuiltIns()) {
            if (x + b.width + kPadding > kAtlasWidth) {
                x = kPadding;
                y += shelf + 2 * kPadding;
                shelf = 0;
            }
            a.origins.push_back({x, y});
            x += b.width + 2 * kPadding;
            shelf = std::max(shelf, b.height);
        }
        // The sprites are drawn on the spare cores (a tenth of a second of boot on one): each writes
        // only its own rectangle, so the image is the same whatever the order.
        const std::vector<BuiltIn>& builtIns = BuiltIns();
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i = next.fetch_add(1); i < builtIns.size(); i = next.fetch_add(1))
                Rasterize(builtIns[i], a.pixels, kAtlasWidth, a.origins[i].x, a.origins[i].y);
        };
        const unsigned helpers = std::min(7u, std::max(1u, std::thread::hardware_concurrency()) - 1u);
        std::vector<std::thread> threads;
        threads.reserve(helpers);
        try {
            for (unsigned t = 0; t < helpers; ++t) threads.emplace_back(work);
        } catch (const std::system_error&) {
            // No threads to be had: the calling thread draws the rest.
        }
        work();
        for (std::thread& t : threads) t.join();
        return a;
    }();
    return image;
}

}  // namespace

const std::vector<std::string>& SpriteLibrary::BuiltInNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const BuiltIn& b : BuiltIns()) n.emplace_back(b.name);
        return n;
    }();
    return names;
}

void SpriteLibrary::PrepareBuiltInAtlas() { BuiltAtlas(); }

// Building the atlas here means white_ is set before Find or Get can be called.
SpriteLibrary::SpriteLibrary(std::string assetDir) : assetDir_(std::move(assetDir)) { BuildAtlas(); }
SpriteLibrary::~SpriteLibrary() = default;

void SpriteLibrary::BuildAtlas() {
    atlas_.name = "UI sprite atlas";
    atlas_.width = kAtlasWidth;
    atlas_.height = kAtlasHeight;
    atlas_.format = TextureFormat::RGBA8;
    atlas_.linearFilter = true;
    const AtlasImage& image = BuiltAtlas();
    // Each library holds its own copy of the shared pixels.
    atlas_.pixels = image.pixels;
    const glm::vec2 atlasSize(kAtlasWidth, kAtlasHeight);
    for (std::size_t i = 0; i < BuiltIns().size(); ++i) {
        const BuiltIn& b = BuiltIns()[i];
        const glm::vec2 origin(image.origins[i]);
        const glm::vec2 size(static_cast<float>(b.width), static_cast<float>(b.height));
        auto sprite = std::make_unique<Sprite>();
        sprite->name = b.name;
        // Points into this library, so the library must stay in place for as long as its sprites
        // are used.
        sprite->texture = &atlas_;
        sprite->size = size;
        sprite->border = b.border;
        // The white block is sampled inside its edges only, so no filtering ever reaches the padding.
        const glm::vec2 inset = std::string_view(b.name) == "white" ? glm::vec2(2.0f) : glm::vec2(0.0f);
        // The panel sits at (14, 2) and measures 64 x 64, so its uvs run from (14 / 1024, 2 / 512)
        // to (78 / 1024, 66 / 512).
        sprite->uvMin = (origin + inset) / atlasSize;
        sprite->uvMax = (origin + size - inset) / atlasSize;
        sprites_[b.name] = std::move(sprite);
    }
    // Get returns this without a lookup; at() throws if the list ever loses its white entry.
    white_ = sprites_.at("white").get();
}

const Sprite* SpriteLibrary::Find(std::string_view name) {
    const std::string key(name);
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second.get();
    // Names get into missing_ through Get or a failed decode, and are then not looked for on disk
    // again. A name that only Find has seen is checked each time.
    if (key.empty() || missing_.count(key)) return nullptr;
    return LoadPng(key);
}

const Sprite& SpriteLibrary::Get(std::string_view name, std::string_view field) {
    if (const Sprite* s = Find(name)) return *s;
    const std::string key(name);
    // A new entry starts as false, so the first request logs and later ones stay quiet. LoadPng
    // sets it to true after its own warning, which prevents a second message for the same file.
    bool& reported = missing_[key];
    if (!reported) {
        reported = true;
        std::string line = "UI: sprite '" + key + "'";
        if (!field.empty()) line += " (" + std::string(field) + ")";
        line += key.empty() ? " is not set" : " not found";
        line += "; using the white sprite";
        Log::Warning(line);
    }
    return *white_;
}

const Sprite* SpriteLibrary::LoadPng(const std::string& name) {
    namespace fs = std::filesystem;
    // Names are plain relative paths inside the sprite folder.
    const fs::path relative(name + ".png");
    // Absolute names and any name containing two dots in a row are refused before the disk is
    // touched.
    if (relative.is_absolute() || name.find("..") != std::string::npos) return nullptr;
    const fs::path file = fs::path(assetDir_) / "Sprites" / relative;
    std::error_code ec;
    // The error code version reports failure without throwing. An absent file is not logged here,
    // because Get does that and knows the field.
    if (!fs::is_regular_file(file, ec)) return nullptr;
    int w = 0, h = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so the row size below is
    // always width * 4 bytes.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    if (!data || w <= 0 || h <= 0) {
        if (data) stbi_image_free(data);
        Log::Warning("UI: sprite file '" + file.string() + "' could not be decoded: " +
                     (stbi_failure_reason() ? stbi_failure_reason() : "unknown error"));
        // Keeps later lookups from decoding the broken file again.
        missing_[name] = true;
        return nullptr;
    }
    // Rows come top to bottom; the UI keeps them bottom to top.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    // With three rows, output row 0 comes from row 2 of the file.
    for (int y = 0; y < h; ++y)
        std::copy_n(data + static_cast<std::size_t>(h - 1 - y) * row, row, rgba.data() + static_cast<std::size_t>(y) * row);
    stbi_image_free(data);
    return &Add(name, w, h, std::move(rgba));
}

const Sprite& SpriteLibrary::Add(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
                                 glm::vec4 border) {
    width = std::max(width, 1);
    height = std::max(height, 1);
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 255);
    auto& texture = textures_[name];
    if (!texture) texture = std::make_unique<UiTexture>();
    texture->name = name;
    texture->width = width;
    texture->height = height;
    texture->format = TextureFormat::RGBA8;
    texture->linearFilter = true;
    texture->pixels = std::move(rgba);
    ++texture->version;
    UiChanges::NoteTexture();  // images showing it rebuild
    // Sprites keep their address when replaced, so images holding one see the new pixels.
    auto& sprite = sprites_[name];
    if (!sprite) sprite = std::make_unique<Sprite>();
    sprite->name = name;
    sprite->texture = texture.get();
    sprite->uvMin = glm::vec2(0.0f);
    sprite->uvMax = glm::vec2(1.0f);
    sprite->size = {static_cast<float>(width), static_cast<float>(height)};
    sprite->border = border;
    missing_.erase(name);
    return *sprite;
}

}  // namespace engine
