// The director's calls into the vehicle, hologram, tutorial, goal arrow and arena classes, one small
// function each, so the director reads the same whichever of them a build contains. Each does
// nothing when its single instance is absent.
#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Core.h"

namespace game {

class GameManager;
class FloatingJoy;

namespace links {

// Weapon.weaponCollected (arena weapons).
engine::EventToken SubscribeWeaponCollected(std::function<void()> handler);
void UnsubscribeWeaponCollected(engine::EventToken token);

// Vehicle: camera switch, movement gate, magnet.
void StartPlayerCam();
void StartRobotCam();
void StopVehicle();
// PlayerScript.canPlayerMove of the vehicle; false without a vehicle.
bool VehicleCanMove(const engine::GameObject* vehicle);
void UpgradePartStage(int stageSkip);
int MagnetLoad();  // parts carried now (0 without a magnet)
void MagnetEnterDropArea();
// Hands over at once every part the magnet still holds (SetPart for each).
void MagnetDeliverAll();
void MagnetSetCapacity(int capacity);
FloatingJoy* JoystickOf(const GameManager& gm);

// The level's robot marker (RobotPositioner without isRobot) below `level`; false when it has none.
bool LevelRobotMarker(engine::GameObject& level, glm::vec3& position);

// Hologram robot.
engine::GameObject* HologramPlayerRobot();
void TurnOnHologramParts(int collected);
void HideHologram();

// Tutorial and goal arrow.
void StartTutorial4();
void StopTutorial4();
void StartArrow();
void SetArrowTarget(engine::Transform& target);

// Arena.
void SetArenaPlayer(engine::GameObject& robot);
void PrepareRobot(engine::GameObject& robot, int neededParts, int collected);
// Walk animation of a robot (its AnimationController), on or off.
void RobotWalkAnimation(engine::GameObject& robot, bool walking);
void AllowArenaRobotMove();
void StopArenaRobot();
void ShowRanking();
void GunSequence(engine::GameObject& robot, engine::GameObject& weaponHolder);

}  // namespace links
}  // namespace game
