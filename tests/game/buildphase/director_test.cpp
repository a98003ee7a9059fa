// The level director: part target, stage bookkeeping, deliveries, the end of the build phase and the
// hand-over to the arena, rewards, texts and the camera intro.
#include <gtest/gtest.h>

#include "director_fixture.h"
#include "engine/core/Log.h"
#include "game/arena/Weapon.h"
#include "game/frame/SaveFile.h"

namespace {

using directortest::DirectorScene;
using game::GameManager;
using game::SA;

TEST(DirectorRules, StageThresholdLeavesAQuarterOut) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3},  {4, 3},  {5, 4},
                                         {8, 6}, {10, 8}, {12, 9}, {20, 15}, {301, 226}};
    for (auto [parts, needed] : cases) EXPECT_EQ(GameManager::StageThreshold(parts), needed) << parts << " parts";
}

TEST(DirectorRules, NeededPartsFollowTheStageFormulaOnlyForSmallLevels) {
    struct Case {
        int target;
        std::array<int, 11> stages;
        int expected;
    };
    const Case cases[] = {
        {10, {3, 3, 2, 2, 4, 3, 0, 0, 0, 0, 0}, 10},    // 17 parts: the designer target stands
        {20, {4, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0}, 10},    // 11 parts: 4 + 7 − 1
        {11, {4, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0}, 11},    // target equal to the part count stays
        {10000, {10, 10, 10, 0, 7, 7, 7, 5, 5, 5, 5}, 30 + 21 - 3 + 10},
        {10000, {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}, 0},  // half of one late part rounds down
        {10000, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GameManager::NeededPartsFor(c.target, c.stages), c.expected);
}

class Director : public DirectorScene {};

TEST_F(Director, FirstFrameCountsTheAttemptAndShowsIt) {
    Build();
    Frames(1);
    EXPECT_EQ(SA::SaveData->attemp, 1);
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.attemp, 1) << "saved at once";
    EXPECT_EQ(attempt_->text(), "ATTEMP: 1");
    EXPECT_FLOAT_EQ(bar_->fillAmount(), 0.0f);
}

TEST_F(Director, IntroShowsTheHintOnTheFirstAttemptAndTheControlsAtItsEnd) {
    Build();
    Frames(1);
    EXPECT_FALSE(tapGroup_->activeSelf());
    EXPECT_FALSE(tapText_->gameObject().activeSelf());
    EXPECT_TRUE(holoText_->activeSelf()) << "first attempt at the level";
    RunFor(3.9);
    EXPECT_FALSE(tapGroup_->activeSelf()) << "still in the intro";
    RunFor(0.2);
    EXPECT_TRUE(tapGroup_->activeSelf());
    EXPECT_TRUE(tapText_->gameObject().activeSelf());
    EXPECT_FALSE(holoText_->activeSelf());
    EXPECT_TRUE(timerUi_->gameObject().activeSelf());
}

TEST_F(Director, LaterAttemptsSkipTheHologramHint) {
    SA::SaveData->attemp = 3;
    Build();
    Frames(1);
    EXPECT_FALSE(holoText_->activeSelf());
    EXPECT_EQ(attempt_->text(), "ATTEMP: 4");
}

TEST_F(Director, StartGameSettlesTheTargetEachTimeButStartsTheCountdownOnce) {
    Build();
    Frames(1);
    SetStageCounts({4, 0, 0, 0, 7});
    gm_->TotalNeededParts = 20;
    int raised = 0;
    auto token = GameManager::robotSize.Subscribe([&] { ++raised; });
    gm_->StartGame();
    EXPECT_EQ(gm_->TotalNeededParts, 10);
    EXPECT_TRUE(gm_->gameStart);
    gm_->AddStageCollectable(0);  // a part counted late changes the next settlement
    gm_->TotalNeededParts = 20;
    gm_->StartGame();
    EXPECT_EQ(gm_->TotalNeededParts, 11);
    EXPECT_EQ(raised, 2);
    GameManager::robotSize.Unsubscribe(token);
}

TEST_F(Director, EmptyFirstStageIsSettledWhenPlayStarts) {
    Build();
    Frames(1);
    SetStageCounts({0, 4});
    SA::StartGame(false);  // raises SA.onStart → GameStart
    EXPECT_TRUE(gm_->StageDone(0));
    EXPECT_FALSE(gm_->StageDone(1));
    EXPECT_EQ(MagnetStage(), 1);
}

