// PlayerSpawner: marks the vehicle's start in a level template; at its first frame it moves the
// vehicle there (x and z; the vehicle keeps its own height).
#pragma once

#include "engine/core/Component.h"

namespace game {

class PlayerSpawner : public engine::Component {
public:
    void Start() override;
};

}  // namespace game
