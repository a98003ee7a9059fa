/*
 * Each late frame the object's +z axis is turned away from the camera, with the camera's own up as
 * reference, so the label stays upright on screen even when the camera rolls.
 */
#include "game/arena/LookAtCamera.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"

namespace game {

void LookAtCamera::Start() { mainCamera = engine::RenderWorld::Of(engine()).mainCamera(); }

void LookAtCamera::LateUpdate() {
    engine::Component* cam = mainCamera.get();
    if (!cam) return;
    glm::vec3 forward = transform().position() - cam->transform().position();
    const float len = glm::length(forward);
    // At the camera's own position there is no direction, so the last rotation stays.
    if (len < 1e-6f) return;
    forward /= len;
    const glm::vec3 up = cam->transform().up();
    glm::vec3 right = glm::cross(up, forward);
    if (glm::length(right) < 1e-6f) return;  // looking straight along the camera's up axis
    right = glm::normalize(right);
    transform().SetRotation(glm::quat_cast(glm::mat3(right, glm::cross(forward, right), forward)));
}

}  // namespace game
