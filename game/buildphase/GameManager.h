// GameManager: the level director of the game scene. One attempt at a level is one load of the scene:
// the director places the hologram, counts the attempt, plays the camera intro, fixes the number of
// parts the robot needs when play starts, keeps the money, load and delivery displays, counts the
// parts of each stage as the magnet picks them up (and raises the magnet's stage), ends the build
// phase when time is up or the robot is complete, hands over to the arena, pays the rewards and
// reports the level's start and end to analytics. It also owns the haptic rate limit.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace engine {
class VirtualCamera;
}

namespace game {

class FloatingJoy;
class UpgradeManager;
class PublisherLevel;

class GameManager : public engine::Component {
public:
    static constexpr int kStageCount = 11;

    static GameManager* instance;
    // Raised by PlayFullText with its argument (the magnet is full / no longer full).
    static engine::Event<bool> MagnetFull;
    // Raised by StartGame once TotalNeededParts is settled.
    static engine::Event<> robotSize;
    // Permission for the next haptic pulse; closed until a director has run for 0.1 s.
    static bool canPlayHaptic;

    // --- Designer values and run-time state of the attempt ---------------------------------------
    float initTime = 10.0f;  // base countdown, seconds
    int initCapacity = 5;    // base magnet capacity, parts
    int initPower = 20;      // base power of the player's robot
    int playerPower = 0;     // initPower + the Power upgrade's gain (written by the shop)
    bool gameStart = false;  // the first StartGame ran
    engine::Ref<engine::Text> tapToStartText;
    int TotalNeededParts = 10;  // delivered parts that complete the robot
    int collectedParts = 0;     // parts delivered in this attempt
    bool isArena = false;       // the arena phase has begun
    bool robotComplete = false;
    bool robotPlayed = false;  // the praise text was shown
    engine::Ref<engine::GameObject> robot;   // the player's robot (from the hologram at play start)
    engine::Ref<engine::GameObject> player;  // the vehicle
    int goldByLevel = 200;  // reward factor for a won level
    int partPrice = 10;     // reward per delivered part for a lost level
    engine::Ref<FloatingJoy> Joystick;
    engine::Ref<engine::Text> moneyText;
    std::vector<engine::Ref<UpgradeManager>> upgrades;  // time, capacity, power buttons
    engine::Ref<engine::Text> capacityText;             // magnet load "n / m"
    engine::Ref<engine::Text> attempText;               // "ATTEMP: n"
    engine::Ref<engine::Image> capaccityImage;          // delivered parts bar (filled image)
    engine::Ref<engine::Text> rewardText;               // money of a lost level (lose panel)
    engine::Ref<engine::Text> fullText;                 // the magnet-full message
    engine::Ref<engine::GameObject> tutorialUI;
    engine::Ref<engine::GameObject> timeUi;  // the countdown display's object
    std::vector<std::string> holograms;      // hologram template names, chosen by level
    engine::Ref<engine::GameObject> hologramSpawnPoint;
    engine::Ref<engine::GameObject> holoText;   // intro hint on a level's first attempt
    engine::Ref<engine::GameObject> tapTostart;  // tap-to-start control group
    // Displays of the build phase only (load text, delivered bar): hidden when the robot is
    // revealed, so they never cover the fight.
    std::vector<engine::Ref<engine::GameObject>> buildHud;
    float hapticTime = 0.0f;                     // game seconds since the haptic gate closed
    std::shared_ptr<PublisherLevel> levelEvent;  // publisher level handle from the level start

    // --- Cameras (operations in GameManagerCameras.cpp) --------------------------------------------
    engine::Ref<engine::VirtualCamera> playerCam;      // follows the vehicle
    engine::Ref<engine::VirtualCamera> virtualCamera;  // follows the scene's robot positioner
    engine::Ref<engine::VirtualCamera> vCam2;          // intro camera
    engine::Ref<engine::VirtualCamera> vCamRobot;      // follows the player's robot in the arena

    // --- Stage bookkeeping -------------------------------------------------------------------------
    // Parts of each stage present in the level (each lying part adds itself at its first frame) and
    // parts of each stage picked up while the stage was not yet done.
    int stage1Collectables = 0, stage1Collected = 0;
    int stage2Collectables = 0, stage2Collected = 0;
    int stage3Collectables = 0, stage3Collected = 0;
    int stage4Collectables = 0, stage4Collected = 0;
    int stage5Collectables = 0, stage5Collected = 0;
    int stage6Collectables = 0, stage6Collected = 0;
    int stage7Collectables = 0, stage7Collected = 0;
    int stage8Collectables = 0, stage8Collected = 0;
    int stage9Collectables = 0, stage9Collected = 0;
    int stage10Collectables = 0, stage10Collected = 0;
    int stage11Collectables = 0, stage11Collected = 0;

