// TutorialManager: the first level's guide. Shows each hint at most once (progress in the saved flags
// SaveData.tutorial, tutorial2, tutorial3): the first-play hint with arrows over the parts, the
// carry-it-home hint with the goal arrow until the first delivery, the robot-complete hint and the
// arena hint; after a failed first attempt, a shop tutorial that gives each upgrade once for free.
#pragma once

#include <vector>

#include "engine/core/Core.h"

namespace game {

class UpgradeManager;

class TutorialManager : public engine::Component {
public:
    // The single instance (the latest created; cleared when it is destroyed).
    static TutorialManager* Instance;
    // Raised when the first-play hint appears / goes away; every collectable shows / hides its arrow.
    static engine::Event<> Action_tutorial1;
    static engine::Event<> Action_tutorial1end;

    engine::Ref<engine::GameObject> tutorial1;      // first-play hint
    engine::Ref<engine::GameObject> tutorial2;      // kept for the scene; nothing shows it
    engine::Ref<engine::GameObject> tutorial3;      // "bring the load to the robot" hint
    engine::Ref<engine::GameObject> tutorial4;      // robot-complete hint
    engine::Ref<engine::GameObject> tutorialArena;  // arena hint
    // The shop's upgrade buttons in the order the shop tutorial visits them (three). Empty at the
    // first frame: taken from GameManager::upgrades.
    std::vector<engine::Ref<UpgradeManager>> upgrades;
    engine::Ref<engine::GameObject> bg;          // backdrop of the shop tutorial
    engine::Ref<engine::GameObject> tapToStart;  // the tap-to-start prompt (GameManager::tapTostart if unset)
    engine::Ref<engine::GameObject> cursor;      // hand cursor (TutorialCursor::Instance's object if unset)

    // Canvas units from an upgrade button's centre to the hand cursor's fingertip.
    static constexpr float kCursorOffsetX = 60.0f;
    static constexpr float kCursorOffsetY = -40.0f;

    void StartTutorial3();  // shop tutorial; scheduled by name 4 s after the first frame of a retry
    void EndTutorial3();
    void StartTutorial4();  // robot complete (director, at the reveal)
    void StopTutorial4();   // robot in the arena (director, 3 s after the switch)
    void HandleFull(bool full);
    void HandleBuy();

    int buyCount() const { return buyCount_; }
    bool shopTutorialRunning() const { return shopTutorial_; }

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Sequence StartTutorial1();
    engine::Sequence StartTutorial2();
    engine::Sequence startArena();
    void StartTutorial2Once();
    void PointCursorAt(int upgradeIndex);
    // Makes upgrade `step` the one live button of the shop tutorial and points the hand at it.
    void OpenStep(int step);
    void Unsubscribe();

    int buyCount_ = 0;        // purchases seen since the scene was loaded
    int attemptsBefore_ = 0;  // SaveData.attemp at creation: attempts at this level before this one
    bool tutorial2Running_ = false;
    bool magnetFull_ = false;  // the last MagnetFull raised: true from a full magnet to its drop
    bool shopTutorial_ = false;  // between StartTutorial3 and EndTutorial3
    bool subscribed_ = false;
    engine::EventToken fullToken_, buyToken_;
};

}  // namespace game
