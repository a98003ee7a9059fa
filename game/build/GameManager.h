// GameManager: the level director of the game scene. This first cut holds the haptic gate the
// frame's vibration service consults and the money entry point; the build phase fills in the rest.
#pragma once

#include "engine/core/Core.h"

namespace game {

class GameManager : public engine::Component {
public:
    static GameManager* instance;
    // Permission for the next haptic pulse; closed until a director has run for 0.1 s.
    static bool canPlayHaptic;

    // Changes and saves the money (negative for purchases).
    void EarnMoney(int amount);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