TEST_F(Director, AStageIsDoneAtItsThresholdAndLaterPickupsAreNotCounted) {
    Build();
    Frames(1);
    SetStageCounts({4, 4, 4});
    gm_->Stage1Collected();
    gm_->Stage1Collected();
    EXPECT_FALSE(gm_->StageDone(0));
    EXPECT_EQ(MagnetStage(), 0);
    gm_->Stage1Collected();
    EXPECT_TRUE(gm_->StageDone(0));
    EXPECT_EQ(MagnetStage(), 1);
    gm_->Stage1Collected();
    EXPECT_EQ(gm_->stage1Collected, 3) << "a done stage counts no more";
    EXPECT_EQ(MagnetStage(), 1) << "and upgrades nothing";
    gm_->StageCollected(-1);
    gm_->StageCollected(11);  // out of range: ignored
    EXPECT_EQ(MagnetStage(), 1);
}

TEST_F(Director, SecondCompletionAmongTheFirstThreeStagesTakesTheTwoHeadFormEarly) {
    Build();
    Frames(1);
    SetStageCounts({1, 1, 1, 1});
    gm_->Stage1Collected();
    EXPECT_FALSE(magnet_->inStage2Form());
    gm_->Stage2Collected();
    EXPECT_TRUE(magnet_->inStage2Form()) << "UpgradePartStage(1) at stage 2";
    EXPECT_EQ(MagnetStage(), 2);
    gm_->Stage3Collected();
    EXPECT_EQ(MagnetStage(), 3);
    EXPECT_FALSE(magnet_->inStage3Form());
}

TEST_F(Director, LevelWithoutLateStagesNeverSettlesThemAndItsLastStageUpgradesNothing) {
    Build();
    Frames(1);
    SetStageCounts({1, 1, 1, 1, 1, 1, 1});
    GameManager& gm = *gm_;
    const std::function<void()> pickups[] = {
        [&gm] { gm.Stage1Collected(); }, [&gm] { gm.Stage2Collected(); }, [&gm] { gm.Stage3Collected(); },
        [&gm] { gm.Stage4Collected(); }, [&gm] { gm.Stage5Collected(); }, [&gm] { gm.Stage6Collected(); }};
    const int expected[] = {1, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        pickups[i]();
        EXPECT_EQ(MagnetStage(), expected[i]) << "after stage " << i + 1;
    }
    EXPECT_FALSE(magnet_->inStage3Form()) << "stage 6 right after 5 without late stages: plain upgrade";
    gm_->Stage7Collected();
    EXPECT_TRUE(gm_->StageDone(6));
    EXPECT_EQ(MagnetStage(), 6) << "the level's last stage does not upgrade the magnet";
    for (int k = 7; k < 11; ++k) EXPECT_FALSE(gm_->StageDone(k));
}

TEST_F(Director, SecondCompletionAmongStagesFiveAndSixTakesTheCraneWhenLateStagesExist) {
    Build();
    Frames(1);
    SetStageCounts({1, 1, 1, 1, 1, 1, 1, 1});
    gm_->Stage1Collected();
    gm_->Stage2Collected();
    gm_->Stage3Collected();
    gm_->Stage4Collected();
    gm_->Stage5Collected();
    EXPECT_FALSE(magnet_->inStage3Form());
    gm_->Stage6Collected();
    EXPECT_TRUE(magnet_->inStage3Form()) << "UpgradePartStage(2)";
    EXPECT_EQ(MagnetStage(), 6);
}

TEST_F(Director, EmptyStagesAreSettledOneAtATime) {
    Build();
    Frames(1);
    SetStageCounts({2, 0, 3, 0, 0, 2});  // one gap, then two consecutive empty stages
    gm_->Stage1Collected();
    gm_->Stage1Collected();
    EXPECT_TRUE(gm_->StageDone(1)) << "the single empty stage follows its predecessor";
    EXPECT_EQ(MagnetStage(), 2);
    for (int i = 0; i < 3; ++i) gm_->Stage3Collected();
    EXPECT_TRUE(gm_->StageDone(3));
    EXPECT_FALSE(gm_->StageDone(4)) << "one empty stage per call";
    EXPECT_EQ(MagnetStage(), 4) << "stays below stage 6 for the rest of the attempt";
}

