// CircleSpawner: a design aid holding the settings of a circle of spawned objects (template, count,
// radius). It does nothing on its own.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace game {

class CircleSpawner : public engine::Component {
public:
    std::string spawnObject;  // template name
    int numberOfObjects = 20;
    float radius = 5.0f;  // world units
};

}  // namespace game
