// Loading text styles: the shipped asset, broken assets (messages naming file and field, defaults
// kept) and the hub's loader hook.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Core.h"
#include "game/ui/TextSettingsData.h"
#include "popup_fixture.h"

namespace uikit {
namespace {

using game::FontSettings;
using game::TextSettingsData;
using game::TextType;

class TextLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "magbots-styles-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path file = std::filesystem::path(dir_) / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    std::string dir_;
};

TEST_F(TextLoaderTest, ShippedStylesAreCompleteAndLoadSilently) {
    const engine::Resources shipped(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    engine::Log::Capture cap;
    const auto data = game::LoadTextSettingsData(shipped, "TextSettingsData");
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(cap.lines().empty()) << cap.lines().front().text;
    for (TextType t : {TextType::t1, TextType::t2, TextType::t3, TextType::t4, TextType::b1}) {
        SCOPED_TRACE(std::string(game::TextTypeName(t)));
        const auto* style = data->Find(t);
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->fontSettings, nullptr);
        EXPECT_FALSE(style->fontSettings->font.empty());
        EXPECT_GT(style->fontSettings->fontScaleSize, 0.0f);
        // The shipped fonts exist, so texts never fall back silently to the built-in copy.
        EXPECT_TRUE(
            std::filesystem::exists(std::string(MAGBOTS_ASSET_DIR) + "/" + style->fontSettings->font));
    }
    EXPECT_TRUE(data->t1.shadow && data->t1.outline);
    // Styles naming the same FontSettings share one.
    EXPECT_EQ(data->t1.fontSettings, data->t2.fontSettings);
    EXPECT_EQ(data->Find(TextType::none), nullptr);
}

TEST_F(TextLoaderTest, BrokenFieldsAreReportedByFileAndFieldAndKeepTheirDefaults) {
    Write("Styles", R"({
      // t1: three broken fields and a missing font asset
      "t1": {"fontSettings": "Fonts/Missing", "shadow": "yes", "outlineEffectDistance": [1],
             "shadowEffectColor": "black", "outline": true, "shadw": true},
      "t2": {"fontSettings": "Fonts/Bad", "shadowEffectDistance": {"x": 1, "y": -2}},
      "t3": {"fontSettings": null},
      "b1": "button",
      "t9": {}
    })");
    Write("Fonts/Bad", R"({"font": null, "fontScaleSize": -1, "size": 3})");
    const engine::Resources res(dir_);
    engine::Log::Capture cap;
    const auto data = game::LoadTextSettingsData(res, "Styles");
    ASSERT_NE(data, nullptr);
    const char* expected[] = {
        "Styles.json: /t9: unknown field",
        "Styles.json: /t1/fontSettings: ",  // the missing file is named after it
        "Fonts/Missing.json: missing or unreadable",
        "Styles.json: /t1/shadow: expected true or false",
        "Styles.json: /t1/outlineEffectDistance: expected two numbers",
        "Styles.json: /t1/shadowEffectColor: expected a colour",
        "Styles.json: /t1/shadw: unknown field",
        "Fonts/Bad.json: /size: unknown field",
        "Fonts/Bad.json: /fontScaleSize: expected a number above 0",
        "Styles.json: /t4: missing",
        "Styles.json: /b1: expected an object",
    };
    for (const char* e : expected) EXPECT_TRUE(cap.Contains(e, engine::LogLevel::Warning)) << e;
    for (const auto& line : cap.lines()) EXPECT_EQ(line.text.rfind("SA: ", 0), 0u) << line.text;
    EXPECT_FALSE(cap.Contains("/t3"));  // an explicit null is a choice, not an error

    const TextSettingsData::TextSettings defaults;
    EXPECT_EQ(data->t1.fontSettings, nullptr);
    EXPECT_FALSE(data->t1.shadow);
    EXPECT_TRUE(data->t1.outline);
    EXPECT_EQ(data->t1.outlineEffectDistance, defaults.outlineEffectDistance);
    EXPECT_EQ(data->t1.shadowEffectColor, defaults.shadowEffectColor);
    ASSERT_NE(data->t2.fontSettings, nullptr);
    EXPECT_TRUE(data->t2.fontSettings->font.empty());
    EXPECT_FLOAT_EQ(data->t2.fontSettings->fontScaleSize, 1.0f);
    EXPECT_EQ(data->t2.shadowEffectDistance, glm::vec2(1.0f, -2.0f));
    EXPECT_EQ(data->t3.fontSettings, nullptr);
    EXPECT_EQ(data->b1.fontSettings, nullptr);
}

