#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

UiVertex Vertex(glm::vec2 p, glm::vec2 uv, glm::vec4 color) { return UiVertex{glm::vec3(p, 0.0f), uv, color}; }

// Distance along `dir` from `c` (inside or on the unit square) to where it leaves the square.
float ExitDistance(glm::vec2 c, glm::vec2 dir) {
    float t = std::numeric_limits<float>::max();
    // Only the side being moved towards can be hit on each axis, and the nearer hit is the exit.
    // From (0.5, 0.5) along (0.6, 0.8) the right side is 0.833 away and the top 0.625, so the ray
    // leaves at (0.875, 1). Components near zero are skipped to avoid dividing by them.
    if (dir.x > 1e-7f) t = std::min(t, (1.0f - c.x) / dir.x);
    if (dir.x < -1e-7f) t = std::min(t, -c.x / dir.x);
    if (dir.y > 1e-7f) t = std::min(t, (1.0f - c.y) / dir.y);
    if (dir.y < -1e-7f) t = std::min(t, -c.y / dir.y);
    // An untouched maximum means the direction had no usable component; the clamp keeps rounding
    // from giving a negative distance.
    return t == std::numeric_limits<float>::max() ? 0.0f : std::max(t, 0.0f);
}

float WrapAngle(float a) {
    // fmod keeps the sign of its input, so negative results need one more turn: -90 degrees
    // becomes 270.
    a = std::fmod(a, kTwoPi);
    return a < 0.0f ? a + kTwoPi : a;
}

}  // namespace

void Image::AddQuad(std::vector<UiVertex>& out, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax,
                    glm::vec4 color) {
    const UiVertex a = Vertex(min, uvMin, color);
    const UiVertex b = Vertex({min.x, max.y}, {uvMin.x, uvMax.y}, color);
    const UiVertex c = Vertex(max, uvMax, color);
    const UiVertex d = Vertex({max.x, min.y}, {uvMax.x, uvMin.y}, color);
    // Two triangles sharing the diagonal from lower left to upper right, both counter-clockwise;
    // there is no index buffer, so the shared corners are repeated.
    out.insert(out.end(), {a, d, c, a, c, b});
}

void Image::AddSliced(std::vector<UiVertex>& out, const UiRect& rect, const Sprite& sprite, float borderScale,
                      glm::vec4 color) {
    glm::vec4 border = sprite.border * std::max(borderScale, 0.0f);  // l, b, r, t in canvas units
    // A rectangle smaller than its borders shrinks them proportionally.
    const float sx = border.x + border.z, sy = border.y + border.w;
    // Borders of 28 + 28 in a width of 40 give k = 40 / 56, so each side becomes 20 and the middle
    // column has no width left.
    if (sx > rect.width && sx > 0.0f) {
        const float k = rect.width / sx;
        border.x *= k;
        border.z *= k;
    }
    if (sy > rect.height && sy > 0.0f) {
        const float k = rect.height / sy;
        border.y *= k;
        border.w *= k;
    }
    // The lower bound of one pixel avoids dividing by zero for a sprite without a size.
    const glm::vec2 uvPerPixel = (sprite.uvMax - sprite.uvMin) / glm::max(sprite.size, glm::vec2(1.0f));
    const float xs[4] = {rect.x, rect.x + border.x, rect.x + rect.width - border.z, rect.x + rect.width};
    const float ys[4] = {rect.y, rect.y + border.y, rect.y + rect.height - border.w, rect.y + rect.height};
    // The texture is cut at the sprite's own border, not at the scaled or shrunken one, so corners
    // show the same texels at any size. A 64 pixel sprite with a border of 28 is cut at 28 / 64 =
    // 0.4375 of its uv range.
    const float us[4] = {sprite.uvMin.x, sprite.uvMin.x + sprite.border.x * uvPerPixel.x,
                         sprite.uvMax.x - sprite.border.z * uvPerPixel.x, sprite.uvMax.x};
    const float vs[4] = {sprite.uvMin.y, sprite.uvMin.y + sprite.border.y * uvPerPixel.y,
                         sprite.uvMax.y - sprite.border.w * uvPerPixel.y, sprite.uvMax.y};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Cells without area are dropped; a sprite with no borders ends up as a single quad.
            if (xs[i + 1] - xs[i] <= 0.0f || ys[j + 1] - ys[j] <= 0.0f) continue;
            AddQuad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
        }
}

