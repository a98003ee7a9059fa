// LevelBounds: the rectangle of a level the vehicle may drive in, carried by the level's root.
// The vehicle reads it at its first frame and clamps its world x and z into it.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace game::content {

struct LevelBounds : engine::Component {
    glm::vec2 xClamp{-50.0f, 50.0f};  // (min, max) world x, world units; min < max
    glm::vec2 zClamp{-50.0f, 22.0f};  // (min, max) world z, world units; min < max
};

}  // namespace game::content
