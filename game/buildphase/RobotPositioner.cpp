#include "game/buildphase/RobotPositioner.h"

#include "engine/core/Core.h"
#include "game/buildphase/GameManager.h"

namespace game {

RobotPositioner* RobotPositioner::Instance = nullptr;

void RobotPositioner::Awake() {
    if (!isRobot) return;
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
    if (GameManager::instance) GameManager::instance->SetCamera(gameObject());
}

void RobotPositioner::Start() {
    if (isRobot) return;
    const glm::vec3 here = transform().position();
    if (Instance) Instance->transform().SetPosition(here);
    if (GameManager::instance)
        if (engine::GameObject* spawn = GameManager::instance->hologramSpawnPoint.get())
            spawn->transform().SetPosition(here);
    gameObject().SetActive(false);
}

void RobotPositioner::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

}  // namespace game
