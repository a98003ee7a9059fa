// DamageTextScript: one pooled floating text. Shown by its pool, it moves its label up and scales it
// along two curves, faces the camera when its canvas is in the world, and hides when both curves are
// done.
#pragma once

#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/motion/AnimationCurve.h"

namespace engine {
class Text;
class RectTransform;
}  // namespace engine

namespace game {

class DamageTextScript : public engine::Component {
public:
    void Init();
    void StartShow(glm::vec3 position, std::string_view txt, glm::vec4 color, const engine::AnimationCurve& moveCurve,
                   const engine::AnimationCurve& scaleCurve, float speed);

    bool isActive() const { return active; }
    float curveTime() const { return t; }
    engine::Text* label() const { return txt; }

    void Update() override;

private:
    void MoveAndScale(float time);
    void LookToCamera();

    engine::Transform* tr = nullptr;
    engine::Transform* trMove = nullptr;
    engine::Text* txt = nullptr;
    bool active = false;
    float t = 0.0f;
    // The pool owns the curves and outlives its texts.
    const engine::AnimationCurve* moveCurve = nullptr;
    const engine::AnimationCurve* scaleCurve = nullptr;
    float moveCurveLength = 0.0f;
    float scaleCurveLength = 0.0f;
    float speed = 1.0f;
    bool isWorld = false;
    engine::Transform* trCamera = nullptr;
    engine::RectTransform* rect_ = nullptr;  // own rectangle on a screen-space canvas
    float canvasScale_ = 1.0f;
};

}  // namespace game
