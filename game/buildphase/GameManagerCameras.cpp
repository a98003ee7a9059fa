// The director's camera operations: which objects the robot-stand and arena cameras follow, and how
// far the vehicle camera pulls back as the magnet grows.
#include "engine/render/CameraRig.h"
#include "game/buildphase/GameManager.h"

namespace game {

namespace {
// World units the vehicle camera moves back for the two-head form and for the crane form.
constexpr float kStage2PullBack = 2.0f;
constexpr float kStage3PullBack = 4.0f;
}  // namespace

void GameManager::SetCamera(engine::GameObject& target) {
    if (engine::VirtualCamera* cam = virtualCamera.get()) cam->Follow(&target.transform());
}

void GameManager::SetCameraRobot(engine::GameObject& target) {
    if (engine::VirtualCamera* cam = vCamRobot.get()) cam->Follow(&target.transform());
}

void GameManager::ChangeCameraStg1() {
    if (engine::VirtualCamera* cam = playerCam.get()) cam->cameraDistance += kStage2PullBack;
}

void GameManager::ChangeCameraStg2() {
    if (engine::VirtualCamera* cam = playerCam.get()) cam->cameraDistance += kStage3PullBack;
}

}  // namespace game
