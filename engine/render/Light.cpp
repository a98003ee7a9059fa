/*
 * Lists the light in the RenderWorld while it is enabled, and takes its direction from the
 * transform's forward axis.
 */
#include "engine/render/Light.h"

#include "engine/core/Transform.h"
#include "engine/render/RenderWorld.h"

namespace engine {

glm::vec3 Light::direction() const { return glm::normalize(transform().forward()); }

Light::~Light() {
    if (slot_ >= 0) OnDisable();
}
void Light::OnEnable() { RenderWorld::Of(engine()).lights.Add(this, slot_); }
void Light::OnDisable() { RenderWorld::Of(engine()).lights.Remove(slot_); }

}  // namespace engine