// Colours are r, g, b, a in 0..1; 5 or 1e39 (infinite as a float) is reported and the default kept,
// as is a distance that is infinite as a float.
// The same asset read from JSON already parsed gives the same styles and the same messages.
TEST_F(TextLoaderTest, ColoursOutsideZeroToOneAreReportedAndFromJsonMatchesTheFile) {
    const std::string text = R"({
      "t1": {"fontSettings": null, "outline": true, "outlineEffectColor": [5, 0, 0, 1],
             "shadowEffectColor": [0, 0, 1e39, 1]},
      "t2": {"fontSettings": null, "shadowEffectColor": [0.5, 0.25, 0, 0.5], "outlineEffectDistance": [1e39, 1]},
      "t3": {"fontSettings": null}, "t4": {"fontSettings": null}, "b1": {"fontSettings": null}
    })";
    Write("Styles", text);
    const engine::Resources res(dir_);
    engine::Log::Capture fromFile;
    const auto loaded = game::LoadTextSettingsData(res, "Styles");
    ASSERT_NE(loaded, nullptr);
    for (const char* e : {"Styles.json: /t1/outlineEffectColor: expected a colour with r, g, b and a in 0..1",
                          "Styles.json: /t1/shadowEffectColor: expected a colour with r, g, b and a in 0..1",
                          "Styles.json: /t2/outlineEffectDistance: expected two numbers [x, y]"})
        EXPECT_TRUE(fromFile.Contains(e, engine::LogLevel::Warning)) << e;
    EXPECT_EQ(fromFile.lines().size(), 3u);
    const TextSettingsData::TextSettings defaults;
    EXPECT_EQ(loaded->t1.outlineEffectColor, defaults.outlineEffectColor);
    EXPECT_EQ(loaded->t1.shadowEffectColor, defaults.shadowEffectColor);
    EXPECT_EQ(loaded->t2.shadowEffectColor, glm::vec4(0.5f, 0.25f, 0.0f, 0.5f));
    EXPECT_EQ(loaded->t2.outlineEffectDistance, defaults.outlineEffectDistance);

    engine::Log::Capture fromJson;
    const auto parsed =
        game::TextSettingsDataFromJson(nlohmann::json::parse(text, nullptr, true, true), "Styles", res);
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(fromJson.lines().size(), fromFile.lines().size());
    for (std::size_t i = 0; i < fromJson.lines().size(); ++i)
        EXPECT_EQ(fromJson.lines()[i].text, fromFile.lines()[i].text);
    EXPECT_EQ(parsed->name, loaded->name);
    EXPECT_EQ(parsed->t1.outline, loaded->t1.outline);
    EXPECT_EQ(parsed->t2.shadowEffectColor, loaded->t2.shadowEffectColor);

    // Font settings from JSON: the same checks as from a file.
    engine::Log::Capture fonts;
    EXPECT_EQ(game::FontSettingsFromJson(nlohmann::json::array(), "Fonts/List"), nullptr);
    EXPECT_TRUE(fonts.Contains("Fonts/List.json is not a font-settings object", engine::LogLevel::Warning));
    const auto scaled = game::FontSettingsFromJson(nlohmann::json{{"fontScaleSize", 0}}, "Fonts/Zero");
    ASSERT_NE(scaled, nullptr);
    EXPECT_FLOAT_EQ(scaled->fontScaleSize, 1.0f);
    EXPECT_TRUE(fonts.Contains("Fonts/Zero.json: /fontScaleSize: expected a number above 0",
                               engine::LogLevel::Warning));
}

// A font settings asset without "font" has no font, as with "font": null; only the missing field is
// reported by the loader. Texts of such a style report "Font null" when styled.
TEST_F(TextLoaderTest, LeavingOutTheFontIsNoFontAsAnExplicitNullIs) {
    struct Case {
        const char* json;
        bool warned;
    } const cases[] = {{R"({"fontScaleSize": 1.2})", true}, {R"({"font": null})", false}, {R"({"font": 3})", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        engine::Log::Capture cap;
        const auto fs = game::FontSettingsFromJson(nlohmann::json::parse(c.json), "Fonts/Plain");
        ASSERT_NE(fs, nullptr);
        EXPECT_TRUE(fs->font.empty());
        EXPECT_EQ(cap.Contains("Fonts/Plain.json: /font", engine::LogLevel::Warning), c.warned);
    }
}

TEST_F(TextLoaderTest, MissingOrNonObjectAssetGivesNoStyles) {
    Write("List", "[1, 2]");
    Write("Broken", "{ \"t1\": ");
    const engine::Resources res(dir_);
    for (const char* path : {"Nothing", "List", "Broken"}) {
        SCOPED_TRACE(path);
        engine::Log::Capture cap;
        EXPECT_EQ(game::LoadTextSettingsData(res, path), nullptr);
        EXPECT_TRUE(cap.Contains(std::string(path) + ".json", engine::LogLevel::Warning));
    }
    engine::Log::Capture cap;
    EXPECT_EQ(game::LoadFontSettings(res, "List"), nullptr);
    EXPECT_TRUE(cap.Contains("List.json", engine::LogLevel::Warning));
}

// The hub resolves the settings' text-style path through the installed loader.
class TextLoaderHookTest : public KitTest {};

TEST_F(TextLoaderHookTest, InstalledLoaderFeedsTheHubFromTheSettings) {
    game::InstallTextStyleLoader();
    game::SA::Hide::LoadSettings();
    ASSERT_NE(game::SA::TextSettingsData, nullptr);
    EXPECT_EQ(game::SA::TextSettingsData->name, "TextSettingsData");
    ASSERT_NE(game::SA::TextSettingsData->t1.fontSettings, nullptr);

    // Design-time validation reloads them.
    game::SA::TextSettingsData.reset();
    TextSettingsData::OnValidate();
    EXPECT_NE(game::SA::TextSettingsData, nullptr);

    // Without a bound engine the loader gives nothing rather than failing.
    game::SA::Hide::ResetProcess();
    EXPECT_EQ(game::SA::Hide::textStyleLoader("TextSettingsData"), nullptr);
}

}  // namespace
}  // namespace uikit
