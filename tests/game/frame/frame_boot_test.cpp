// Boot, the load gate, the loaders, the fade and the loading bar, with the shipped scenes.
#include <gtest/gtest.h>

#include <fstream>

#include "frame_fixture.h"
#include "game/analytics/RecordingClients.h"
#include "game/content/Content.h"
#include "game/frame/FadeScript.h"
#include "game/frame/Initialize.h"
#include "game/frame/LoadScript.h"
#include "game/frame/SaveFile.h"
#include "game/ui/PanelManager.h"

namespace {

using frametest::FrameTest;
using game::LoadScript;
using game::SA;
using LoadingType = game::SettingsData::LoadSettings::LoadingType;
using LoadingStyle = game::SettingsData::LoadSettings::LoadingStyle;

// Boots the shipped scenes, or small hand-built ones, and steps frames to see when the game scene
// may appear. Pending work raises LoadScript's counter and finished work lowers it; at zero or
// below the gate's actions run, and in a full boot a fade to black then leads to scene 1. The
// activations recorded by the fixture give the times that GameSceneAt reads. SA's settings and
// save record and the gate counter are static state shared by the steps of a test, so a test that
// needs other assets calls MakeEngine before it boots or loads settings.
class BootTest : public FrameTest {
protected:
    // Boots the shipped scenes; `tweak` may change the settings right after they are loaded.
    void Boot() {
        // Content is registered before the scene is requested. Run(0.0) then lets the request take
        // effect, so the boot scene is already in activations_ on return.
        game::content::Register(*eng_);
        eng_->scenes().LoadScene(0);
        eng_->Run(0.0);
    }
    // A copy of the shipped assets with a changed settings file, for the other loading modes.
    std::string AssetsWith(const std::string& settingsJson) {
        const std::string root = dir_ + "/assets";
        std::filesystem::create_directories(root + "/Resources");
        std::filesystem::copy(std::string(MAGBOTS_ASSET_DIR), root,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
        // Written after the copy and truncated, so the given JSON is the whole settings file. Keys
        // it omits do not come from the shipped settings.
        std::ofstream(root + "/Resources/SettingsData.json", std::ios::trunc) << settingsJson;
        return root;
    }
    double GameSceneAt() const {
        // Takes the first activation of scene 1. The -1 for "not yet" lets callers test the sign
        // alone.
        for (const auto& a : activations_)
            if (a.buildIndex == 1) return a.at;
        return -1.0;
    }
};

TEST_F(BootTest, ShippedSettingsBringUpTheGameSceneAfterGateAndFade) {
    Boot();
    ASSERT_EQ(activations_.size(), 1u);
    EXPECT_EQ(activations_[0].buildIndex, 0);
    EXPECT_EQ(LoadScript::_loadOperation, 1) << "\"Init\" holds the gate";
    RunFor(1.0);
    // 0.25 s for "Init", then a 0.375 s fade to black: 0.625 s, give or take two frames.
    EXPECT_NEAR(GameSceneAt(), 0.625, 2.0 / 60.0 + 1e-6);
    EXPECT_EQ(LoadScript::_loadOperation, 0);
    EXPECT_EQ(eng_->scenes().activeScene()->buildIndex(), 1);
    // The game scene's first frame counts the attempt at the level and saves it.
    ASSERT_TRUE(saveExists());
    // Reads the record back from disk, so a count raised only in memory would not pass.
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.attemp, 1);
    ASSERT_NE(game::PanelManager::manager, nullptr);
}

TEST_F(BootTest, BootObjectKeepsOneSetOfServicesAcrossSceneLoads) {
    Boot();
    RunFor(1.0);
    ASSERT_NE(SA::Init, nullptr);
    engine::GameObject& boot = SA::Init->gameObject();
    // Living in the persistent scene is what lets the services outlast the scene loads below.
    EXPECT_EQ(boot.scene(), &eng_->scenes().persistentScene());
    const int money = SA::SaveData->money;
    SA::SaveData->money = 4321;  // a reboot would reload the record and lose this
    // Taken before the reload, so a second set of services added to the same object would show up
    // as a higher count.
    const std::size_t components = boot.components().size();
    SA::LoadScene(0);  // back to the boot scene: its Initialize must remove itself
    Frames(2);
    EXPECT_EQ(boot.components().size(), components);
    EXPECT_EQ(SA::SaveData->money, 4321);
    std::vector<game::Initialize*> inits;
    eng_->scenes().activeScene()->FindObjectsOfType(inits, true);
    EXPECT_TRUE(inits.empty()) << "the newcomer destroyed its own object";
    (void)money;
}

TEST_F(BootTest, StartingInTheGameSceneGoesThroughTheBootSceneFirst) {
    game::content::Register(*eng_);
    eng_->scenes().LoadScene(1);
    eng_->Run(0.0);
    RunFor(1.0);
    // The requested scene 1 comes up first, is left for the boot scene, and returns once the gate
    // has opened. Only the order of these three matters, so later activations are allowed.
    ASSERT_GE(activations_.size(), 3u);
    EXPECT_EQ(activations_[0].buildIndex, 1);
    EXPECT_EQ(activations_[1].buildIndex, 0);
    EXPECT_EQ(activations_[2].buildIndex, 1);
}

TEST_F(BootTest, MissingSettingsAssetFallsBackToDefaults) {
    const std::string empty = dir_ + "/empty-assets";
    std::filesystem::create_directories(empty + "/Resources");
    // Replaces the engine with one whose asset root has no settings file, so this has to precede
    // the load.
    MakeEngine(empty);
    engine::Log::Capture cap;
    SA::Hide::Load();
    ASSERT_NE(SA::Settings, nullptr);
    EXPECT_EQ(SA::Settings->loadSettings.loadingType, LoadingType::directly);
    EXPECT_FLOAT_EQ(SA::Settings->otherSettings.fadeTime, 0.375f);
    EXPECT_EQ(SA::Settings->uiSettings.levelText, "LEVEL");
    // Only the main settings have a fallback. Code that uses the text settings must cope with
    // null.
    EXPECT_EQ(SA::TextSettingsData, nullptr);
    ASSERT_NE(SA::SaveData, nullptr);
    EXPECT_EQ(SA::SaveData->money, 200);
    EXPECT_TRUE(cap.Contains("SettingsData", engine::LogLevel::Warning));
}

TEST_F(BootTest, ADamagedSaveIsMovedAsideAndPlayStartsFromANewRecord) {
    std::filesystem::create_directories(dataDir());
    std::ofstream(savePath(), std::ios::binary) << "not a save file";
    engine::Log::Capture cap;
    SA::Hide::Load();
    ASSERT_NE(SA::SaveData, nullptr);
    EXPECT_EQ(SA::SaveData->money, 200);
    bool quarantined = false;
    for (const auto& e : std::filesystem::directory_iterator(dataDir()))
        quarantined = quarantined || e.path().filename().string().rfind("save.data.damaged-", 0) == 0;
    EXPECT_TRUE(quarantined);
    EXPECT_FALSE(std::filesystem::exists(savePath()));
    EXPECT_TRUE(cap.Count(engine::LogLevel::Error) >= 1);
    EXPECT_EQ(SA::saveState.recovery, game::SaveRecovery::StartedAnew);
}

TEST_F(BootTest, KeepingNoProgressIgnoresAnExistingFile) {
    game::SaveData stored;
    stored.money = 5000;
    std::string error;
    std::filesystem::create_directories(dataDir());
    ASSERT_TRUE(game::WriteSaveFile(savePath(), stored, error));
    // An unchanged time shows that Save did not write. The money check below backs it up, because
    // a file clock can be too coarse to tell two quick writes apart.
    const auto before = std::filesystem::last_write_time(savePath());
    MakeEngine(AssetsWith(R"({"loadSettings": {"loadSaveData": false}})"));
    SA::Hide::Load();
    EXPECT_EQ(SA::SaveData->money, 200);
    SA::Save();
    EXPECT_EQ(std::filesystem::last_write_time(savePath()), before);
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.money, 5000);
}

