#include "game/buildphase/ViewrigController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/Core.h"
#include "engine/render/CameraRig.h"
#include "game/arena/LevelManager.h"
#include "game/buildphase/GameManager.h"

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
    if (Instance == this) Instance = nullptr;
}

void ViewrigController::StartRobotCam() {
    if (engine::GameObject* cam = playerCam.get()) cam->SetActive(false);
}

void ViewrigController::StartPlayerCam() {
    if (engine::GameObject* cam = playerCam.get()) cam->SetActive(true);
}

TwoShot FrameRobotAndEnemy(const glm::vec3& robot, const glm::vec3& enemy, float baseDistance,
                           float perUnit, float maxExtra) {
    glm::vec3 apart = enemy - robot;
    apart.y = 0.0f;  // the aim stays at the robot's height
    const float separation = glm::length(apart);
    TwoShot shot;
    shot.offset = apart * 0.5f;
    shot.distance = baseDistance + std::clamp(separation * perUnit, 0.0f, std::max(maxExtra, 0.0f));
    return shot;
}

void ArenaFraming::Start() {
    if (engine::VirtualCamera* cam = gameObject().GetComponent<engine::VirtualCamera>()) {
        baseOffset_ = cam->followOffset;
        baseDistance_ = cam->cameraDistance;
    }
}

void ArenaFraming::LateUpdate() {
    engine::VirtualCamera* cam = gameObject().GetComponent<engine::VirtualCamera>();
    if (!cam) return;
    TwoShot want{glm::vec3{0.0f}, baseDistance_};
    engine::Transform* robot = cam->follow.get();
    const GameManager* director = GameManager::instance;
    const LevelManager* arena = LevelManager::Instance;
    if (robot && director && director->robotWalking()) {
        glm::vec3 ahead = robot->forward();
        ahead.y = 0.0f;
        if (glm::dot(ahead, ahead) > 1e-6f) want.offset = glm::normalize(ahead) * walkLookAhead;
    } else if (robot && director && director->isArena && arena) {
        if (const engine::GameObject* enemy = arena->closestObject.get(); enemy && enemy->activeInHierarchy())
            want = FrameRobotAndEnemy(robot->position(), enemy->transform().position(), baseDistance_,
                                      perUnit, maxExtra);
    }
    const float t = 1.0f - std::exp(-std::max(ease, 0.0f) * engine().time().deltaTime());
    extraOffset_ += (want.offset - extraOffset_) * t;
    cam->followOffset = baseOffset_ + extraOffset_;
    cam->cameraDistance += (want.distance - cam->cameraDistance) * t;
}

}  // namespace game
