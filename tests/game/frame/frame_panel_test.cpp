// Panel switching by kind, and the panel buttons' reloads.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "game/analytics/AdScript.h"
#include "game/frame/DevPanel.h"
#include "game/frame/FadeScript.h"
#include "game/ui/PanelManager.h"

namespace {

using frametest::FrameTest;
using game::PanelType;
using game::SA;

// Builds a scene with just the panels a test asks for, then checks which of them are on after the
// panel manager, a retry or the developer panel has acted. Build has to come first in a test,
// because it creates the settings, the record and the scene and runs the frame in which the
// manager sets itself up. Panels are named by kind and position, so two of one kind can be told
// apart. The retry tests compare the number of scene activations recorded by the base fixture
// before and after the fade.
class PanelTest : public FrameTest {
protected:
    // Kinds to create, in hierarchy order; `inactive` ones start switched off.
    void Build(std::vector<PanelType> kinds, std::vector<PanelType> inactive = {}) {
        SA::Settings = std::make_unique<game::SettingsData>();
        SA::SaveData = std::make_unique<game::SaveData>();
        // The lists are captured by value because a retry builds scene 1 again after Build has
        // returned and its arguments are gone.
        eng_->scenes().Register(1, "Game", [kinds, inactive](engine::Scene& s) {
            auto& fade = s.CreateGameObject("Fade");
            fade.AddComponent<engine::Image>();
            fade.AddComponent<game::FadeScript>();
            auto& canvas = s.CreateGameObject("Canvas");
            canvas.AddComponent<game::PanelManager>();
            // The panels sit one level below the manager's object, so it has to search deeper than
            // its direct children.
            auto& group = s.CreateGameObject("Panels", &canvas.transform());
            int n = 0;
            for (PanelType k : kinds) {
                // The number counts across all kinds, so menu, game, level become menu#0, game#1,
                // level#2.
                auto& p = s.CreateGameObject(std::string(game::ToString(k)) + "#" + std::to_string(n++), &group.transform());
                p.AddComponent<game::PanelTypeHolder>().panelType = k;
                if (std::find(inactive.begin(), inactive.end(), k) != inactive.end()) p.SetActive(false);
            }
        });
        eng_->scenes().LoadScene(1);
        eng_->Run(0.0);
        Frames(1);
    }
    bool Shown(const std::string& name) { return eng_->activeScene().Find(name, true)->activeSelf(); }
};

TEST_F(PanelTest, SetUpShowsMenuLevelAndCoinsAndFindsInactivePanels) {
    // Menu and coins start switched off and must be turned on, while game and win start on and
    // must be turned off, so no expected state is just left over from creation.
    Build({PanelType::menu, PanelType::game, PanelType::level, PanelType::coins, PanelType::win},
          {PanelType::menu, PanelType::coins});
    auto* pm = game::PanelManager::manager;
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->allPanels.size(), 5u);
    EXPECT_TRUE(Shown("menu#0"));
    EXPECT_FALSE(Shown("game#1"));
    EXPECT_TRUE(Shown("level#2"));
    EXPECT_TRUE(Shown("coins#3"));
    EXPECT_FALSE(Shown("win#4"));
}

TEST_F(PanelTest, OnlyTheFirstPanelOfAKindIsSwitched) {
    Build({PanelType::game, PanelType::win, PanelType::win, PanelType::level, PanelType::coins});
    auto* pm = game::PanelManager::manager;
    pm->WinPanel();
    EXPECT_TRUE(Shown("win#1"));
    // This panel was created switched on, so finding it off shows that it was hidden earlier and
    // that WinPanel did not bring it back.
    EXPECT_FALSE(Shown("win#2"));
    EXPECT_FALSE(Shown("level#3"));
    EXPECT_TRUE(Shown("coins#4")) << "the win panel leaves the coin counter";
    pm->Activate(PanelType::win, true);
    pm->DisableAll();
    EXPECT_FALSE(Shown("win#1"));
    EXPECT_FALSE(Shown("win#2"));
}

