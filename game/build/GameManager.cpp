#include "game/build/GameManager.h"

#include "game/frame/SA.h"

namespace game {

GameManager* GameManager::instance = nullptr;
bool GameManager::canPlayHaptic = false;

void GameManager::Awake() { instance = this; }

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void GameManager::EarnMoney(int amount) {
    if (!SA::SaveData) SA::SaveData = std::make_unique<game::SaveData>();
    SA::SaveData->money += amount;
    SA::Save();
}

}  // namespace game
