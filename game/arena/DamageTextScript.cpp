#include "game/arena/DamageTextScript.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

namespace {

// Rotation whose forward (+z) runs along `forward`, with `up` kept as close as possible.
glm::quat LookRotation(glm::vec3 forward, glm::vec3 up) {
    const float len = glm::length(forward);
    // Too short to have a direction; the identity rotation avoids dividing by zero.
    if (len < 1e-6f) return glm::quat(1, 0, 0, 0);
    forward /= len;
    glm::vec3 right = glm::cross(up, forward);
    // When up is parallel to forward their cross product vanishes. With both at (0, 1, 0), the z
    // axis steps in and gives right = (-1, 0, 0).
    if (glm::length(right) < 1e-6f) right = glm::cross(glm::vec3(0, 0, 1), forward);
    right = glm::normalize(right);
    const glm::vec3 u = glm::cross(forward, right);
    return glm::quat_cast(glm::mat3(right, u, forward));
}

}  // namespace

void DamageTextScript::Init() {
    tr = &transform();
    txt = nullptr;
    for (engine::Transform* c : tr->children())
        if ((txt = c->gameObject().GetComponentInChildren<engine::Text>(true))) break;
    trMove = txt ? &txt->transform() : nullptr;
    if (txt) txt->EditText().reserve(32);  // texts up to that length reuse the buffer
    if (engine::Camera* cam = engine::RenderWorld::Of(engine()).mainCamera()) trCamera = &cam->transform();
    isWorld = false;
    canvasScale_ = 1.0f;
    if (auto* canvas = gameObject().GetComponentInParent<engine::Canvas>()) {
        isWorld = canvas->renderMode() == engine::RenderMode::WorldSpace;
        // The root canvas decides the pixel scale.
        engine::Canvas* root = canvas;
        for (engine::Transform* t = canvas->transform().parent(); t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<engine::Canvas>()) root = c;
        canvasScale_ = root->scaleFactor() > 0.0f ? root->scaleFactor() : 1.0f;
    }
    rect_ = GetComponent<engine::RectTransform>();
    if (rect_ && !isWorld) {
        // Placed by window pixels from the lower left corner of the pool's rectangle.
        rect_->SetAnchorMin(glm::vec2(0.0f));
        rect_->SetAnchorMax(glm::vec2(0.0f));
        rect_->SetPivot(glm::vec2(0.5f));
    }
}

void DamageTextScript::StartShow(glm::vec3 position, std::string_view text, glm::vec4 color,
                                 const engine::AnimationCurve& move, const engine::AnimationCurve& scale, float spd) {
    gameObject().SetActive(true);
    if (rect_ && !isWorld) {
        // The canvas's pixel scale may have changed since Init (a resized window).
        if (auto* canvas = gameObject().GetComponentInParent<engine::Canvas>(); canvas && canvas->scaleFactor() > 0.0f)
            canvasScale_ = canvas->scaleFactor();
        rect_->SetAnchoredPosition(glm::vec2(position) / canvasScale_);
    } else if (tr) {
        tr->SetPosition(position);
    }
    if (txt) {
        txt->SetText(text);
        txt->SetColor(color);
    }
    moveCurve = &move;
    scaleCurve = &scale;
    moveCurveLength = move.lastKeyTime();
    scaleCurveLength = scale.lastKeyTime();
    LookToCamera();
    MoveAndScale(0.0f);
    speed = spd;
    t = 0.0f;
    active = true;
}

void DamageTextScript::Update() {
    if (!active) return;
    LookToCamera();
    t += engine().time().deltaTime() * speed;
    MoveAndScale(t);
    // The longer curve decides. With lengths 0.5 and 0.8 at speed 2, the text hides after 0.4 s.
    if (t >= moveCurveLength && t >= scaleCurveLength) {
        active = false;
        gameObject().SetActive(false);
    }
}

void DamageTextScript::MoveAndScale(float time) {
    if (!trMove || !moveCurve || !scaleCurve) return;
    trMove->SetLocalPosition(glm::vec3(0.0f, moveCurve->Evaluate(time), 0.0f));
    trMove->SetLocalScale(glm::vec3(scaleCurve->Evaluate(time)));
}

void DamageTextScript::LookToCamera() {
    if (!isWorld || !tr || !trCamera) return;
    // The direction runs from the camera to the text, so +z points away from the viewer.
    tr->SetRotation(LookRotation(tr->position() - trCamera->position(), glm::vec3(0, 1, 0)));
}

}  // namespace game