TEST_F(PanelTest, MissingKindWarnsAndChangesNothing) {
    Build({PanelType::menu, PanelType::level, PanelType::coins});
    engine::Log::Capture cap;
    // The scene has no dev panel. The manager hides the others first and only then fails to find
    // it, which leaves a warning and no menu.
    game::PanelManager::manager->DevPanel();
    EXPECT_TRUE(cap.Contains("SA: Panel not found: dev", engine::LogLevel::Warning));
    EXPECT_FALSE(Shown("menu#0")) << "DevPanel hides every panel first";
}

TEST_F(PanelTest, WinAndLosePanelsHideTheTutorial) {
    Build({PanelType::game, PanelType::lose, PanelType::level});
    auto& tut = eng_->activeScene().CreateGameObject("Tutorial");
    // The tutorial is not a panel of any kind here, so the manager can reach it only through this
    // pointer.
    game::PanelManager::manager->tutorial = &tut;
    game::PanelManager::manager->LosePanel();
    EXPECT_FALSE(tut.activeSelf());
    EXPECT_TRUE(Shown("lose#1"));
}

TEST_F(PanelTest, RetryEndsPlayFadesAndReloadsWithFreshEvents) {
    Build({PanelType::menu, PanelType::game, PanelType::lose, PanelType::level, PanelType::coins});
    SA::StartGame(true);
    int starts = 0;
    // Subscribed after StartGame, so the counter stays 0 unless the reload itself raises a start.
    SA::onStart.Subscribe([&] { ++starts; });
    // The load in Build has already been recorded, so the test compares against this count and not
    // against zero.
    const std::size_t before = activations_.size();
    game::PanelManager::manager->ReloadScene(std::string("retry"));
    EXPECT_FALSE(SA::IsGame());
    EXPECT_EQ(activations_.size(), before) << "waits for the fade";
    RunFor(0.45);
    EXPECT_GT(activations_.size(), before);
    EXPECT_TRUE(SA::onStart.empty());
    EXPECT_TRUE(SA::onEnd.empty());
    EXPECT_EQ(starts, 0);
}

TEST_F(PanelTest, RetryWaitsForTheInterstitialWhenAdsAreActive) {
    Build({PanelType::menu, PanelType::game, PanelType::lose, PanelType::level, PanelType::coins});
    game::AdScript::adsActive = true;
    int earlier = 0;
    // A continuation left by someone else, used to show that ReloadScene replaces it and does not
    // chain to it.
    game::AdScript::afterInter = [&](bool) { ++earlier; };
    SA::StartGame(true);
    const std::size_t before = activations_.size();
    game::PanelManager::manager->ReloadScene(std::string("retry"));
    EXPECT_TRUE(SA::IsGame()) << "nothing happens until the interstitial ends";
    // The retry without ads needs no more than 0.45 seconds, so an unchanged count after 0.5 means
    // the reload is really held back and not still fading.
    RunFor(0.5);
    EXPECT_EQ(activations_.size(), before);
    ASSERT_TRUE(game::AdScript::afterInter);
    // Calling the continuation by hand plays the part of the ad finishing. Play ends at once, but
    // the scene still waits for the fade.
    game::AdScript::afterInter(true);
    EXPECT_EQ(earlier, 0) << "the earlier continuation was replaced";
    EXPECT_FALSE(SA::IsGame());
    RunFor(0.5);
    EXPECT_GT(activations_.size(), before);
}

TEST_F(PanelTest, DevPanelChangesLevelResetsAndPaysWithoutReloading) {
    Build({PanelType::menu, PanelType::dev});
    auto& field = eng_->activeScene().CreateGameObject("Field").AddComponent<engine::InputField>();
    auto& dev = eng_->activeScene().CreateGameObject("Dev").AddComponent<game::DevPanel>();
    dev.ipf = &field;
    field.text = "4";
    dev.Call();
    EXPECT_EQ(SA::SaveData->level, 4);
    EXPECT_FALSE(saveExists()) << "nothing is saved";
    // Text that does not parse leaves the level at the 4 set before.
    field.text = "four";
    dev.Call();
    EXPECT_EQ(SA::SaveData->level, 4);
    dev.EarnMoney();
    // The starting 200 plus 10000. Unlike the level change, this one writes the file.
    EXPECT_EQ(SA::SaveData->money, 10200);
    EXPECT_TRUE(saveExists());
    dev.ResetData();
    EXPECT_EQ(SA::SaveData->money, 200);
    EXPECT_EQ(SA::SaveData->level, 0);
}

}  // namespace