TEST_F(BootTest, LoadingScreenStyleHoldsTheGateUntilTheBarIsFull) {
    MakeEngine(AssetsWith(R"({"loadSettings": {"loadingStyle": "loadingScreen"}})"));
    Boot();
    RunFor(1.2);
    // The bar starts at 0.1 s and is full when half of t cubed reaches 1, at t = 1.26 s. The gate
    // therefore opens near 1.36 s and the fade ends near 1.735 s, between the two checks at 1.2 s
    // and 2.2 s.
    EXPECT_LT(GameSceneAt(), 0.0) << "the bar needs about 1.26 s after it starts";
    RunFor(1.0);
    // Bar starts 0.1 s after the first frame, fills in 2^(1/3) s, then the 0.375 s fade.
    EXPECT_NEAR(GameSceneAt(), 0.1 + std::cbrt(2.0) + 0.375, 3.0 / 60.0);
}

TEST_F(BootTest, BackgroundLoadActivatesWhenTheGateOpens) {
    MakeEngine(AssetsWith(R"({"loadSettings": {"loadingType": "async", "loadingStyle": "loadingScreen"}})"));
    engine::Log::Capture cap(true);
    Boot();
    RunFor(4.0);
    EXPECT_TRUE(cap.Contains("SA: Loading async", engine::LogLevel::Info));
    EXPECT_TRUE(cap.Contains("LoadBarFinished()", engine::LogLevel::Info));
    EXPECT_GT(GameSceneAt(), 0.0);
    EXPECT_EQ(eng_->scenes().activeScene()->buildIndex(), 1);
}

