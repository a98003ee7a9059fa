#include "game/util/CircularObjectPlacer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"

namespace game {

void CircularObjectPlacer::CreateObjects() {}

void CircularObjectPlacer::UpdateObjectPositions() {
    if (objects.empty() || objectCount < 1) return;
    const glm::vec3 centre = transform().position();
    // A list shorter than objectCount positions what it holds.
    const std::size_t count = std::min(objects.size(), static_cast<std::size_t>(objectCount));
    for (std::size_t i = 0; i < count; ++i) {
        engine::Transform* t = objects[i].get();
        if (!t) continue;
        // Dividing by objectCount, not count, keeps the spacing fixed: with objectCount 4 and two
        // entries, they sit at 0 and 90 degrees.
        const float angle =
            (static_cast<float>(i) * glm::pi<float>() * 2.0f) / static_cast<float>(objectCount);
        t->SetPosition(centre + glm::vec3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius));
    }
}

void CircularObjectPlacer::RotateObjects() {
    const float degrees = rotationSpeed * engine().time().deltaTime();
    engine::Transform& t = transform();
    t.SetLocalRotation(
        glm::normalize(t.localRotation() * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0))));
}

}  // namespace game
