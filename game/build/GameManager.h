// GameManager: the level director of the game scene. This first cut holds the haptic rate limit, the
// money entry point and the money display; the build phase fills in the rest of the director.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/Text.h"

namespace game {

class GameManager : public engine::Component {
public:
    static GameManager* instance;
    // Permission for the next haptic pulse; closed until a director has run for 0.1 s.
    static bool canPlayHaptic;

    engine::Ref<engine::Text> moneyText;  // shows SaveData.money
    float hapticTime = 0.0f;             // game seconds since the gate closed

    // Changes and saves the money (negative for purchases), then refreshes the display.
    void EarnMoney(int amount);
    void UpdateMoneyText();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // Reopens the haptic gate once 0.1 s of game time has passed since it closed.
    void CheckHaptic();
};

}  // namespace game
