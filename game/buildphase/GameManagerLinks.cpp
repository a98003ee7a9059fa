// Each call below names the class it joins and does nothing while that class's single instance is
// absent (tests, tools, a scene without an arena).
#include "game/buildphase/GameManagerLinks.h"

#include "game/arena/AnimationController.h"
#include "game/arena/LevelManager.h"
#include "game/arena/PlayerTouchMovement.h"
#include "game/arena/RankingList.h"
#include "game/arena/Robot.h"
#include "game/arena/Weapon.h"
#include "game/buildphase/FloatingJoy.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/HologramParts.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"
#include "game/buildphase/QuestPointer.h"
#include "game/buildphase/RobotPositioner.h"
#include "game/buildphase/TutorialManager.h"
#include "game/buildphase/ViewrigController.h"

namespace game::links {

engine::EventToken SubscribeWeaponCollected(std::function<void()> handler) {
    return Weapon::weaponCollected.Subscribe(std::move(handler));
}
void UnsubscribeWeaponCollected(engine::EventToken token) { Weapon::weaponCollected.Unsubscribe(token); }

void StartPlayerCam() {
    if (ViewrigController* rig = ViewrigController::Instance) rig->StartPlayerCam();
}
void StartRobotCam() {
    if (ViewrigController* rig = ViewrigController::Instance) rig->StartRobotCam();
}
void StopVehicle() {
    if (PlayerScript* vehicle = PlayerScript::Instance) vehicle->canPlayerMove = false;
}
bool VehicleCanMove(const engine::GameObject* vehicle) {
    PlayerScript* script = vehicle ? vehicle->GetComponent<PlayerScript>() : nullptr;
    if (!script) script = PlayerScript::Instance;
    return script && script->canPlayerMove;
}
void UpgradePartStage(int stageSkip) {
    if (Magnet* magnet = Magnet::Instance) magnet->UpgradePartStage(stageSkip);
}
int MagnetLoad() { return Magnet::Instance ? Magnet::Instance->collectedAmount : 0; }
void MagnetEnterDropArea() {
    if (Magnet* magnet = Magnet::Instance) magnet->EnterDropArea();
}
void MagnetDeliverAll() {
    if (Magnet* magnet = Magnet::Instance) magnet->DeliverAll();
}
void MagnetSetCapacity(int capacity) {
    if (Magnet* magnet = Magnet::Instance) magnet->SetCapacity(capacity);
}
FloatingJoy* JoystickOf(const GameManager& gm) { return gm.Joystick.get(); }

bool LevelRobotMarker(engine::GameObject& level, glm::vec3& position) {
    std::vector<RobotPositioner*> markers;
    level.GetComponentsInChildren(markers, /*includeInactive=*/true);
    for (RobotPositioner* m : markers) {
        if (m->isRobot) continue;
        position = m->transform().position();
        return true;
    }
    return false;
}

engine::GameObject* HologramPlayerRobot() {
    return HologramParts::Instance ? HologramParts::Instance->playerRobot.get() : nullptr;
}
void TurnOnHologramParts(int collected) {
    if (HologramParts* holo = HologramParts::Instance) holo->TurnOnParts(collected);
}
void HideHologram() {
    HologramParts* holo = HologramParts::Instance;
    if (!holo) return;
    if (engine::GameObject* g = holo->holoRobot.get()) g->SetActive(false);
    if (engine::GameObject* g = holo->nonholo.get()) g->SetActive(false);
}

void StartTutorial4() {
    if (TutorialManager* t = TutorialManager::Instance) t->StartTutorial4();
}
void StopTutorial4() {
    if (TutorialManager* t = TutorialManager::Instance) t->StopTutorial4();
}
void StartArrow() {
    if (QuestPointer* arrow = QuestPointer::Instance) arrow->StartArrow();
}
void SetArrowTarget(engine::Transform& target) {
    if (QuestPointer* arrow = QuestPointer::Instance) arrow->targetPosition = target;
}

void SetArenaPlayer(engine::GameObject& robot) {
    if (LevelManager* arena = LevelManager::Instance) arena->player = &robot;
}
void PrepareRobot(engine::GameObject& robot, int neededParts, int collected) {
    if (Robot* r = robot.GetComponent<Robot>()) {
        r->UpdateDamage();
        r->SetHPupgrade(neededParts, collected);
    }
}
void RobotWalkAnimation(engine::GameObject& robot, bool walking) {
    if (AnimationController* anim = robot.GetComponentInChildren<AnimationController>(true)) {
        if (walking)
            anim->Move();
        else
            anim->MoveStop();
    }
}
void AllowArenaRobotMove() {
    if (PlayerTouchMovement* touch = PlayerTouchMovement::Instance) touch->canRobotMove = true;
}
void StopArenaRobot() {
    if (PlayerTouchMovement* touch = PlayerTouchMovement::Instance) touch->canRobotMove = false;
}
void ShowRanking() {
    if (RankingList* ranks = RankingList::Instance) {
        ranks->AddPlayer();
        ranks->TurnOnRanks();
    }
}
void GunSequence(engine::GameObject& robot, engine::GameObject& weaponHolder) {
    Robot* r = robot.GetComponent<Robot>();
    if (!r || r->selectedWeapon != Weapons::punch) return;
    if (engine::Transform* first = weaponHolder.transform().GetChild(0))
        if (Weapon* w = first->gameObject().GetComponent<Weapon>()) w->PlayAnim();
    weaponHolder.SetActive(false);
}

}  // namespace game::links
