// OutlineHighlight: a coloured outline around the meshes of its object (and its children), drawn as
// an inverted hull: the meshes again, slightly larger, front faces culled, in the outline colour.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class OutlineHighlight : public Component {
public:
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    float outlineWidth = 0.04f;   // world units added around each mesh
    bool includeChildren = true;  // outline the renderers of child objects too

    ~OutlineHighlight() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int slot_ = -1;
};

}  // namespace engine
