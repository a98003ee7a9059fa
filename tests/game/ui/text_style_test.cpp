// Applying text styles: scaled and truncated sizes, effect distances scaled by size / 36, the b1 and
// none types, the three error messages, and the shadow effect's clamp and vertex stream.
#include <memory>
#include <string>

#include "game/ui/NicerShadow.h"
#include "game/ui/TextScript.h"
#include "game/ui/TextSettingsData.h"
#include "popup_fixture.h"

namespace uikit {
namespace {

using game::FontSettings;
using game::NicerShadow;
using game::TextScript;
using game::TextSettingsData;
using game::TextType;

class TextStyleTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        canvas_ = &MakeCanvas();
        font_ = std::make_shared<FontSettings>();
        font_->name = "FontSettings/Test";
        styles_ = std::make_shared<TextSettingsData>();
        for (TextType t : {TextType::t1, TextType::t2, TextType::t3, TextType::t4, TextType::b1})
            Style(t).fontSettings = font_;
        game::SA::TextSettingsData = styles_;
    }

    TextSettingsData::TextSettings& Style(TextType type) {
        return const_cast<TextSettingsData::TextSettings&>(*styles_->Find(type));
    }

    // An inactive text object with a TextScript; Show() activates it (creation and enable apply it).
    TextScript& MakeText(TextType type, int realFontSize) {
        go_ = &MakeElement(*canvas_, "Label", {400.0f, 120.0f});
        go_->SetActive(false);
        text_ = &go_->AddComponent<engine::Text>();
        text_->SetText("Ab");
        script_ = &go_->AddComponent<TextScript>();
        script_->textType = type;
        script_->realFontSize = realFontSize;
        return *script_;
    }
    void Show() { go_->SetActive(true); }

    engine::GameObject* canvas_ = nullptr;
    engine::GameObject* go_ = nullptr;
    engine::Text* text_ = nullptr;
    TextScript* script_ = nullptr;
    std::shared_ptr<FontSettings> font_;
    std::shared_ptr<TextSettingsData> styles_;
};

TEST_F(TextStyleTest, FontSizeIsTheScaledDesignSizeTruncated) {
    struct Case {
        float scale;
        int real;
        int expected;
    } const cases[] = {{1.0f, 18, 18}, {1.5f, 18, 27}, {1.55f, 18, 27},
                       {0.9f, 36, 32}, {0.5f, 1, 0},   {2.0f, 40, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " x " << c.real);
        font_->fontScaleSize = c.scale;
        MakeText(TextType::t3, c.real);
        Show();
        EXPECT_EQ(text_->fontSize(), c.expected);
        EXPECT_EQ(text_->font(), &ui_->fonts().Load(FontSettings::kDefaultFont));
    }
}

