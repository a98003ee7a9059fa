// The player's vehicle in the game scene: the car with its magnet (and the two larger forms), the
// countdown on the same object, the goal arrow, the floating joystick, the virtual cameras of the
// intro, the vehicle, the robot stand and the arena, and the scene's robot positioner.
#pragma once

#include "engine/core/Core.h"

namespace engine {
class VirtualCamera;
class VirtualJoystick;
}  // namespace engine

namespace game {
class GameManager;
class PlayerScript;
class Magnet;
class QuestPointer;
class RobotPositioner;
class FloatingJoy;
class ViewrigController;
}  // namespace game

namespace game::content {

// What BuildVehicle made; everything is owned by the scene.
struct VehicleRefs {
    engine::GameObject* vehicle = nullptr;  // root: PlayerScript and LevelTimer
    PlayerScript* player = nullptr;
    Magnet* magnet = nullptr;
    QuestPointer* arrow = nullptr;
    RobotPositioner* standTarget = nullptr;  // the scene's positioner (isRobot)
    ViewrigController* viewrig = nullptr;
    engine::VirtualJoystick* joystick = nullptr;
    FloatingJoy* floatingJoy = nullptr;
    engine::VirtualCamera* introCam = nullptr;   // vCam2
    engine::VirtualCamera* standCam = nullptr;   // virtualCamera
    engine::VirtualCamera* playerCam = nullptr;  // follows the vehicle
    engine::VirtualCamera* robotCam = nullptr;   // vCamRobot
};

// Camera priorities: the intro above the robot stand, the vehicle camera above the stand while it
// is on, and the stand above the arena camera.
inline constexpr int kIntroCamPriority = 40;
inline constexpr int kPlayerCamPriority = 30;
inline constexpr int kStandCamPriority = 20;
inline constexpr int kRobotCamPriority = 10;
// Seconds of the blend from the robot stand to the arena camera (the rig's default is 2 s).
inline constexpr float kStandToArenaBlend = 0.6f;
// How far the vehicle camera sits from the car in the first form, world units, and how far ahead of
// the car it looks. A portrait screen sees about 31 degrees across, so at this distance the car
// takes about a seventh of the screen's width and the parts around it still read.
inline constexpr float kPlayerCamDistance = 22.0f;
inline constexpr float kPlayerCamLookAhead = 4.0f;
inline constexpr float kPlayerCamPitch = 55.0f;  // degrees below the horizon

// Builds everything above into `scene` and wires the director's vehicle, joystick and camera fields.
// A camera rig is put on the scene's "Main Camera" when it has none.
VehicleRefs BuildVehicle(engine::Scene& scene, GameManager& director);

}  // namespace game::content
