// The settings asset: defaults, the shipped asset, and the messages for bad fields.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/frame/SettingsData.h"

namespace {

using game::SettingsData;
using Json = nlohmann::json;

// Checks how JSON text becomes a SettingsData: the defaults, the shipped asset, a full set of
// overrides and the exact start of each error message. Text goes through Parse, which tolerates
// comments, and then through SettingsDataFromJson, which fills the record, adds messages to
// `errors` and returns whether the input was accepted. ExpectDefaults is the shared baseline, used
// both for input that sets nothing and for input whose only field is rejected.
Json Parse(const std::string& text) {
    // The nullptr means no parser callback, and the `true` makes malformed JSON throw, which fails
    // the running test instead of passing on a half-read value.
    return Json::parse(text, nullptr, true, /*ignore_comments=*/true);
}

// The values are spelled out rather than compared with a fresh SettingsData, so a changed default
// in the struct fails here and has to be changed in both places.
void ExpectDefaults(const SettingsData& s) {
    EXPECT_EQ(s.releaseSettings.buildType, SettingsData::ReleaseSettings::BuildType::development);
    EXPECT_TRUE(s.releaseSettings.privacyPolicyTitle.empty());
    EXPECT_TRUE(s.releaseSettings.privacyPolicyURL.empty());
    EXPECT_TRUE(s.releaseSettings.privacyPolicyDescription.empty());
    EXPECT_TRUE(s.loadSettings.loadSaveData);
    EXPECT_EQ(s.loadSettings.loadingType, SettingsData::LoadSettings::LoadingType::directly);
    EXPECT_EQ(s.loadSettings.loadingStyle, SettingsData::LoadSettings::LoadingStyle::black);
    EXPECT_EQ(s.loadSettings.loadingColor, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(s.otherSettings.haptics);
    EXPECT_FLOAT_EQ(s.otherSettings.fadeTime, 0.375f);
    EXPECT_FLOAT_EQ(s.otherSettings.timeDistance, 0.5f);
    EXPECT_FLOAT_EQ(s.otherSettings.imageFadeInTime, 0.25f);
    EXPECT_TRUE(s.uiSettings.textStyles.empty());
    EXPECT_EQ(s.uiSettings.levelText, "LEVEL");
    EXPECT_FALSE(s.uiSettings.includeCurrentLevel);
    EXPECT_EQ(s.uiSettings.levelCompletedText, "COMPLETED!");
    EXPECT_EQ(s.uiSettings.levelFailedText, "FAILED!");
}

TEST(SettingsData, EmptyAssetKeepsEveryDefault) {
    SettingsData s;
    // Checked once before any parsing, so a wrong initial value in the struct can be told from a
    // parser that overwrites it.
    ExpectDefaults(s);
    std::vector<std::string> errors;
    EXPECT_TRUE(game::SettingsDataFromJson(Json::object(), "SettingsData.json", s, errors));
    EXPECT_TRUE(errors.empty());
    ExpectDefaults(s);
    // Empty nested records too.
    EXPECT_TRUE(game::SettingsDataFromJson(
        Parse(R"({"releaseSettings": {}, "loadSettings": {}, "otherSettings": {}, "uiSettings": {}})"),
        "SettingsData.json", s, errors));
    ExpectDefaults(s);
}

TEST(SettingsData, ShippedAssetParsesWithoutErrors) {
    std::ifstream in(std::string(MAGBOTS_ASSET_DIR) + "/Resources/SettingsData.json");
    // Stops the test here, because a missing file would give empty text and Parse would throw a
    // less helpful error.
    ASSERT_TRUE(in);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SettingsData s;
    std::vector<std::string> errors;
    EXPECT_TRUE(game::SettingsDataFromJson(Parse(text), "SettingsData.json", s, errors));
    // Comparing with an empty vector, rather than calling empty(), makes a failure print the
    // messages themselves.
    EXPECT_EQ(errors, std::vector<std::string>{});
    // These checks pin the content of the asset, so editing one of these values in
    // SettingsData.json means editing it here too.
    EXPECT_EQ(s.releaseSettings.buildType, SettingsData::ReleaseSettings::BuildType::development);
    EXPECT_FALSE(s.releaseSettings.privacyPolicyTitle.empty());
    EXPECT_FALSE(s.releaseSettings.privacyPolicyDescription.empty());
    // rfind with position 0 can match only at the start: it returns 0 when the URL begins with the
    // prefix and npos otherwise.
    EXPECT_EQ(s.releaseSettings.privacyPolicyURL.rfind("https://", 0), 0u)
        << s.releaseSettings.privacyPolicyURL;
    EXPECT_TRUE(s.loadSettings.loadSaveData);
    EXPECT_EQ(s.uiSettings.textStyles, "TextSettingsData");
    EXPECT_EQ(s.uiSettings.levelText, "LEVEL");
    EXPECT_EQ(s.uiSettings.levelCompletedText, "COMPLETED!");
    EXPECT_EQ(s.uiSettings.levelFailedText, "FAILED!");
    EXPECT_FLOAT_EQ(s.otherSettings.fadeTime, 0.375f);
    EXPECT_FLOAT_EQ(s.otherSettings.imageFadeInTime, 0.25f);
    EXPECT_EQ(s.loadSettings.loadingColor, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST(SettingsData, EveryFieldIsRead) {
    // Each value differs from the default that ExpectDefaults lists, so a field the parser skips
    // shows up as a failure below.
    const Json j = Parse(R"({
      // comments are allowed
      "releaseSettings": {"buildType": "release", "privacyPolicyTitle": "T", "privacyPolicyURL": "https://x.example/p",
                          "privacyPolicyDescription": "D"},
      "loadSettings": {"loadSaveData": false, "loadingType": "async", "loadingStyle": "loadingScreen",
                       "loadingColor": {"r": 0.25, "g": 0.5, "b": 0.75, "a": 0.5}},
      "otherSettings": {"haptics": false, "fadeTime": 1, "timeDistance": -2.5, "imageFadeInTime": 0},
      "uiSettings": {"textStyles": "Styles/Other", "levelText": "STAGE", "includeCurrentLevel": true,
                     "levelCompletedText": "WIN", "levelFailedText": "LOSE"}
    })");
    SettingsData s;
    std::vector<std::string> errors;
    // errors.front() is evaluated only when the assertion fails, so the empty vector is not
    // touched on success.
    ASSERT_TRUE(game::SettingsDataFromJson(j, "SettingsData.json", s, errors)) << errors.front();
    EXPECT_EQ(s.releaseSettings.buildType, SettingsData::ReleaseSettings::BuildType::release);
    EXPECT_EQ(s.releaseSettings.privacyPolicyTitle, "T");
    EXPECT_EQ(s.releaseSettings.privacyPolicyURL, "https://x.example/p");
    EXPECT_EQ(s.releaseSettings.privacyPolicyDescription, "D");
    EXPECT_FALSE(s.loadSettings.loadSaveData);
    EXPECT_EQ(s.loadSettings.loadingType, SettingsData::LoadSettings::LoadingType::async);
    EXPECT_EQ(s.loadSettings.loadingStyle, SettingsData::LoadSettings::LoadingStyle::loadingScreen);
    // Exact comparison works because 0.25, 0.5 and 0.75 have exact binary forms.
    EXPECT_EQ(s.loadSettings.loadingColor, glm::vec4(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_FALSE(s.otherSettings.haptics);
    EXPECT_FLOAT_EQ(s.otherSettings.fadeTime, 1.0f);
    // A negative timeDistance is accepted, while fadeTime and imageFadeInTime must be at least 0;
    // the next line covers that lower bound itself.
    EXPECT_FLOAT_EQ(s.otherSettings.timeDistance, -2.5f);
    EXPECT_FLOAT_EQ(s.otherSettings.imageFadeInTime, 0.0f);
    EXPECT_EQ(s.uiSettings.textStyles, "Styles/Other");
    EXPECT_EQ(s.uiSettings.levelText, "STAGE");
    EXPECT_TRUE(s.uiSettings.includeCurrentLevel);
    EXPECT_EQ(s.uiSettings.levelCompletedText, "WIN");
    EXPECT_EQ(s.uiSettings.levelFailedText, "LOSE");
}

TEST(SettingsData, EnumerationsByIntegerValue) {
    SettingsData s;
    std::vector<std::string> errors;
    ASSERT_TRUE(game::SettingsDataFromJson(
        Parse(
            R"({"releaseSettings": {"buildType": 0}, "loadSettings": {"loadingType": 1, "loadingStyle": 1}})"),
        "SettingsData.json", s, errors));
    // 0 selects release although the default is development, so the numbers are part of the file
    // format: reordering the enumerators would change what existing assets mean.
    EXPECT_EQ(s.releaseSettings.buildType, SettingsData::ReleaseSettings::BuildType::release);
    EXPECT_EQ(s.loadSettings.loadingType, SettingsData::LoadSettings::LoadingType::async);
    EXPECT_EQ(s.loadSettings.loadingStyle, SettingsData::LoadSettings::LoadingStyle::loadingScreen);
    // Compares the characters; EXPECT_EQ on two C strings would compare pointers.
    EXPECT_STREQ(game::ToString(s.loadSettings.loadingType), "async");
}

TEST(SettingsData, BadFieldsAreReportedAndKeepTheirDefaults) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"loadSettings": {"loadingType": "fast"}})",
         "SettingsData.json: /loadSettings/loadingType: expected one of directly, async"},
        {R"({"loadSettings": {"loadingType": 2}})",
         "SettingsData.json: /loadSettings/loadingType: expected one of directly, async"},
        {R"({"loadSettings": {"loadingStyle": true}})",
         "SettingsData.json: /loadSettings/loadingStyle: expected one of black, loadingScreen"},
        {R"({"releaseSettings": {"buildType": "Release"}})",
         "SettingsData.json: /releaseSettings/buildType: expected one of release, development"},
        {R"({"loadSettings": {"loadSaveData": "yes"}})",
         "SettingsData.json: /loadSettings/loadSaveData: expected true or false"},
        {R"({"otherSettings": {"haptics": 1}})",
         "SettingsData.json: /otherSettings/haptics: expected true or false"},
        {R"({"otherSettings": {"fadeTime": "0.5"}})",
         "SettingsData.json: /otherSettings/fadeTime: expected a number"},
        {R"({"otherSettings": {"fadeTime": -1}})",
         "SettingsData.json: /otherSettings/fadeTime: expected a number in 0..5 (seconds), got -1"},
        {R"({"otherSettings": {"fadeTime": 1e30}})",
         "SettingsData.json: /otherSettings/fadeTime: expected a number in 0..5 (seconds), got 1e+30"},
        {R"({"otherSettings": {"imageFadeInTime": -0.5}})",
         "SettingsData.json: /otherSettings/imageFadeInTime: expected a number in 0..5 (seconds)"},
        {R"({"otherSettings": {"timeDistance": null}})",
         "SettingsData.json: /otherSettings/timeDistance: expected a number"},
        {R"({"uiSettings": {"levelText": 5}})",
         "SettingsData.json: /uiSettings/levelText: expected a string"},
        {R"({"uiSettings": {"textStyles": {"path": "x"}}})",
         "SettingsData.json: /uiSettings/textStyles: expected a string"},
        {R"({"releaseSettings": {"privacyPolicyURL": ["https://a"]}})",
         "SettingsData.json: /releaseSettings/privacyPolicyURL: expected a string"},
        {R"({"loadSettings": {"loadingColor": "black"}})",
         "SettingsData.json: /loadSettings/loadingColor: expected a colour"},
        {R"({"loadSettings": {"loadingColor": [1, 0]}})",
         "SettingsData.json: /loadSettings/loadingColor: expected a colour"},
        {R"({"loadSettings": {"loadingColor": [2, 0, 0, 1]}})",
         "SettingsData.json: /loadSettings/loadingColor: expected a colour with r, g, b and a in 0..1"},
        {R"({"loadSettings": 3})", "SettingsData.json: /loadSettings: expected an object"},
        {R"({"otherSettings": {"fadetime": 1}})",
         "SettingsData.json: /otherSettings/fadetime: unknown field"},
        {R"({"uiSetings": {}})", "SettingsData.json: /uiSetings: unknown field"},
        {R"([1, 2])", "SettingsData.json: /: expected an object"},
    };
    for (const Case& c : cases) {
        SettingsData s;
        std::vector<std::string> errors;
        EXPECT_FALSE(game::SettingsDataFromJson(Parse(c.json), "SettingsData.json", s, errors)) << c.json;
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << c.json << " gave: " << errors[0];
        ExpectDefaults(s);
    }
}

TEST(SettingsData, OneBadFieldDoesNotStopTheOthers) {
    SettingsData s;
    // Starts non-empty to show that messages are appended and that the caller's earlier ones are
    // kept.
    std::vector<std::string> errors = {"an earlier message"};
    EXPECT_FALSE(game::SettingsDataFromJson(
        Parse(
            R"({"otherSettings": {"fadeTime": "slow", "imageFadeInTime": 2}, "uiSettings": {"levelText": "LVL"}})"),
        "Other.json", s, errors));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "an earlier message");
    // The prefix comes from the name passed in, here Other.json, not from a fixed file name.
    EXPECT_EQ(errors[1].rfind("Other.json: /otherSettings/fadeTime:", 0), 0u) << errors[1];
    EXPECT_FLOAT_EQ(s.otherSettings.fadeTime, 0.375f);
    // The good fields are a sibling in the same object as the bad one and a member of another
    // object, so the parser must carry on at both levels: imageFadeInTime goes from 0.25 to 2
    // while fadeTime keeps 0.375.
    EXPECT_FLOAT_EQ(s.otherSettings.imageFadeInTime, 2.0f);
    EXPECT_EQ(s.uiSettings.levelText, "LVL");
}

}  // namespace