TEST_F(BootTest, BackgroundLoadStillHappensWhenTheGateOpensDuringTheFadeIn) {
    // Black style: only "Init" (0.25 s) holds the gate, less than the 0.375 s opening fade.
    MakeEngine(AssetsWith(R"({"loadSettings": {"loadingType": "async", "loadingStyle": "black"}})"));
    Boot();
    RunFor(2.0);
    EXPECT_GT(GameSceneAt(), 0.0);
    EXPECT_EQ(eng_->scenes().activeScene()->buildIndex(), 1);
}

TEST_F(BootTest, GateRunsItsActionsEachTimeTheCounterReachesZeroOrBelow) {
    LoadNow(0, [](engine::Scene& s) { s.CreateGameObject("Gate").AddComponent<LoadScript>(); });
    int runs = 0;
    LoadScript::loadScript->loadEnd.Subscribe([&] { ++runs; });
    ASSERT_EQ(LoadScript::_loadOperation, 1);
    // No frames run from here on, so only these calls move the counter: 1, 2, 1, 0, -1, 0. The
    // actions run on each of the last three.
    LoadScript::AddLoadOperation(true, "Fill Bar");
    EXPECT_EQ(runs, 0);
    LoadScript::AddLoadOperation(false, "Fill Bar");
    EXPECT_EQ(runs, 0);
    LoadScript::AddLoadOperation(false, "Init");
    EXPECT_EQ(runs, 1);
    LoadScript::AddLoadOperation(false, "extra");
    EXPECT_EQ(LoadScript::_loadOperation, -1);
    EXPECT_EQ(runs, 2) << "a negative count runs the actions again";
    // Adding an operation also runs the actions here, because the test is on the resulting value
    // (-1 + 1 = 0) and not on the direction of the change.
    LoadScript::AddLoadOperation(true, "extra");
    EXPECT_EQ(runs, 3);
}

TEST_F(BootTest, FadeReplacesARunningFadeAndDropsItsAction) {
    SA::Settings = std::make_unique<game::SettingsData>();
    LoadNow(0, [](engine::Scene& s) {
        auto& fade = s.CreateGameObject("Fade");
        fade.AddComponent<engine::Image>();
        fade.AddComponent<game::FadeScript>();
    });
    game::FadeScript& fade = *game::FadeScript::fadeScript;
    EXPECT_TRUE(fade.animate) << "every scene opens with a fade from black";
    EXPECT_FLOAT_EQ(fade.image->color().w, 1.0f);
    Frames(6);
    int first = 0, second = 0;
    game::FadeScript::StartFade(true, [&] { ++first; });
    Frames(3);
    game::FadeScript::StartFade(true, [&] { ++second; });
    EXPECT_FLOAT_EQ(fade.image->color().w, 0.0f) << "restarts from its own start colour";
    EXPECT_TRUE(fade.image->raycastTarget) << "blocks input while fading";
    RunFor(0.5);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_FLOAT_EQ(fade.image->color().w, 1.0f);
    EXPECT_FALSE(fade.image->raycastTarget);
}

TEST_F(BootTest, LoadingBarFillsAsHalfTCubedAndHoldsTheGate) {
    SA::Settings = std::make_unique<game::SettingsData>();
    SA::Settings->loadSettings.loadingStyle = LoadingStyle::loadingScreen;
    engine::Image* fill = nullptr;
    LoadNow(0, [&](engine::Scene& s) {
        s.CreateGameObject("Gate").AddComponent<LoadScript>();
        auto& barImage = s.CreateGameObject("Fill");
        fill = &barImage.AddComponent<engine::Image>();
        s.CreateGameObject("Bar").AddComponent<game::LoadFillBar>().fillImage = fill;
    });
    LoadScript::loadProgress = 1.0f;
    Frames(1);
    EXPECT_EQ(LoadScript::_loadOperation, 2) << "\"Init\" and \"Fill Bar\"";
    EXPECT_FLOAT_EQ(fill->fillAmount(), 0.0f);
    RunFor(0.1 + 1.0);  // 0.1 s timer, then one second of filling
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 0.03f);
    RunFor(0.4);
    EXPECT_FLOAT_EQ(fill->fillAmount(), 1.0f);
    EXPECT_EQ(LoadScript::_loadOperation, 1);
}

