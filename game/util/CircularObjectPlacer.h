// CircularObjectPlacer: a design aid that lays objects out evenly on a horizontal circle around its
// own object and can spin that object about its up axis. It does nothing on its own.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace game {

class CircularObjectPlacer : public engine::Component {
public:
    std::string objectToPlace;  // template name; nothing reads it
    int objectCount = 10;       // objects on the circle, >= 1 to place any
    float radius = 5.0f;        // world units
    // The objects to position (objectCount of them). A shorter list positions what it holds;
    // destroyed entries are skipped.
    std::vector<engine::Ref<engine::Transform>> objects;

private:
    friend class CircularObjectPlacerAccess;  // tests drive the private operations

    // Nothing fills `objects` from the template.
    void CreateObjects();
    // Entry i at own world position + (cos a, 0, sin a) × radius, a = i × 2π / objectCount: entry 0
    // on +x, the others towards +z.
    void UpdateObjectPositions();
    // Turns the own transform about its local up axis by rotationSpeed × frame delta degrees.
    void RotateObjects();

    float rotationSpeed = 1.0f;  // degrees per second
};

}  // namespace game
