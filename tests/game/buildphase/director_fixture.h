// A small game scene for the director's tests: the director with its displays, a magnet, the
// countdown display and timer, the floating-text pool and a few stand-ins (stand, gate, vehicle),
// built in code on a headless engine with the tween service.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "engine/input/InputSystem.h"
#include "engine/motion/Animator.h"
#include "engine/motion/TweenSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "frame_fixture.h"
#include "game/arena/DamageIndicator.h"
#include "game/arena/DamageTextScript.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"
#include "game/buildphase/TimerUIController.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/Hud.h"
#include "game/frame/SA.h"

namespace directortest {

using game::GameManager;
using game::SA;

class DirectorScene : public frametest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        SA::Settings = std::make_unique<game::SettingsData>();
        SA::SaveData = std::make_unique<game::SaveData>();
        engine::InputSystem::Install(*eng_);
        engine::TweenSystem::Install(*eng_);
        game::content::RegisterHudTemplates(*eng_);
    }

    // Builds the scene; `extra` runs last, inside the build, with the director made.
    void Build(const std::function<void(engine::Scene&, GameManager&)>& extra = {}) {
        LoadNow(1, [this, extra](engine::Scene& s) {
            GameManager& gm = s.CreateGameObject("GameManager").AddComponent<GameManager>();
            gm_ = &gm;
            attempt_ = &s.CreateGameObject("Attempt").AddComponent<engine::Text>();
            capacity_ = &s.CreateGameObject("Capacity").AddComponent<engine::Text>();
            reward_ = &s.CreateGameObject("Reward").AddComponent<engine::Text>();
            full_ = &s.CreateGameObject("Full").AddComponent<engine::Text>();
            full_->gameObject().SetActive(false);
            bar_ = &s.CreateGameObject("Bar").AddComponent<engine::Image>();
            tapText_ = &s.CreateGameObject("TapText").AddComponent<engine::Text>();
            tapGroup_ = &s.CreateGameObject("TapGroup");
            tapGroup_->SetActive(false);
            holoText_ = &s.CreateGameObject("HoloText");
            holoText_->SetActive(false);
            gm.attempText = attempt_;
            gm.capacityText = capacity_;
            gm.rewardText = reward_;
            gm.fullText = full_;
            gm.capaccityImage = bar_;
            gm.tapToStartText = tapText_;
            gm.tapTostart = tapGroup_;
            gm.holoText = holoText_;

            stand_ = &s.CreateGameObject("Stand");
            stand_->SetActive(false);
            gm.robotStand = stand_;
            arenaStart_ = &s.CreateGameObject("ArenaStart");
            arenaStart_->transform().SetPosition({0.0f, 0.0f, 70.0f});
            gm.hologramSpawnPoint2 = arenaStart_;
            gate_ = &s.CreateGameObject("Gate");
            gate_->transform().SetPosition({0.0f, 0.0f, 50.0f});
            gateAnimator_ = &gate_->AddComponent<engine::Animator>();
            gateAnimator_->AddBool("gate");
            gm.gate = gate_;
            robot_ = &s.CreateGameObject("Robot");
            robot_->SetActive(false);
            gm.robot = robot_;

            vehicle_ = &s.CreateGameObject("Vehicle");
            vehicle_->AddComponent<game::PlayerScript>();
            timer_ = &vehicle_->AddComponent<game::LevelTimer>();
            magnet_ = &vehicle_->AddComponent<game::Magnet>();
            gm.player = vehicle_;

            engine::GameObject& timeUi = s.CreateGameObject("TimeUi");
            timeUi.AddComponent<engine::RectTransform>();
            timerFill_ = &s.CreateGameObject("TimerFill", &timeUi.transform()).AddComponent<engine::Image>();
            timerText_ = &s.CreateGameObject("TimerText", &timeUi.transform()).AddComponent<engine::Text>();
            timerBg_ = &s.CreateGameObject("TimerBg", &timeUi.transform()).AddComponent<engine::Image>();
            timerUi_ = &timeUi.AddComponent<game::TimerUIController>();
            timerUi_->fillImage = timerFill_;
            timerUi_->timerText = timerText_;
            timerUi_->bg = timerBg_;
            gm.timeUi = &timeUi;

            engine::GameObject& poolGo = s.CreateGameObject("FloatingTexts");
            pool_ = &poolGo.AddComponent<game::DamageIndicator>();
            pool_->prefText = game::content::kFloatingTextTemplate;
            pool_->moveCurve = engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 100.0f);
            pool_->scaleCurve = engine::AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 1.0f);
            pool_->moveCurve2 = pool_->moveCurve;
            pool_->scaleCurve2 = pool_->scaleCurve;
            pool_->colors = {{"", game::DamageIndicator::ColorType::White, glm::vec4(1.0f)}};
            if (extra) extra(s, gm);
        });
    }

    // Stage counts as the lying parts would report them at their first frame (index 0 = stage 1).
    void SetStageCounts(std::initializer_list<int> counts) {
        int i = 0;
        for (int c : counts) {
            for (int k = 0; k < c; ++k) gm_->AddStageCollectable(i);
            ++i;
        }
    }
    int MagnetStage() const { return game::ToInt(magnet_->GetPartStage()); }
    // Shown floating texts whose label reads `text`.
    int FloatingTextsShowing(const std::string& text) const {
        int n = 0;
        for (game::DamageTextScript* t : pool_->texts())
            if (t->isActive() && t->label() && t->label()->text() == text) ++n;
        return n;
    }

    GameManager* gm_ = nullptr;
    engine::Text *attempt_ = nullptr, *capacity_ = nullptr, *reward_ = nullptr, *full_ = nullptr,
                 *tapText_ = nullptr, *timerText_ = nullptr;
    engine::Image *bar_ = nullptr, *timerFill_ = nullptr, *timerBg_ = nullptr;
    engine::GameObject *tapGroup_ = nullptr, *holoText_ = nullptr, *stand_ = nullptr, *arenaStart_ = nullptr,
                       *gate_ = nullptr, *robot_ = nullptr, *vehicle_ = nullptr;
    engine::Animator* gateAnimator_ = nullptr;
    game::LevelTimer* timer_ = nullptr;
    game::Magnet* magnet_ = nullptr;
    game::TimerUIController* timerUi_ = nullptr;
    game::DamageIndicator* pool_ = nullptr;
};

}  // namespace directortest
