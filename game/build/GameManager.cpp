#include "game/build/GameManager.h"

#include "game/frame/SA.h"

namespace game {

GameManager* GameManager::instance = nullptr;
bool GameManager::canPlayHaptic = false;

void GameManager::Awake() { instance = this; }

void GameManager::Start() { UpdateMoneyText(); }

void GameManager::Update() { CheckHaptic(); }

void GameManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// Time accumulates only while canPlayHaptic is false. Clearing the flag therefore starts a wait of
// at least 0.1 s before it is raised again, and any time beyond 0.1 s is dropped rather than
// carried over.
void GameManager::CheckHaptic() {
    if (canPlayHaptic) return;
    hapticTime += engine().time().deltaTime();
    if (hapticTime >= 0.1f) {
        canPlayHaptic = true;
        hapticTime = 0.0f;
    }
}

void GameManager::EarnMoney(int amount) {
    if (!SA::SaveData) SA::SaveData = std::make_unique<game::SaveData>();
    SA::SaveData->money += amount;
    SA::Save();
    UpdateMoneyText();
}

void GameManager::UpdateMoneyText() {
    // Reads the save directly instead of through Save(), so a mere display shows 0 without
    // creating one.
    if (engine::Text* text = moneyText.get()) text->text = std::to_string(SA::SaveData ? SA::SaveData->money : 0);
}

}  // namespace game
