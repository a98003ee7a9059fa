// Image: a UI element showing a sprite (or plain colour) simple, nine-sliced or filled — horizontal,
// vertical or radial fill by `fillAmount` — tinted by its colour.
#pragma once

#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprites.h"

namespace engine {

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin values per method.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };
    enum class Origin90 { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
    enum class Origin180 { Bottom = 0, Left = 1, Top = 2, Right = 3 };
    enum class Origin360 { Bottom = 0, Right = 1, Top = 2, Left = 3 };

    // Name of a sprite in the UI sprite library; empty: plain colour (the white sprite).
    const std::string& sprite() const { return sprite_; }
    void SetSprite(std::string_view value) { UiChanges::Assign(sprite_, value, changeStamp_); }
    Type type() const { return type_; }
    void SetType(Type value) { UiChanges::Assign(type_, value, changeStamp_); }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod value) { UiChanges::Assign(fillMethod_, value, changeStamp_); }
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int value) { UiChanges::Assign(fillOrigin_, value, changeStamp_); }
    float fillAmount() const { return fillAmount_; }  // 0..1
    void SetFillAmount(float value) { UiChanges::Assign(fillAmount_, value, changeStamp_); }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool value) { UiChanges::Assign(fillClockwise_, value, changeStamp_); }
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value) { UiChanges::Assign(preserveAspect_, value, changeStamp_); }
    // Nine-slice border scale (canvas units per sprite pixel).
    float pixelsPerUnitMultiplier() const { return pixelsPerUnitMultiplier_; }
    void SetPixelsPerUnitMultiplier(float value) { UiChanges::Assign(pixelsPerUnitMultiplier_, value, changeStamp_); }

    // The sprite used by the last build (after fallback); null before the first layout.
    const Sprite* resolvedSprite() const { return resolved_; }

    // Geometry builders (rectangle space, triangle lists), public for tools and tests.
    static void AddQuad(std::vector<UiVertex>& out, glm::vec2 min, glm::vec2 max, glm::vec2 uvMin,
                        glm::vec2 uvMax, glm::vec4 color);
    static void AddSliced(std::vector<UiVertex>& out, const UiRect& rect, const Sprite& sprite, float borderScale,
                          glm::vec4 color);
    // The part of `rect` a fill keeps, as triangles; uv follows position linearly across the rect.
    static void AddFilled(std::vector<UiVertex>& out, const UiRect& rect, glm::vec2 uvMin, glm::vec2 uvMax,
                          FillMethod method, int origin, float amount, bool clockwise, glm::vec4 color);

protected:
    void PopulateMesh(std::vector<UiVertex>& out, const UiRect& rect, UiSystem& ui) override;
    bool ContentChanged() override;

private:
    // The inputs, written only through the setters (see UiChanges).
    std::string sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.0f;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
    float pixelsPerUnitMultiplier_ = 1.0f;

    const Sprite* resolved_ = nullptr;
    // Inputs of the last build.
    std::string builtSprite_;
    Type builtType_ = Type::Simple;
    FillMethod builtMethod_ = FillMethod::Radial360;
    int builtOrigin_ = 0;
    float builtAmount_ = 1.0f;
    bool builtClockwise_ = true;
    bool builtPreserveAspect_ = false;
    float builtPpu_ = 1.0f;
    std::uint64_t builtTextureVersion_ = 0;
    bool built_ = false;
};

}  // namespace engine
