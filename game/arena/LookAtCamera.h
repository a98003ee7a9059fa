// LookAtCamera: keeps its object turned so its back faces the main camera (labels over objects in the
// world read correctly), after every per-frame tick.
#pragma once

#include "engine/core/Core.h"

namespace game {

class LookAtCamera : public engine::Component {
public:
    void Start() override;
    void LateUpdate() override;

private:
    engine::Ref<engine::Component> mainCamera;  // the main camera component
};

}  // namespace game