    engine::Ref<engine::GameObject> robotStand;           // shown when the robot is revealed
    engine::Ref<engine::GameObject> hologramSpawnPoint2;  // the robot's arena start
    engine::Ref<engine::GameObject> gate;                 // arena gate; animator bool "gate" opens it
    engine::Ref<engine::GameObject> weaponHolder;         // first child carries a Weapon
    // Units per second of the robot's walk from just before the gate to the arena start; a longer way
    // is walked faster, so the walk never takes more than 0.8 s.
    float robotWalkSpeed = 10.0f;

    // --- Operations ---------------------------------------------------------------------------------
    void GameStart();       // SA.onStart
    void StartGame();       // the tap-to-start control
    void GameEnd(bool win);  // SA.onEnd
    void SpawnHologram();
    void CapacityUI();
    void UpdateMoneyText();
    void SetCapacityText(int current, int maxCap);
    void PlayFullText(bool play);
    void TimesUp();
    void FailedScene();
    void FinishLevel();
    // Changes and saves the money (negative for purchases), then refreshes the display and the shop.
    void EarnMoney(int amount);
    void EditorEarnMoney();
    void SkipToRobot();
    void EventLevelStart();
    void EventLevelEnd(bool win);
    void EventTutorial(const std::string& step);
    void EventCustomExample();
    void CollectText();

    bool GetArena() const { return isArena; }
    int GetInitCapacity() const { return initCapacity; }
    int GetInitPower() const { return initPower; }
    int GetPlayerPower() const { return playerPower; }
    void SetPlayerPower(int power) { playerPower = power; }
    FloatingJoy* GetFloatingJoy() const;

    // Stage pickups, called by a lying part of that stage when the magnet takes it.
    void Stage1Collected();
    void Stage2Collected();
    void Stage3Collected();
    void Stage4Collected();
    void Stage5Collected();
    void Stage6Collected();
    void Stage7Collected();
    void Stage8Collected();
    void Stage9Collected();
    void Stage10Collected();
    void Stage11Collected();
    // The same by 0-based stage index (0..10); out-of-range indices are ignored.
    void StageCollected(int stageIndex0);
    // Adds one part of that stage (0..10) to the level's count; called by each lying part.
    void AddStageCollectable(int stageIndex0);
    // Takes one lying part of that stage (0..10) out of the level's count again: a level rebuilt
    // while it plays (a designer's edit) removes the parts it replaces.
    void RemoveStageCollectable(int stageIndex0);
    void CheckSize();
    void SetPart(int current);
    int GetCollectedPart() const { return collectedParts; }
    void CompletePartSequence();
    void StartSwitching();
    void GateOpen();
    void endTutorial4();
    void GunSequence();

    // Cameras (implemented with the vehicle camera rig).
    void SetCamera(engine::GameObject& target);
    void SetCameraRobot(engine::GameObject& target);
    void ChangeCameraStg1();
    void ChangeCameraStg2();

    // Read access for tests, tools and the bot.
    int StageCollectables(int stageIndex0) const;  // 0 for an index out of range
    int StageCollectedCount(int stageIndex0) const;
    bool StageDone(int stageIndex0) const;
    // Parts a stage of `parts` needs picked up to be done: parts − parts / 4.
    static int StageThreshold(int parts);
    // The target StartGame settles for a level with these stage counts.
    static int NeededPartsFor(int designerTarget, const std::array<int, kStageCount>& stageCounts);
    // Times the hand-over was scheduled in this attempt (0 or 1).
    int handOvers() const { return handOvers_; }
    // TimesUp has ended the build phase (the countdown ran out, or the robot is complete).
    bool BuildPhaseOver() const { return buildOver_; }
    // The robot is on its way from the stand to the arena start.
    bool robotWalking() const { return walking_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Reopens the haptic gate once 0.1 s of game time has passed since it closed.
    void CheckHaptic();
    engine::Sequence CameraSwing();
    // The robot walks from the stand through the open gate to the arena start, then the arena begins.
    engine::Sequence WalkToArena();
    void BeginArena();
    int* CollectablesField(int stageIndex0);
    int* CollectedField(int stageIndex0);
    bool* StageFlag(int stageIndex0);
    void CompleteStage(int stageIndex0);
    int LaterStageParts() const;  // S8 + S9 + S10 + S11

    // Stage done flags.
    bool stage1 = false, stage2 = false, stage3 = false, stage4 = false, stage5 = false, stage6 = false,
         stage7 = false, stage8 = false, stage9 = false, stage10 = false, stage11 = false;
    int stage1Skip = 0;  // completions counted among stages 1 to 3
    int stage2Skip = 0;  // completions counted among stages 5 and 6

    engine::EventToken weaponToken_;
    int handOvers_ = 0;
    bool buildOver_ = false;
    bool walking_ = false;
};

}  // namespace game
