#include "game/buildphase/GameManager.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/motion/Animator.h"
#include "engine/motion/TweenSystem.h"
#include "engine/render/CameraRig.h"
#include "game/analytics/AnalyticsCatalogue.h"
#include "game/arena/DamageIndicator.h"
#include "game/buildphase/GameManagerLinks.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/TimerUIController.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/frame/SA.h"
#include "game/ui/CanvasColor.h"
#include "game/sound/Sfx.h"
#include "game/util/Saturating.h"

namespace game {

GameManager* GameManager::instance = nullptr;
engine::Event<bool> GameManager::MagnetFull;
engine::Event<> GameManager::robotSize;
bool GameManager::canPlayHaptic = false;

namespace {

game::SaveData& Save() {
    if (!SA::SaveData) SA::SaveData = std::make_unique<game::SaveData>();
    return *SA::SaveData;
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    if (engine::GameObject* g = go.get()) g->SetActive(active);
}

bool DevelopmentBuild() {
    return !SA::Settings ||
           SA::Settings->releaseSettings.buildType == SettingsData::ReleaseSettings::BuildType::development;
}

// What the level spawner knows about the level in play (the save's level when there is none).
LevelReport Report() {
    LevelReport r;
    if (LevelSpawnManager* spawner = LevelSpawnManager::scr) {
        r.levelNumber = spawner->levelNumber;
        r.levelName = spawner->levelName;
        r.loops = spawner->loops;
    } else {
        r.levelNumber = SaturatingAdd(SA::GetLevel(), 1);
        r.levelName = r.levelNumber;
    }
    r.levelCount = Save().levelStarts;
    return r;
}

}  // namespace

// --- Lifecycle ------------------------------------------------------------------------------------

void GameManager::Awake() { instance = this; }

void GameManager::Start() {
    // The level comes first, so the hologram stands where the level's robot marker says.
    if (LevelSpawnManager* spawner = LevelSpawnManager::scr) spawner->EnsureSpawned();
    if (engine::GameObject* level = LevelSpawnManager::currentLevel.get()) {
        glm::vec3 marker;
        if (engine::GameObject* point = hologramSpawnPoint.get(); point && links::LevelRobotMarker(*level, marker))
            point->transform().SetPosition(marker);
    }
    SpawnHologram();
    SA::onStart.Subscribe([self = engine::Ref<GameManager>(this)] {
        if (GameManager* gm = self.get()) gm->GameStart();
    });
    SA::onEnd.Subscribe([self = engine::Ref<GameManager>(this)](bool win) {
        if (GameManager* gm = self.get()) gm->GameEnd(win);
    });
    weaponToken_ = links::SubscribeWeaponCollected([self = engine::Ref<GameManager>(this)] {
        if (GameManager* gm = self.get()) gm->GateOpen();
    });
    if (engine::Text* t = fullText.get()) t->gameObject().SetActive(false);
    Save().attemp = SaturatingAdd(Save().attemp, 1);
    SA::Save();
    CapacityUI();
    UpdateMoneyText();
    StartSequence(CameraSwing());
}

void GameManager::Update() {
    CheckHaptic();
    if (DevelopmentBuild()) {
        if (auto* input = engine().FindSystem<engine::InputSystem>(); input && input->GetKeyDown('v')) SkipToRobot();
    }
}

void GameManager::OnDestroy() {
    links::UnsubscribeWeaponCollected(weaponToken_);
    weaponToken_ = {};
    if (instance == this) instance = nullptr;
}

void GameManager::CheckHaptic() {
    if (canPlayHaptic) return;
    hapticTime += engine().time().deltaTime();
    if (hapticTime >= 0.1f) {
        canPlayHaptic = true;
        hapticTime = 0.0f;
    }
}

engine::Sequence GameManager::CameraSwing() {
    if (engine::Text* t = tapToStartText.get()) t->gameObject().SetActive(false);
    if (Save().attemp == 1) SetActive(holoText, true);
    co_await engine::WaitForSeconds{1.0f};
    if (engine::VirtualCamera* cam = vCam2.get()) cam->gameObject().SetActive(false);
    co_await engine::WaitForSeconds{2.0f};
    links::StartPlayerCam();
    co_await engine::WaitForSeconds{1.0f};
    SetActive(holoText, false);
    SetActive(tapTostart, true);
    if (engine::Text* t = tapToStartText.get()) t->gameObject().SetActive(true);
    SetActive(tutorialUI, true);
    SetActive(timeUi, true);
    for (const auto& u : upgrades)
        if (UpgradeManager* button = u.get()) button->gameObject().SetActive(true);
}

void GameManager::SpawnHologram() {
    if (holograms.empty()) return;
    const int n = static_cast<int>(holograms.size());
    // A damaged save may hold a negative level: the remainder is taken non-negative.
    const int index = ((SA::GetLevel() % n) + n) % n;
    glm::vec3 at(0.0f);
    if (engine::GameObject* p = hologramSpawnPoint.get()) at = p->transform().position();
    if (!engine().templates().Instantiate(holograms[static_cast<std::size_t>(index)], at))
        engine::Log::Warning("GameManager: hologram template \"" + holograms[static_cast<std::size_t>(index)] +
                             "\" is not registered");
}

// --- Start and end of play ------------------------------------------------------------------------

void GameManager::GameStart() {
    EventLevelStart();
    if (engine::GameObject* r = links::HologramPlayerRobot()) {
        robot = r;
        links::SetArenaPlayer(*r);
        links::SetArrowTarget(r->transform());
    }
    CheckSize();
}

int GameManager::NeededPartsFor(int designerTarget, const std::array<int, kStageCount>& s) {
    int total = 0;
    for (int v : s) total += v;
    if (designerTarget <= total) return designerTarget;
    const int early = s[0] + s[1] + s[2] + s[3];
    const int middle = s[4] + s[5] + s[6];
    const int late = s[7] + s[8] + s[9] + s[10];
    return early + middle - middle / 7 + late / 2;
}

void GameManager::StartGame() {
    std::array<int, kStageCount> counts{};
    for (int i = 0; i < kStageCount; ++i) counts[static_cast<std::size_t>(i)] = StageCollectables(i);
    TotalNeededParts = NeededPartsFor(TotalNeededParts, counts);
    robotSize.Raise();
    if (gameStart) return;
    for (const auto& u : upgrades)
        if (UpgradeManager* button = u.get()) button->Close(true);
    gameStart = true;
    SetActive(tutorialUI, true);
    if (TimerUIController* timerUi = TimerUIController::Instance) timerUi->StartUIMove();
}

void GameManager::GameEnd(bool win) { EventLevelEnd(win); }

// --- Displays -------------------------------------------------------------------------------------

void GameManager::CapacityUI() {
    if (engine::Text* t = attempText.get()) t->SetText("ATTEMP: " + std::to_string(Save().attemp));
    if (engine::Image* bar = capaccityImage.get()) {
        // No target yet (a designer 0) shows an empty bar rather than a NaN fill.
        bar->SetFillAmount(TotalNeededParts > 0 ? std::min(1.0f, static_cast<float>(collectedParts) /
                                                                    static_cast<float>(TotalNeededParts))
                                               : 0.0f);
    }
}

void GameManager::UpdateMoneyText() {
    if (engine::Text* text = moneyText.get()) text->SetText(std::to_string(SA::SaveData ? SA::SaveData->money : 0));
}

void GameManager::SetCapacityText(int current, int maxCap) {
    if (engine::Text* t = capacityText.get()) {
        std::string& s = t->EditText();
        s.clear();
        s += std::to_string(current);
        s += " / ";
        s += std::to_string(maxCap);
    }
    PlayFullText(current >= maxCap);
}

void GameManager::PlayFullText(bool play) {
    if (engine::Text* t = fullText.get()) t->gameObject().SetActive(play);
    MagnetFull.Raise(play);
    CanvasColor* tint = CanvasColor::Instance;
    game::SaveData& save = Save();
    if (play && save.canvasChange <= 1 && save.level == 0) {
        save.canvasChange = SaturatingAdd(save.canvasChange, 1);
        SA::Save();
        if (tint) tint->MoveEnd();
    } else if (tint) {
        tint->MoveStart();
    }
}

void GameManager::CollectText() {
    static constexpr const char* kPraise[] = {"GOOD JOB", "WELL DONE", "AWESOME"};
    const int pick = engine().random().Range(0, 3);
    glm::vec3 at(0.0f);
    if (engine::Text* t = tapToStartText.get()) {
        if (auto* rect = t->GetComponent<engine::RectTransform>(); rect && rect->laidOut())
            at = DamageIndicator::ScreenPositionOf(*rect);
        else
            at = t->transform().position();
    }
    at += glm::vec3(0.0f, 5.0f, 0.0f);
    if (DamageIndicator* pool = DamageIndicator::scr) pool->Show(at, kPraise[pick], DamageIndicator::ColorType::White, true);
}

// --- End of the build phase -----------------------------------------------------------------------

void GameManager::TimesUp() {
    buildOver_ = true;
    PlayFullText(false);
    links::StopVehicle();
    if (TimerUIController* timerUi = TimerUIController::Instance) timerUi->gameObject().SetActive(false);
    if (collectedParts == 0) {
        SA::PlayHaptic(SA::HapticTypes::MediumImpact);
        FailedScene();
        return;
    }
    // The hand-over runs once per attempt: deliveries that arrive after the robot is complete (the
    // magnet still unloading) must not reveal the robot again or move it back mid-fight.
    if (handOvers_ == 0) {
        ++handOvers_;
        Invoke("CompletePartSequence", 1.5f, [this] { CompletePartSequence(); });
    }
    if (robotComplete && !robotPlayed) {
        robotPlayed = true;
        CollectText();
        SA::PlayHaptic(SA::HapticTypes::MediumImpact);
    }
}

void GameManager::FailedScene() {
    SA::EndGame(false, 0.0f, false, true);
    const int reward = SaturatingMul(collectedParts, partPrice);
    EarnMoney(reward);
    if (engine::Text* t = rewardText.get()) t->SetText(std::to_string(reward));
}

void GameManager::FinishLevel() {
    links::StopArenaRobot();
    SA::ReloadData();
    // A level index below 0 (placed by the developer panel) pays as the first level, never a debt.
    EarnMoney(SaturatingMul(goldByLevel, SaturatingAdd(std::max(0, SA::GetLevel()), 1)));
    SA::EndGame(true, 0.0f, false, true);
}

void GameManager::EarnMoney(int amount) {
    // Held inside the int range; a purchase never takes more than the player has (HaveMoney).
    Save().money = SaturatingAdd(Save().money, amount);
    SA::Save();
    UpdateMoneyText();
    for (const auto& u : upgrades) {
        UpgradeManager* button = u.get();
        if (!button) continue;
        if (button->isTutorial) break;
        button->Refresh();
    }
}

void GameManager::EditorEarnMoney() { EarnMoney(1000); }

void GameManager::SkipToRobot() {
    if (robotComplete) return;
    SetPart(std::max(0, TotalNeededParts - collectedParts));
}

FloatingJoy* GameManager::GetFloatingJoy() const { return links::JoystickOf(*this); }

// --- Analytics ------------------------------------------------------------------------------------

void GameManager::EventLevelStart() {
    Save().levelStarts = SaturatingAdd(Save().levelStarts, 1);
    levelEvent = AnalyticsCatalogue::ReportLevelStart(Report(), SaturatingAdd(SA::GetLevel(), 1));
}

void GameManager::EventLevelEnd(bool win) {
    AnalyticsCatalogue::ReportLevelEnd(Report(), win, levelEvent.get());
}

void GameManager::EventTutorial(const std::string& step) {
    AnalyticsCatalogue::ReportTutorial(Report().levelNumber, step);
}

void GameManager::EventCustomExample() { AnalyticsCatalogue::ReportCustomExample(Report().levelNumber); }

// --- Stages ---------------------------------------------------------------------------------------

int* GameManager::CollectablesField(int i) {
    static constexpr int GameManager::*kFields[kStageCount] = {
        &GameManager::stage1Collectables, &GameManager::stage2Collectables,  &GameManager::stage3Collectables,
        &GameManager::stage4Collectables, &GameManager::stage5Collectables,  &GameManager::stage6Collectables,
        &GameManager::stage7Collectables, &GameManager::stage8Collectables,  &GameManager::stage9Collectables,
        &GameManager::stage10Collectables, &GameManager::stage11Collectables};
    if (i < 0 || i >= kStageCount) return nullptr;
    return &(this->*kFields[i]);
}

int* GameManager::CollectedField(int i) {
    static constexpr int GameManager::*kFields[kStageCount] = {
        &GameManager::stage1Collected, &GameManager::stage2Collected,  &GameManager::stage3Collected,
        &GameManager::stage4Collected, &GameManager::stage5Collected,  &GameManager::stage6Collected,
        &GameManager::stage7Collected, &GameManager::stage8Collected,  &GameManager::stage9Collected,
        &GameManager::stage10Collected, &GameManager::stage11Collected};
    if (i < 0 || i >= kStageCount) return nullptr;
    return &(this->*kFields[i]);
}

bool* GameManager::StageFlag(int i) {
    static constexpr bool GameManager::*kFlags[kStageCount] = {
        &GameManager::stage1, &GameManager::stage2, &GameManager::stage3, &GameManager::stage4,
        &GameManager::stage5, &GameManager::stage6, &GameManager::stage7, &GameManager::stage8,
        &GameManager::stage9, &GameManager::stage10, &GameManager::stage11};
    if (i < 0 || i >= kStageCount) return nullptr;
    return &(this->*kFlags[i]);
}

int GameManager::StageCollectables(int i) const {
    const int* f = const_cast<GameManager*>(this)->CollectablesField(i);
    return f ? *f : 0;
}

int GameManager::StageCollectedCount(int i) const {
    const int* f = const_cast<GameManager*>(this)->CollectedField(i);
    return f ? *f : 0;
}

bool GameManager::StageDone(int i) const {
    const bool* f = const_cast<GameManager*>(this)->StageFlag(i);
    return f && *f;
}

int GameManager::StageThreshold(int parts) { return parts - parts / 4; }

int GameManager::LaterStageParts() const {
    return stage8Collectables + stage9Collectables + stage10Collectables + stage11Collectables;
}

void GameManager::AddStageCollectable(int i) {
    if (int* f = CollectablesField(i)) *f += 1;
}

void GameManager::RemoveStageCollectable(int i) {
    if (int* f = CollectablesField(i); f && *f > 0) *f -= 1;
}

void GameManager::StageCollected(int i) {
    bool* done = StageFlag(i);
    if (!done || *done) return;
    int& picked = *CollectedField(i);
    picked += 1;
    if (picked < StageThreshold(*CollectablesField(i))) return;
    *done = true;
    CompleteStage(i);
}

void GameManager::CompleteStage(int i) {
    switch (i) {
        case 0:
            links::UpgradePartStage(0);
            CheckSize();
            stage1Skip += 1;
            break;
        case 1:
        case 2: {
            const int before = stage1Skip++;
            links::UpgradePartStage(before == 1 ? 1 : 0);
            CheckSize();
            break;
        }
        case 3:
            links::UpgradePartStage(0);
            CheckSize();
            break;
        case 4:
            links::UpgradePartStage(0);
            CheckSize();
            stage2Skip += 1;
            break;
        case 5: {
            const int before = stage2Skip++;
            if (before != 1) {
                links::UpgradePartStage(0);
                CheckSize();
            } else if (LaterStageParts() != 0) {
                links::UpgradePartStage(2);
                CheckSize();
            } else {
                links::UpgradePartStage(0);
            }
            break;
        }
        case 6:
            if (LaterStageParts() != 0) {
                links::UpgradePartStage(0);
                CheckSize();
            }
            break;
        case 7:
        case 8:
        case 9:
            links::UpgradePartStage(0);
            CheckSize();
            break;
        default:  // the last stage never upgrades the magnet
            break;
    }
}

void GameManager::Stage1Collected() { StageCollected(0); }
void GameManager::Stage2Collected() { StageCollected(1); }
void GameManager::Stage3Collected() { StageCollected(2); }
void GameManager::Stage4Collected() { StageCollected(3); }
void GameManager::Stage5Collected() { StageCollected(4); }
void GameManager::Stage6Collected() { StageCollected(5); }
void GameManager::Stage7Collected() { StageCollected(6); }
void GameManager::Stage8Collected() { StageCollected(7); }
void GameManager::Stage9Collected() { StageCollected(8); }
void GameManager::Stage10Collected() { StageCollected(9); }
void GameManager::Stage11Collected() { StageCollected(10); }

void GameManager::CheckSize() {
    for (int k = 0; k < kStageCount; ++k) {
        // Stages 7 to 11 are settled only in levels that use the late stages.
        if (k >= 6 && LaterStageParts() == 0) return;
        if (StageCollectables(k) != 0 || StageDone(k)) continue;
        if (k > 0 && !StageDone(k - 1)) continue;
        *StageFlag(k) = true;
        links::UpgradePartStage(0);
        return;
    }
}

// --- Deliveries and the hand-over to the arena ----------------------------------------------------

void GameManager::SetPart(int current) {
    collectedParts += current;
    CapacityUI();
    links::TurnOnHologramParts(collectedParts);
    // Only the delivery that completes the robot ends the build phase; later ones (the magnet still
    // unloading) just light pieces.
    if (collectedParts >= TotalNeededParts && !robotComplete) {
        robotComplete = true;
        TimesUp();
    }
}

void GameManager::CompletePartSequence() {
    // The robot is built from the delivered count below: whatever the magnet still carries (an
    // unloading under way, which the hidden vehicle would stall) is delivered first.
    links::MagnetDeliverAll();
    for (const auto& go : buildHud) SetActive(go, false);
    Sfx::Play("reveal");
    SetActive(robotStand, true);
    links::HideHologram();
    SetActive(robot, true);
    if (engine::GameObject* r = robot.get()) links::PrepareRobot(*r, TotalNeededParts, collectedParts);
    links::StartTutorial4();
    SetActive(player, false);
    links::StartRobotCam();
    Invoke("StartSwitching", 1.5f, [this] { StartSwitching(); });
}

void GameManager::StartSwitching() {
    GateOpen();
    // The rig blends to the camera that follows the robot, which steps through the gate to the arena.
    if (engine::VirtualCamera* cam = virtualCamera.get()) cam->gameObject().SetActive(false);
    if (robot && hologramSpawnPoint2 && robotWalkSpeed > 0.0f) {
        walking_ = true;
        StartSequence(WalkToArena());
    } else {
        if (engine::GameObject* r = robot.get(); r && hologramSpawnPoint2)
            r->transform().SetPosition(hologramSpawnPoint2->transform().position());
        BeginArena();
    }
}

namespace {
// World units before the gate, on the side away from the arena, where the robot's walk begins.
constexpr float kGateRunUp = 4.0f;
// Longest walk, seconds: the arena must begin soon after the robot is complete, so a long way from the
// gate to the arena start is walked faster.
constexpr float kLongestWalk = 0.8f;
}  // namespace

engine::Sequence GameManager::WalkToArena() {
    const glm::vec3 end = hologramSpawnPoint2->transform().position();
    if (engine::GameObject* r = robot.get()) {
        engine::Transform& t = r->transform();
        // The stand may be far from the arena: while the camera blends away from the stand the robot
        // is brought to the gate, so that what the player watches is its step through the opening.
        if (engine::GameObject* g = gate.get()) {
            glm::vec3 through = end - g->transform().position();
            through.y = 0.0f;
            if (glm::length(through) > 1e-3f) {
                glm::vec3 runUp = g->transform().position() - glm::normalize(through) * kGateRunUp;
                runUp.y = t.position().y;
                t.SetPosition(runUp);
            }
        }
        links::RobotWalkAnimation(*r, true);
    }
    const float distance = robot ? glm::length(end - robot->transform().position()) : 0.0f;
    const float speed = std::max(robotWalkSpeed, distance / kLongestWalk);
    while (true) {
        engine::GameObject* r = robot.get();
        if (!r) break;
        engine::Transform& t = r->transform();
        const glm::vec3 to = end - t.position();
        const float left = glm::length(to);
        const float step = speed * engine().time().deltaTime();
        if (left <= step || left < 1e-4f) {
            t.SetPosition(end);
            break;
        }
        glm::vec3 flat(to.x, 0.0f, to.z);
        if (glm::length(flat) > 1e-4f) t.LookAt(t.position() + flat);
        t.SetPosition(t.position() + to / left * step);
        co_await engine::NextFrame{};
    }
    if (engine::GameObject* r = robot.get()) links::RobotWalkAnimation(*r, false);
    walking_ = false;
    BeginArena();
}

void GameManager::BeginArena() {
    links::AllowArenaRobotMove();
    isArena = true;
    // The robot-complete hint gives way to the arena hint now that the robot can move.
    endTutorial4();
    links::StartArrow();
    links::ShowRanking();
    LevelSpawnManager::DisableCurrentLevel();
}

void GameManager::GateOpen() {
    engine::GameObject* g = gate.get();
    if (!g) return;
    if (auto* animator = g->GetComponentInChildren<engine::Animator>(true)) animator->SetBool("gate", true);
    Sfx::Play("gate");
}

void GameManager::endTutorial4() { links::StopTutorial4(); }

void GameManager::GunSequence() {
    if (engine::GameObject* r = robot.get(); r && weaponHolder) links::GunSequence(*r, *weaponHolder);
}

}  // namespace game