TEST_F(TextStyleTest, EffectDistancesGrowWithTheFontSize) {
    auto& s = Style(TextType::t1);
    s.shadow = true;
    s.outline = true;
    s.shadowEffectColor = {0.1f, 0.2f, 0.3f, 0.4f};
    s.outlineEffectColor = {0.5f, 0.6f, 0.7f, 0.8f};
    struct Case {
        int size;
        glm::vec2 shadow, outline;
    } const cases[] = {{36, {0.0f, -5.0f}, {2.0f, 2.0f}},
                       {72, {0.0f, -10.0f}, {4.0f, 4.0f}},
                       {18, {0.0f, -2.5f}, {1.0f, 1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        MakeText(TextType::t1, c.size);
        Show();
        const NicerShadow* shadow = go_->GetComponent<NicerShadow>();
        const engine::Outline* outline = go_->GetComponent<engine::Outline>();
        ASSERT_NE(shadow, nullptr);
        ASSERT_NE(outline, nullptr);
        EXPECT_TRUE(shadow->enabled());
        EXPECT_TRUE(outline->enabled());
        EXPECT_EQ(shadow->effectDistance(), c.shadow);
        EXPECT_EQ(outline->effectDistance(), c.outline);
        EXPECT_EQ(shadow->effectColor(), s.shadowEffectColor);
        EXPECT_EQ(outline->effectColor(), s.outlineEffectColor);
    }
    // The scale of the font counts: 1.5 × 24 = 36 gives the style's own distances.
    font_->fontScaleSize = 1.5f;
    MakeText(TextType::t1, 24);
    Show();
    EXPECT_EQ(go_->GetComponent<NicerShadow>()->effectDistance(), glm::vec2(0.0f, -5.0f));
}

TEST_F(TextStyleTest, EffectsOffInTheStyleAreAddedDisabledAndFollowTheStyleLater) {
    MakeText(TextType::t2, 36);
    Show();
    NicerShadow* shadow = go_->GetComponent<NicerShadow>();
    engine::Outline* outline = go_->GetComponent<engine::Outline>();
    ASSERT_NE(shadow, nullptr);
    ASSERT_NE(outline, nullptr);
    EXPECT_FALSE(shadow->enabled());
    EXPECT_FALSE(outline->enabled());
    Style(TextType::t2).shadow = true;
    script_->Init();
    EXPECT_EQ(go_->GetComponent<NicerShadow>(), shadow);  // the same component, switched on
    EXPECT_TRUE(shadow->enabled());
    EXPECT_FALSE(outline->enabled());
}

TEST_F(TextStyleTest, ButtonTextsKeepTheirOwnEffects) {
    font_->fontScaleSize = 2.0f;
    Style(TextType::b1).shadow = true;
    MakeText(TextType::b1, 20);
    NicerShadow& own = go_->AddComponent<NicerShadow>();
    own.SetEffectDistance({3.0f, -3.0f});
    own.SetEnabled(false);
    Show();
    EXPECT_EQ(text_->fontSize(), 40);
    EXPECT_NE(text_->font(), nullptr);
    EXPECT_FALSE(own.enabled());
    EXPECT_EQ(own.effectDistance(), glm::vec2(3.0f, -3.0f));
    EXPECT_EQ(go_->GetComponent<engine::Outline>(), nullptr);
}

TEST_F(TextStyleTest, NoneAppliesOnlyTheDesignSizeSilently) {
    font_->fontScaleSize = 2.0f;
    MakeText(TextType::none, 22);
    text_->SetFontSize(50);
    engine::Log::Capture cap;
    Show();
    EXPECT_EQ(text_->fontSize(), 22);
    EXPECT_EQ(text_->font(), nullptr);
    EXPECT_EQ(go_->GetComponent<NicerShadow>(), nullptr);
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(TextStyleTest, IncompleteStylesReportTheirMissingPiece) {
    auto noFont = std::make_shared<FontSettings>();
    noFont->font.clear();
    struct Case {
        TextType type;
        std::function<void()> breakIt;
        const char* message;
    } const cases[] = {
        {TextType::t1, [] { game::SA::TextSettingsData.reset(); }, "TextSettings null"},
        {TextType::t2, [this] { Style(TextType::t2).fontSettings.reset(); },
         "textSettings t2 FontSettings null"},
        {TextType::t4, [&] { Style(TextType::t4).fontSettings = noFont; },
         "textSettings t4 FontSettings Font null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        game::SA::TextSettingsData = styles_;
        font_->fontScaleSize = 2.0f;
        Style(c.type).shadow = true;
        c.breakIt();
        MakeText(c.type, 30);
        engine::Log::Capture cap;
        Show();
        ASSERT_FALSE(cap.lines().empty());
        EXPECT_EQ(cap.lines()[0].text, c.message);
        EXPECT_EQ(cap.lines()[0].level, engine::LogLevel::Error);
        // Design size and current font kept, no effect added.
        EXPECT_EQ(text_->fontSize(), 30);
        EXPECT_EQ(text_->font(), nullptr);
        EXPECT_EQ(go_->GetComponent<NicerShadow>(), nullptr);
        Style(TextType::t2).fontSettings = font_;
        Style(TextType::t4).fontSettings = font_;
    }
}

TEST_F(TextStyleTest, BestFitTextsScaleEffectsByTheSizeTheirLayoutChose) {
    Style(TextType::t1).shadow = true;
    MakeText(TextType::t1, 36);
    text_->SetResizeTextForBestFit(true);
    text_->SetResizeTextMinSize(10);
    text_->SetResizeTextMaxSize(72);
    Show();
    // Not laid out yet: the layout has reported no size, so the distance is 0.
    EXPECT_EQ(go_->GetComponent<NicerShadow>()->effectDistance(), glm::vec2(0.0f));
    ui_->Layout();
    const int chosen = text_->fontSizeUsedForBestFit();
    ASSERT_GT(chosen, 0);
    script_->Init();
    EXPECT_NEAR(go_->GetComponent<NicerShadow>()->effectDistance().y, -5.0f * chosen / 36.0f, 1e-4f);
}

// Once the layout has chosen a size, the effects are scaled for it without another Init, in the same
// rebuild; a new size (a longer text, a smaller box) scales them again.
TEST_F(TextStyleTest, BestFitEffectsFollowTheSizeInUseOnceLaidOut) {
    auto& s = Style(TextType::t1);
    s.shadow = true;
    s.outline = true;
    s.shadowEffectDistance = {0.0f, -6.0f};
    s.outlineEffectDistance = {2.5f, 2.5f};
    MakeText(TextType::t1, 36);
    text_->SetResizeTextForBestFit(true);
    text_->SetResizeTextMinSize(10);
    text_->SetResizeTextMaxSize(72);
    Show();
    EXPECT_EQ(script_->effectsScaledForSize(), 0);
    ui_->Layout();
    const int chosen = text_->fontSizeUsedForBestFit();
    ASSERT_GT(chosen, 10);
    EXPECT_EQ(script_->effectsScaledForSize(), chosen);
    const float k = chosen / 36.0f;
    const NicerShadow* shadow = go_->GetComponent<NicerShadow>();
    const engine::Outline* outline = go_->GetComponent<engine::Outline>();
    EXPECT_NEAR(shadow->effectDistance().y, -6.0f * k, 1e-4f);
    EXPECT_NEAR(outline->effectDistance().x, 2.5f * k, 1e-4f);
    // The effects ran with these distances in that very rebuild: the outline's copies lie 2.5 k off.
    const auto& mesh = text_->mesh();
    ASSERT_FALSE(mesh.empty());
    float maxX = -1e9f, maxXOutline = -1e9f;
    // The shadow doubles the stream, then the outline puts four copies of that under it: 10 × text.
    ASSERT_EQ(mesh.size() % 10, 0u);
    const std::size_t glyphVertices = mesh.size() / 10;  // the text itself comes last
    for (std::size_t i = 0; i < glyphVertices; ++i) maxX = std::max(maxX, mesh[mesh.size() - 1 - i].position.x);
    for (const auto& v : mesh) maxXOutline = std::max(maxXOutline, v.position.x);
    EXPECT_NEAR(maxXOutline - maxX, 2.5f * k, 1e-3f);

    // A longer text at the same box picks a smaller size: the effects shrink with it.
    text_->SetText("Abcdefghijklmnop");
    ui_->Layout();
    const int smaller = text_->fontSizeUsedForBestFit();
    ASSERT_LT(smaller, chosen);
    EXPECT_EQ(script_->effectsScaledForSize(), smaller);
    EXPECT_NEAR(shadow->effectDistance().y, -6.0f * smaller / 36.0f, 1e-4f);
}

// Best fit chooses between its bounds, never the font size, so the style's scale applies to the
// bounds; applying the style again (every enable) scales the design bounds, not the scaled ones.
TEST_F(TextStyleTest, BestFitBoundsTakeTheStylesScale) {
    font_->fontScaleSize = 0.5f;
    MakeText(TextType::t2, 40);
    text_->SetResizeTextForBestFit(true);
    text_->SetResizeTextMinSize(12);
    text_->SetResizeTextMaxSize(40);
    Show();
    EXPECT_EQ(text_->resizeTextMaxSize(), 20);
    EXPECT_EQ(text_->resizeTextMinSize(), 6);
    ui_->Layout();
    EXPECT_EQ(text_->fontSizeUsedForBestFit(), 20);  // "Ab" fits at the top of the bounds
    go_->SetActive(false);
    go_->SetActive(true);
    EXPECT_EQ(text_->resizeTextMaxSize(), 20);
    // New design bounds set from outside are taken as such.
    text_->SetResizeTextMaxSize(60);
    script_->Init();
    EXPECT_EQ(text_->resizeTextMaxSize(), 30);
    EXPECT_EQ(text_->resizeTextMinSize(), 6);
    // A broken style gives the design bounds back, as it gives the design size.
    Style(TextType::t2).fontSettings.reset();
    engine::Log::Capture cap;
    script_->Init();
    EXPECT_EQ(text_->resizeTextMaxSize(), 60);
    EXPECT_EQ(text_->resizeTextMinSize(), 12);
    EXPECT_EQ(script_->effectsScaledForSize(), -1);
}

TEST_F(TextStyleTest, ShadowDistanceIsClampedAndTinyChangesAreIgnored) {
    MakeText(TextType::none, 36);
    Show();
    NicerShadow& shadow = go_->AddComponent<NicerShadow>();
    shadow.SetEffectDistance({700.0f, -900.0f});
    EXPECT_EQ(shadow.effectDistance(), glm::vec2(600.0f, -600.0f));
    shadow.SetEffectDistance({-601.0f, 12.0f});
    EXPECT_EQ(shadow.effectDistance(), glm::vec2(-600.0f, 12.0f));

    ui_->Layout();
    const auto rebuilds = text_->rebuildCount();
    shadow.SetEffectDistance({-600.0f, 12.000001f});  // below the 1e-5 threshold
    ui_->Layout();
    EXPECT_EQ(text_->rebuildCount(), rebuilds);
    EXPECT_EQ(shadow.effectDistance(), glm::vec2(-600.0f, 12.0f));
    shadow.SetEffectDistance({-600.0f, 13.0f});
    ui_->Layout();
    EXPECT_EQ(text_->rebuildCount(), rebuilds + 1);

    // A style scaled far past the limit lands on it too.
    Style(TextType::t3).shadow = true;
    Style(TextType::t3).shadowEffectDistance = {0.0f, -500.0f};
    MakeText(TextType::t3, 72);
    Show();
    EXPECT_EQ(go_->GetComponent<NicerShadow>()->effectDistance(), glm::vec2(0.0f, -600.0f));
}

TEST_F(TextStyleTest, ShadowPutsOffsetEightBitCopiesUnderTheText) {
    MakeText(TextType::none, 36);
    text_->SetColor({1.0f, 1.0f, 1.0f, 0.5f});
    Show();
    ui_->Layout();
    const std::vector<engine::UiVertex> plain = text_->mesh();
    ASSERT_FALSE(plain.empty());

    NicerShadow& shadow = go_->AddComponent<NicerShadow>();
    shadow.SetEffectDistance({4.0f, -6.0f});
    shadow.SetEffectColor({1.0f, 0.5f, -0.2f, 0.5f});
    ui_->Layout();
    const auto& mesh = text_->mesh();
    ASSERT_EQ(mesh.size(), plain.size() * 2);
    const std::size_t n = plain.size();
    // 0.5 → 128; alpha 128 × 128 / 255 = 64 (integer division); negative channels clamp to 0.
    const glm::vec4 expected(1.0f, 128.0f / 255.0f, 0.0f, 64.0f / 255.0f);
    for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(mesh[i].position, plain[i].position + glm::vec3(4.0f, -6.0f, 0.0f));
        EXPECT_EQ(mesh[i].color, expected);
        EXPECT_EQ(mesh[n + i].position, plain[i].position);  // the text itself comes last
        EXPECT_EQ(mesh[n + i].color, plain[i].color);
    }
    shadow.SetUseGraphicAlpha(false);
    ui_->Layout();
    EXPECT_FLOAT_EQ(text_->mesh()[0].color.w, 128.0f / 255.0f);
    shadow.SetEnabled(false);
    ui_->Layout();
    EXPECT_EQ(text_->mesh().size(), n);
}

}  // namespace
}  // namespace uikit