TEST_F(BootTest, LoadingBarWithoutAnImageTakesNoPartInTheGate) {
    engine::Log::Capture cap;
    LoadNow(0, [](engine::Scene& s) {
        s.CreateGameObject("Gate").AddComponent<LoadScript>();
        s.CreateGameObject("Bar").AddComponent<game::LoadFillBar>();
    });
    Frames(2);
    EXPECT_TRUE(cap.Contains("SA: Set fillImage in Load Scene.", engine::LogLevel::Error));
    // A bar that can never fill must not join the count, or the gate would stay shut for good.
    EXPECT_EQ(LoadScript::_loadOperation, 1);
}

TEST_F(BootTest, ReleaseBuildHidesMarkedObjects) {
    for (auto type : {game::SettingsData::ReleaseSettings::BuildType::release,
                      game::SettingsData::ReleaseSettings::BuildType::development}) {
        // Fresh settings go in before each scene load, because the object's state is checked
        // straight after the load with no further frames.
        SA::Settings = std::make_unique<game::SettingsData>();
        SA::Settings->releaseSettings.buildType = type;
        engine::GameObject* marked = nullptr;
        LoadNow(0, [&](engine::Scene& s) {
            marked = &s.CreateGameObject("Dev");
            marked->AddComponent<game::DisableOnRelease>();
        });
        EXPECT_EQ(marked->activeSelf(), type != game::SettingsData::ReleaseSettings::BuildType::release);
    }
}

TEST_F(BootTest, PrivacyPromptComesBackUntilAccepted) {
    SA::Hide::Load();
    // The gate has to exist before the policy check, which adds an operation to it.
    LoadNow(0, [](engine::Scene& s) { s.CreateGameObject("Gate").AddComponent<LoadScript>(); });
    // Answers are used in queue order. Dismiss brings the prompt back, Neutral opens the policy
    // page and brings it back too, and Positive ends it: three dialogs and one opened address.
    platform_->QueueDialogAnswer(engine::HeadlessPlatform::DialogAnswer::Dismiss);
    platform_->QueueDialogAnswer(engine::HeadlessPlatform::DialogAnswer::Neutral);
    platform_->QueueDialogAnswer(engine::HeadlessPlatform::DialogAnswer::Positive);
    SA::Hide::CheckPrivacyPolicy();
    EXPECT_EQ(LoadScript::_loadOperation, 2) << "the prompt holds the gate";
    Frames(4);
    ASSERT_EQ(platform_->dialogsShown.size(), 3u);
    EXPECT_EQ(platform_->dialogsShown[0].title, SA::Settings->releaseSettings.privacyPolicyTitle);
    EXPECT_EQ(platform_->dialogsShown[0].positiveButton, "OK");
    EXPECT_EQ(platform_->dialogsShown[0].neutralButton, "Privacy Policy");
    ASSERT_EQ(platform_->urlsOpened.size(), 1u);
    EXPECT_EQ(platform_->urlsOpened[0], SA::Settings->releaseSettings.privacyPolicyURL);
    EXPECT_TRUE(SA::SaveData->privacyPolicyAccepted);
    // The prompt holds one operation across all its repeats and gives it back on acceptance,
    // leaving just "Init".
    EXPECT_EQ(LoadScript::_loadOperation, 1);
    EXPECT_TRUE(game::InspectSaveFile(savePath()).data.privacyPolicyAccepted) << "acceptance is saved";
    SA::Hide::CheckPrivacyPolicy();
    EXPECT_EQ(platform_->dialogsShown.size(), 3u) << "never prompted again";
}

TEST_F(BootTest, PrivacyAddressThatIsNotAWebAddressIsNeverOpened) {
    SA::Hide::Load();
    // Changed after the load, which would otherwise replace the settings object and this value
    // with it.
    SA::Settings->releaseSettings.privacyPolicyURL = "file:///etc/passwd";
    LoadNow(0, [](engine::Scene& s) { s.CreateGameObject("Gate").AddComponent<LoadScript>(); });
    platform_->QueueDialogAnswer(engine::HeadlessPlatform::DialogAnswer::Neutral);
    // The refused address still counts as an answer, so the prompt returns and needs this one to
    // finish.
    platform_->QueueDialogAnswer(engine::HeadlessPlatform::DialogAnswer::Positive);
    engine::Log::Capture cap;
    SA::Hide::CheckPrivacyPolicy();
    Frames(3);
    EXPECT_TRUE(platform_->urlsOpened.empty());
    EXPECT_TRUE(platform_->urlsRefused.empty()) << "refused before reaching the platform";
    EXPECT_TRUE(cap.Contains("not an http or https URL", engine::LogLevel::Warning));
}

}  // namespace
