#include "game/buildphase/PlayerSpawner.h"

#include "engine/core/Core.h"
#include "game/buildphase/GameManager.h"

namespace game {

void PlayerSpawner::Start() {
    if (!GameManager::instance) return;
    engine::GameObject* vehicle = GameManager::instance->player.get();
    if (!vehicle) return;
    const glm::vec3 here = transform().position();
    const glm::vec3 was = vehicle->transform().position();
    vehicle->transform().SetPosition({here.x, was.y, here.z});
}

}  // namespace game
