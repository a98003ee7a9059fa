#include "game/build/ViewrigController.h"

#include "engine/core/Core.h"

namespace game {

ViewrigController* ViewrigController::Instance = nullptr;

void ViewrigController::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
}

void ViewrigController::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the real instance.
    if (Instance == this) Instance = nullptr;
}

void ViewrigController::StartRobotCam() {
    if (engine::GameObject* cam = playerCam.get()) cam->SetActive(false);
}

void ViewrigController::StartPlayerCam() {
    if (engine::GameObject* cam = playerCam.get()) cam->SetActive(true);
}

}  // namespace game
