/*
 * Checks how SettingsScript turns the screen size into process-wide multipliers, refills its value
 * list and clears its static instance. Those results sit in statics that outlive a scene, so the
 * fixture calls ResetProcess before and after every test. Tests that depend on the screen set it
 * before calling Add, because the multipliers are read as soon as Add returns.
 */
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "analytics_test_util.h"
#include "game/analytics/SDKScript.h"
#include "game/analytics/SettingsScript.h"

namespace {

using game::SettingsScript;

class SettingsScriptTest : public ::testing::Test {
protected:
    SettingsScriptTest() : eng(platform, {MAGBOTS_ASSET_DIR}) {
        SettingsScript::ResetProcess();
        // Add works on the active scene, so an empty scene 0 is registered and loaded before a
        // test body starts.
        eng.scenes().Register(0, "Boot", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
    }
    ~SettingsScriptTest() override { SettingsScript::ResetProcess(); }

    SettingsScript& Add() {
        return eng.activeScene().CreateGameObject("Settings").AddComponent<SettingsScript>();
    }

    // Must stay above eng: members are built in declaration order, and the engine's constructor
    // takes the platform.
    engine::HeadlessPlatform platform;
    engine::Engine eng;
};

TEST_F(SettingsScriptTest, MultipliersAreReferenceSizeOverScreenSize) {
    struct Case {
        int width, height;
        float mulX, mulY;
        int warnings;
    };
    // The expected values are 720 / width and 1280 / height: 1440x3120 gives 0.5 and about 0.41. A
    // side of zero or less leaves its multiplier at 1 and logs one warning, so -5 by -5 logs two.
    const Case cases[] = {
        {720, 1280, 1.0f, 1.0f, 0}, {1080, 1920, 720.0f / 1080.0f, 1280.0f / 1920.0f, 0},
        {360, 640, 2.0f, 2.0f, 0},  {1440, 3120, 0.5f, 1280.0f / 3120.0f, 0},
        {0, 1280, 1.0f, 1.0f, 1},  // no width yet: kept at 1
        {720, 0, 1.0f, 1.0f, 1},    {-5, -5, 1.0f, 1.0f, 2},
    };
    for (const Case& c : cases) {
        // Without this reset the multipliers fixed in the first round would hold for every later
        // row.
        SettingsScript::ResetProcess();
        platform.SetScreen({c.width, c.height}, {});
        engine::Log::Capture cap;
        SettingsScript& s = Add();
        EXPECT_EQ(SettingsScript::instance, &s);
        EXPECT_FLOAT_EQ(SettingsScript::mulX, c.mulX) << c.width << "x" << c.height;
        EXPECT_FLOAT_EQ(SettingsScript::mulY, c.mulY) << c.width << "x" << c.height;
        EXPECT_EQ(cap.Count(engine::LogLevel::Warning), static_cast<std::size_t>(c.warnings));
    }
}

TEST_F(SettingsScriptTest, MultipliersAreFixedOncePerProcess) {
    platform.SetScreen({1080, 1920}, {});
    Add();
    // This screen would give a multiplier of 2, but mulX stays at 720 / 1080; just the instance
    // pointer moves to the newer component.
    platform.SetScreen({360, 640}, {});
    SettingsScript& second = Add();
    EXPECT_EQ(SettingsScript::instance, &second);
    EXPECT_FLOAT_EQ(SettingsScript::mulX, 720.0f / 1080.0f);
    EXPECT_FLOAT_EQ(SettingsScript::sens, 0.01f);
}

TEST_F(SettingsScriptTest, AddValuesRefillsTheDictionary) {
    SettingsScript& s = Add();
    s.AddValues();
    s.exampleInt = 5;
    // The second call has to replace the first one's entries: appending would leave six, and the
    // old exampleInt would still come first.
    s.AddValues();
    const auto& v = s.values();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].first, "exampleInt");
    EXPECT_EQ(std::get<std::int32_t>(v[0].second), 5);
    EXPECT_EQ(v[1].first, "exampleFloat");
    EXPECT_FLOAT_EQ(std::get<float>(v[1].second), 2.3f);
    EXPECT_EQ(v[2].first, "exampleString");
    EXPECT_EQ(std::get<std::string>(v[2].second), "testString");
}

TEST_F(SettingsScriptTest, DestroyedInstanceIsForgotten) {
    SettingsScript& s = Add();
    engine::GameObject* sdk = &eng.activeScene().CreateGameObject("SDK");
    sdk->AddComponent<game::SDKScript>();
    eng.Destroy(s.gameObject());
    eng.Tick();
    EXPECT_EQ(SettingsScript::instance, nullptr);
    EXPECT_NE(sdk->GetComponent<game::SDKScript>(), nullptr);
}

}  // namespace