TEST_F(Director, CompletingDeliveryEndsTheBuildPhaseAndHandsOverOnce) {
    Build();
    Frames(1);
    SA::StartGame(false);
    gm_->TotalNeededParts = 3;
    gm_->SetPart(1);
    gm_->SetPart(1);
    EXPECT_FLOAT_EQ(bar_->fillAmount(), 2.0f / 3.0f);
    EXPECT_TRUE(game::PlayerScript::Instance->canPlayerMove);
    RunFor(0.2);  // the haptic gate opens
    const std::size_t pulses = platform_->vibrations.size();
    gm_->SetPart(1);
    EXPECT_TRUE(gm_->robotComplete);
    EXPECT_FALSE(game::PlayerScript::Instance->canPlayerMove) << "time left, yet the phase ends";
    EXPECT_FALSE(timerUi_->gameObject().activeSelf());
    EXPECT_EQ(gm_->handOvers(), 1);
    EXPECT_EQ(platform_->vibrations.size(), pulses + 1);
    Frames(1);
    EXPECT_EQ(FloatingTextsShowing("GOOD JOB") + FloatingTextsShowing("WELL DONE") + FloatingTextsShowing("AWESOME"),
              1);

    // The magnet still unloads: later deliveries light pieces but never start the hand-over again.
    RunFor(0.3);
    gm_->SetPart(1);
    gm_->SetPart(1);
    EXPECT_EQ(gm_->collectedParts, 5);
    EXPECT_EQ(gm_->handOvers(), 1);
    EXPECT_EQ(platform_->vibrations.size(), pulses + 1) << "the praise and its pulse come once";

    RunFor(1.25);  // 1.5 s after the completing delivery: the reveal
    EXPECT_TRUE(stand_->activeSelf());
    EXPECT_TRUE(robot_->activeSelf());
    EXPECT_FALSE(vehicle_->activeSelf());
    EXPECT_FALSE(gm_->isArena);
    RunFor(1.5);  // 1.5 s later the gate opens and the robot steps through it to the arena
    EXPECT_TRUE(gateAnimator_->GetBool("gate"));
    EXPECT_TRUE(gm_->robotWalking());
    EXPECT_FALSE(gm_->isArena) << "the arena begins when the robot is there";
    EXPECT_NEAR(robot_->transform().position().x, 0.0f, 1e-4f) << "straight through the gate";
    EXPECT_GT(robot_->transform().position().z, 45.9f) << "the walk begins just before the gate";
    EXPECT_LT(robot_->transform().position().z, 70.0f);
    RunFor(0.8);  // 24 units from before the gate to the start: walked in at most 0.8 s
    EXPECT_FALSE(gm_->robotWalking());
    EXPECT_TRUE(gm_->isArena);
    EXPECT_EQ(robot_->transform().position(), arenaStart_->transform().position());
    EXPECT_NEAR(glm::dot(robot_->transform().forward(), glm::vec3(0, 0, 1)), 1.0f, 1e-4f) << "facing the way it walked";

    robot_->transform().SetPosition({5.0f, 0.0f, 75.0f});  // fighting in the arena
    gm_->SetPart(1);
    RunFor(4.0);
    EXPECT_EQ(robot_->transform().position(), glm::vec3(5.0f, 0.0f, 75.0f)) << "never put back at the start";
}

TEST_F(Director, TimeUpWithNothingDeliveredLosesAtOnce) {
    Build();
    Frames(1);
    SA::StartGame(false);
    bool ended = false, won = true;
    SA::onEnd.Subscribe([&](bool w) {
        ended = true;
        won = w;
    });
    RunFor(0.2);
    const int money = SA::SaveData->money;
    gm_->TimesUp();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(won);
    EXPECT_FALSE(SA::IsGame());
    EXPECT_EQ(reward_->text(), "0");
    EXPECT_EQ(SA::SaveData->money, money);
    EXPECT_EQ(platform_->vibrations.size(), 1u);
    RunFor(2.0);
    EXPECT_EQ(gm_->handOvers(), 0);
    EXPECT_FALSE(stand_->activeSelf());
}

TEST_F(Director, ALostLevelPaysForTheDeliveredParts) {
    Build();
    Frames(1);
    SA::StartGame(false);
    gm_->collectedParts = 7;
    gm_->FailedScene();
    EXPECT_EQ(reward_->text(), "70");
    EXPECT_EQ(SA::SaveData->money, 270);
    gm_->FailedScene();  // play already over: still pays
    EXPECT_EQ(SA::SaveData->money, 340);
}

TEST_F(Director, WinningTheFirstLevelResetsTheLevelsMoneyAndUpgradesThenPays) {
    SA::SaveData->money = 350;
    SA::SaveData->upg_TimeLvl = 2;
    SA::SaveData->upg_CapLvl = 1;
    SA::SaveData->upg_PowerLvl = 3;
    SA::SaveData->timeRandom = 1;
    Build();
    Frames(1);
    SA::StartGame(false);
    gm_->FinishLevel();
    EXPECT_EQ(SA::SaveData->money, 200);
    EXPECT_EQ(SA::SaveData->upg_TimeLvl, 0);
    EXPECT_EQ(SA::SaveData->upg_CapLvl, 0);
    EXPECT_EQ(SA::SaveData->upg_PowerLvl, 0);
    EXPECT_EQ(SA::SaveData->timeRandom, 0);
    EXPECT_EQ(SA::SaveData->level, 1);
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.money, 200);
}