void Image::AddFilled(std::vector<UiVertex>& out, const UiRect& rect, glm::vec2 uvMin, glm::vec2 uvMax,
                      FillMethod method, int origin, float amount, bool clockwise, glm::vec4 color) {
    if (!std::isfinite(amount) || amount <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return;
    amount = std::min(amount, 1.0f);
    // Work in the unit square of the rectangle; map positions and uvs at the end.
    auto place = [&](glm::vec2 p) {
        // The same fraction drives position and uv, so the picture stays in place while the fill
        // uncovers it.
        return Vertex(rect.min() + p * rect.size(), uvMin + p * (uvMax - uvMin), color);
    };
    // A full radial sweep would put the start and end rays on top of each other, so a complete
    // fill of any method is a plain quad.
    if (amount >= 1.0f) {
        AddQuad(out, rect.min(), rect.max(), uvMin, uvMax, color);
        return;
    }
    if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
        const int axis = method == FillMethod::Horizontal ? 0 : 1;
        glm::vec2 lo(0.0f), hi(1.0f);
        // Origin 1 fills from the far side: an amount of 0.25 keeps 0.75 to 1 on the axis. Any
        // other value fills from the near side.
        if (origin == 1)
            lo[axis] = 1.0f - amount;
        else
            hi[axis] = amount;
        const UiVertex a = place(lo), b = place({lo.x, hi.y}), c = place(hi), d = place({hi.x, lo.y});
        out.insert(out.end(), {a, d, c, a, c, b});
        return;
    }

    // The origin indexes the four-entry tables below, so out-of-range values are pulled in first.
    origin = std::clamp(origin, 0, 3);
    glm::vec2 center(0.5f);
    float start = 0.0f, span = kTwoPi;  // radians, counter-clockwise from +x
    if (method == FillMethod::Radial90) {
        static constexpr glm::vec2 kCorners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        // Lowest angle of the quarter turn that the square covers as seen from each corner: the
        // top left one sees -90 to 0 degrees. Clockwise fills start from the upper end of that
        // range.
        static constexpr float kLow[4] = {0.0f, -0.5f * kPi, kPi, 0.5f * kPi};
        center = kCorners[origin];
        span = 0.5f * kPi;
        start = clockwise ? kLow[origin] + span : kLow[origin];
    } else if (method == FillMethod::Radial180) {
        static constexpr glm::vec2 kEdges[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        // The same for the half turn seen from the middle of each edge; the left edge sees -90 to
        // 90 degrees.
        static constexpr float kLow[4] = {0.0f, -0.5f * kPi, kPi, 0.5f * kPi};
        center = kEdges[origin];
        span = kPi;
        start = clockwise ? kLow[origin] + span : kLow[origin];
    } else {
        // Here index 1 is the right and 3 the left, the reverse of the half-turn table, so origins
        // do not carry over between the two methods.
        static constexpr float kStart[4] = {1.5f * kPi, 0.0f, 0.5f * kPi, kPi};
        start = kStart[origin];
    }
    const float direction = clockwise ? -1.0f : 1.0f;
    const float sweep = span * amount;

    auto boundary = [&](float angle) {
        const glm::vec2 dir(std::cos(angle), std::sin(angle));
        return center + dir * ExitDistance(center, dir);
    };
    // Fan points: the start ray's exit, the square's corners strictly inside the sweep, the end ray's.
    struct Point {
        float along;
        glm::vec2 p;
    };
    // Start, end and at most four corners make six points.
    Point points[6];
    int count = 0;
    points[count++] = {0.0f, boundary(start)};
    static constexpr glm::vec2 kSquare[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const glm::vec2& corner : kSquare) {
        const glm::vec2 v = corner - center;
        // A quarter fill is centred on a corner, which has no direction from itself.
        if (glm::dot(v, v) < 1e-8f) continue;
        // Measures how far into the sweep the corner lies, positive for both turning directions.
        // Clockwise from the top (90 degrees), the upper right corner at 45 degrees gives 45 and
        // the upper left one at 135 gives 315.
        const float along = WrapAngle(direction * (std::atan2(v.y, v.x) - start));
        // Corners on the start or end ray would repeat those points and add triangles without
        // area.
        if (along > 1e-5f && along < sweep - 1e-5f) points[count++] = {along, corner};
    }
    // At most four corners: an insertion sort (std::sort here trips GCC's array-bounds analysis).
    for (int i = 2; i < count; ++i)
        for (int j = i; j > 1 && points[j].along < points[j - 1].along; --j) std::swap(points[j], points[j - 1]);
    points[count++] = {sweep, boundary(start + direction * sweep)};

    const UiVertex c = place(center);
    // Each neighbouring pair forms a triangle with the centre. Half a turn clockwise from the top
    // has the points (0.5, 1), (1, 1), (1, 0) and (0.5, 0): three triangles covering the right
    // half.
    for (int i = 0; i + 1 < count; ++i) {
        // Keep every triangle counter-clockwise, like the quads (the device draws both faces anyway).
        const UiVertex a = place(points[i].p), b = place(points[i + 1].p);
        if (clockwise)
            out.insert(out.end(), {c, b, a});
        else
            out.insert(out.end(), {c, a, b});
    }
}

bool Image::ContentChanged() {
    const std::uint64_t textureVersion = resolved_ && resolved_->texture ? resolved_->texture->version : 0;
    const bool changed = !built_ || sprite_ != builtSprite_ || type_ != builtType_ || fillMethod_ != builtMethod_ ||
                         fillOrigin_ != builtOrigin_ || fillAmount_ != builtAmount_ ||
                         fillClockwise_ != builtClockwise_ || preserveAspect_ != builtPreserveAspect_ ||
                         pixelsPerUnitMultiplier_ != builtPpu_ || textureVersion != builtTextureVersion_;
    if (changed) {
        built_ = true;
        builtSprite_ = sprite_;
        builtType_ = type_;
        builtMethod_ = fillMethod_;
        builtOrigin_ = fillOrigin_;
        builtAmount_ = fillAmount_;
        builtClockwise_ = fillClockwise_;
        builtPreserveAspect_ = preserveAspect_;
        builtPpu_ = pixelsPerUnitMultiplier_;
    }
    return changed;
}

void Image::PopulateMesh(std::vector<UiVertex>& out, const UiRect& rectIn, UiSystem& ui) {
    SpriteLibrary& sprites = ui.sprites();
    // The field's description is built only for a missing sprite: a rebuild (a fill animating every
    // frame) must not allocate.
    const Sprite* found = sprite_.empty() ? &sprites.white() : sprites.Find(sprite_);
    resolved_ = found ? found : &sprites.Get(sprite_, "Image.sprite on '" + UiSystem::PathOf(gameObject()) + "'");
    builtTextureVersion_ = resolved_->texture ? resolved_->texture->version : 0;
    texture_ = resolved_->texture;
    textureMode_ = UiTextureMode::Rgba;

    // Room for the largest shape of each kind (nine quads; a five-triangle radial fan), so animated
    // fills never grow the buffer again.
    out.reserve(type_ == Type::Sliced ? 54 : 18);
    UiRect rect = rectIn;
    if (preserveAspect_ && type_ != Type::Sliced && resolved_->size.x > 0.0f && resolved_->size.y > 0.0f &&
        rect.width > 0.0f && rect.height > 0.0f) {
        const float spriteAspect = resolved_->size.x / resolved_->size.y;
        const float rectAspect = rect.width / rect.height;
        if (spriteAspect > rectAspect) {
            const float h = rect.width / spriteAspect;
            rect.y += (rect.height - h) * 0.5f;
            rect.height = h;
        } else {
            const float w = rect.height * spriteAspect;
            rect.x += (rect.width - w) * 0.5f;
            rect.width = w;
        }
    }
    switch (type_) {
        case Type::Simple:
            AddQuad(out, rect.min(), rect.max(), resolved_->uvMin, resolved_->uvMax, color());
            break;
        case Type::Sliced:
            AddSliced(out, rect, *resolved_, pixelsPerUnitMultiplier_, color());
            break;
        case Type::Filled:
            AddFilled(out, rect, resolved_->uvMin, resolved_->uvMax, fillMethod_, fillOrigin_, fillAmount_,
                      fillClockwise_, color());
            break;
    }
}

}  // namespace engine
