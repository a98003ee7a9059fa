// Each call below names the class it joins. Until that class is part of the build the call does
// nothing (marked "not in the build yet").
#include "game/build/GameManagerLinks.h"

#include "game/build/GameManager.h"

namespace game::links {

engine::EventToken SubscribeWeaponCollected(std::function<void()> /*handler*/) {
    return {};  // Weapon: not in the build yet
}
void UnsubscribeWeaponCollected(engine::EventToken /*token*/) {}

void StartPlayerCam() {}      // ViewrigController: not in the build yet
void StartRobotCam() {}       // ViewrigController: not in the build yet
void StopVehicle() {}         // PlayerScript: not in the build yet
bool VehicleCanMove(const engine::GameObject* /*vehicle*/) { return false; }
void UpgradePartStage(int /*stageSkip*/) {}  // Magnet: not in the build yet
int MagnetLoad() { return 0; }
void MagnetEnterDropArea() {}
void MagnetSetCapacity(int /*capacity*/) {}
FloatingJoy* JoystickOf(const GameManager& /*gm*/) { return nullptr; }  // FloatingJoy: not in the build yet

engine::GameObject* HologramPlayerRobot() { return nullptr; }  // HologramParts: not in the build yet
void TurnOnHologramParts(int /*collected*/) {}
void HideHologram() {}

void StartTutorial4() {}  // TutorialManager: not in the build yet
void StopTutorial4() {}
void StartArrow() {}  // QuestPointer: not in the build yet
void SetArrowTarget(engine::Transform& /*target*/) {}

void SetArenaPlayer(engine::GameObject& /*robot*/) {}  // LevelManager: not in the build yet
void PrepareRobot(engine::GameObject& /*robot*/, int /*neededParts*/, int /*collected*/) {}  // Robot
void AllowArenaRobotMove() {}  // PlayerTouchMovement: not in the build yet
void StopArenaRobot() {}
void ShowRanking() {}  // RankingList: not in the build yet
void GunSequence(engine::GameObject& /*robot*/, engine::GameObject& /*weaponHolder*/) {}

}  // namespace game::links