TEST_F(Director, SecondLevelPaysDouble) {
    SA::SaveData->level = 1;
    Build();
    Frames(1);
    SA::StartGame(false);
    gm_->FinishLevel();
    EXPECT_EQ(SA::SaveData->money, 400);
    EXPECT_EQ(SA::SaveData->level, 2);
}

TEST_F(Director, LoadTextAndFullMessage) {
    Build();
    Frames(1);
    std::vector<bool> raised;
    auto token = GameManager::MagnetFull.Subscribe([&](bool f) { raised.push_back(f); });
    gm_->SetCapacityText(3, 5);
    EXPECT_EQ(capacity_->text(), "3 / 5");
    EXPECT_FALSE(full_->gameObject().activeSelf());
    gm_->SetCapacityText(5, 5);
    EXPECT_EQ(capacity_->text(), "5 / 5");
    EXPECT_TRUE(full_->gameObject().activeSelf());
    EXPECT_EQ(raised, (std::vector<bool>{false, true}));
    GameManager::MagnetFull.Unsubscribe(token);
}

TEST_F(Director, FullTintShowsAtMostTwiceOnTheFirstLevel) {
    Build();
    Frames(1);
    for (int i = 0; i < 4; ++i) gm_->PlayFullText(true);
    EXPECT_EQ(SA::SaveData->canvasChange, 2);
    EXPECT_EQ(game::InspectSaveFile(savePath()).data.canvasChange, 2);
}

TEST_F(Director, FullTintNeverCountsAfterTheFirstLevel) {
    SA::SaveData->level = 1;
    Build();
    Frames(1);
    gm_->PlayFullText(true);
    EXPECT_EQ(SA::SaveData->canvasChange, 0);
}

TEST_F(Director, VKeyCompletesTheRobotInDevelopmentBuilds) {
    Build();
    Frames(1);
    SA::StartGame(false);
    gm_->TotalNeededParts = 12;
    platform_->QueueKey({'v', true});
    Frames(1);
    EXPECT_EQ(gm_->collectedParts, 12);
    EXPECT_TRUE(gm_->robotComplete);
    EXPECT_EQ(gm_->handOvers(), 1);
}

TEST_F(Director, VKeyDoesNothingInReleaseBuilds) {
    SA::Settings->releaseSettings.buildType = game::SettingsData::ReleaseSettings::BuildType::release;
    Build();
    Frames(1);
    SA::StartGame(false);
    platform_->QueueKey({'v', true});
    Frames(1);
    EXPECT_EQ(gm_->collectedParts, 0);
}

TEST_F(Director, HologramChoiceTakesANonNegativeRemainderOfTheLevel) {
    for (const auto& name : {"HoloA", "HoloB", "HoloC"})
        eng_->templates().Register(name, [name](engine::Scene& s) -> engine::GameObject& {
            return s.CreateGameObject(name);
        });
    const std::pair<int, const char*> cases[] = {{0, "HoloA"}, {4, "HoloB"}, {-1, "HoloC"}, {-5, "HoloB"}};
    for (auto [level, expected] : cases) {
        SA::SaveData->level = level;
        Build([](engine::Scene&, GameManager& gm) { gm.holograms = {"HoloA", "HoloB", "HoloC"}; });
        Frames(1);
        int found = 0;
        for (const auto& name : {"HoloA", "HoloB", "HoloC"})
            if (eng_->activeScene().Find(name)) found += (std::string(name) == expected) ? 1 : 100;
        EXPECT_EQ(found, 1) << "level " << level;
    }
}

TEST_F(Director, LevelStartCountsThePlayForAnalytics) {
    Build();
    Frames(1);
    SA::StartGame(false);
    EXPECT_EQ(SA::SaveData->levelStarts, 1);
    SA::EndGame(true, 0.0f, false, false);
    EXPECT_EQ(SA::SaveData->levelStarts, 1) << "the end report does not count again";
}

}  // namespace

namespace {

using directortest::DirectorScene;

class DirectorEvents : public DirectorScene {};

TEST_F(DirectorEvents, AWeaponPickUpOpensTheGateUntilTheDirectorIsGone) {
    Build();
    Frames(1);
    EXPECT_FALSE(gateAnimator_->GetBool("gate"));
    game::Weapon::weaponCollected.Raise();
    EXPECT_TRUE(gateAnimator_->GetBool("gate"));
    const std::size_t subscribers = game::Weapon::weaponCollected.subscriberCount();
    eng_->Destroy(gm_->gameObject());
    Frames(1);
    EXPECT_EQ(game::Weapon::weaponCollected.subscriberCount(), subscribers - 1) << "removed at destroy";
}

}  // namespace
