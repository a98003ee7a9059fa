#include "game/arena/PlayerTouchMovement.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/nav/Nav.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/arena/AnimationController.h"
#include "game/buildphase/FloatingJoy.h"
#include "game/buildphase/GameManager.h"
#include "game/frame/SA.h"

namespace game {

PlayerTouchMovement* PlayerTouchMovement::Instance = nullptr;

namespace {

// Canvas units per pixel of the joystick's canvas: the control works in pixels and writes the
// display in its canvas's units (1 on a pixel canvas).
float CanvasScale(const FloatingJoy& joy) {
    const engine::Canvas* canvas = joy.gameObject().GetComponentInParent<engine::Canvas>();
    return canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
}

}  // namespace

void PlayerTouchMovement::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
}

void PlayerTouchMovement::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void PlayerTouchMovement::Start() {
    if (!Player) Player = GetComponent<engine::NavMeshAgent>();
    if (engine::NavMeshAgent* agent = Player.get()) {
        _speed = agent->speed;
        // The control turns the robot itself (or Robot turns it to its target); the agent only
        // places it.
        agent->updateRotation = false;
    }
    if (!Joystick && GameManager::instance) Joystick = GameManager::instance->Joystick;
    if (!Joystick) Joystick = FloatingJoy::Instance;
}

void PlayerTouchMovement::OnEnable() {
    input_ = engine().FindSystem<engine::InputSystem>();
    if (!input_) {
        engine::Log::Warning("PlayerTouchMovement: no input system; the robot cannot be steered");
        return;
    }
    input_->EnableFingerEvents();
    downToken_ = input_->onFingerDown.Subscribe([this](const engine::Finger& f) { HandleFingerDown(f); });
    upToken_ = input_->onFingerUp.Subscribe([this](const engine::Finger& f) { HandleLoseFinger(f); });
    moveToken_ = input_->onFingerMove.Subscribe([this](const engine::Finger& f) { HandleFingerMove(f); });
}

void PlayerTouchMovement::OnDisable() {
    // The robot leaves the scene (destroyed) with a thumb still down: its stick goes with it.
    if (MovementFinger != 0) {
        MovementFinger = 0;
        MovementAmount = glm::vec2(0.0f);
        if (FloatingJoy* joy = Joystick.get()) joy->gameObject().SetActive(false);
    }
    if (!input_) return;
    input_->onFingerDown.Unsubscribe(downToken_);
    input_->onFingerUp.Unsubscribe(upToken_);
    input_->onFingerMove.Unsubscribe(moveToken_);
    input_->DisableFingerEvents();
    downToken_ = upToken_ = moveToken_ = {};
    input_ = nullptr;
}

glm::vec2 PlayerTouchMovement::ClampStartPosition(glm::vec2 startPosition, glm::vec2 joystickSize,
                                                  float screenHeight) {
    const glm::vec2 half = joystickSize * 0.5f;
    glm::vec2 p = startPosition;
    if (p.x < half.x) p.x = half.x;
    if (p.y < half.y)
        p.y = half.y;
    else if (p.y > screenHeight - half.y)
        p.y = screenHeight - half.y;
    return p;
}

glm::vec2 PlayerTouchMovement::ClampStartPosition(glm::vec2 startPosition) const {
    const float height = static_cast<float>(engine().platform().ScreenSize().y);
    return ClampStartPosition(startPosition, JoystickSize, height);
}

bool PlayerTouchMovement::Steerable() const {
    if (!canRobotMove || !SA::IsGame()) return false;
    const GameManager* director = GameManager::instance;
    return !director || director->isArena;
}

void PlayerTouchMovement::HandleFingerDown(const engine::Finger& finger) {
    StartMovement();
    if (MovementFinger != 0) return;
    if (!Steerable()) return;
    MovementFinger = finger.serial;
    MovementAmount = glm::vec2(0.0f);
    FloatingJoy* joy = Joystick.get();
    if (!joy) return;
    const float scale = CanvasScale(*joy);
    joy->gameObject().SetActive(true);
    if (engine::RectTransform* base = joy->BaseRect.get()) {
        base->SetSizeDelta(JoystickSize / scale);
        base->SetAnchoredPosition(ClampStartPosition(finger.screenPosition) / scale);
    }
}

void PlayerTouchMovement::HandleFingerMove(const engine::Finger& finger) {
    if (MovementFinger == 0 || finger.serial != MovementFinger) return;
    const float max = JoystickSize.x * 0.5f;
    FloatingJoy* joy = Joystick.get();
    const float scale = joy ? CanvasScale(*joy) : 1.0f;
    engine::RectTransform* base = joy ? joy->BaseRect.get() : nullptr;
    // The base's place in pixels (it was written in canvas units).
    const glm::vec2 basePixels =
        base ? base->anchoredPosition() * scale : ClampStartPosition(finger.startScreenPosition);
    const glm::vec2 d = finger.screenPosition - basePixels;
    const float length = glm::length(d);
    glm::vec2 knob = d;
    if (length > max) knob = length > 0.00001f ? d * (max / length) : glm::vec2(0.0f);
    if (joy)
        if (engine::RectTransform* k = joy->Knob.get()) k->SetAnchoredPosition(knob / scale);
    MovementAmount = max > 0.0f ? knob / max : glm::vec2(0.0f);
    Movement(true);
}

void PlayerTouchMovement::HandleLoseFinger(const engine::Finger& finger) {
    if (MovementFinger == 0 || finger.serial != MovementFinger) return;
    ReleaseStick();
}

void PlayerTouchMovement::ReleaseStick() {
    MovementFinger = 0;
    if (FloatingJoy* joy = Joystick.get()) {
        if (engine::RectTransform* k = joy->Knob.get()) k->SetAnchoredPosition(glm::vec2(0.0f));
        joy->gameObject().SetActive(false);
    }
    MovementAmount = glm::vec2(0.0f);
    if (engine::NavMeshAgent* agent = Player.get()) agent->SetVelocity(glm::vec3(0.0f));
    Movement(false);
    StopMovement();
}

void PlayerTouchMovement::LateUpdate() {
    if (MovementFinger != 0 && !Steerable()) ReleaseStick();
}

void PlayerTouchMovement::StartMovement() {
    if (engine::NavMeshAgent* agent = Player.get()) agent->speed = _speed;
}

void PlayerTouchMovement::StopMovement() {
    if (engine::NavMeshAgent* agent = Player.get()) {
        _speed = agent->speed;
        agent->speed = 0.0f;
    }
    MovementAmount = glm::vec2(0.0f);
}

void PlayerTouchMovement::Movement(bool move) {
    if (!canRobotMove) return;
    if (AnimationController* anim = animController.get()) {
        if (move)
            anim->Move();
        else
            anim->MoveStop();
    }
}

void PlayerTouchMovement::Update() {
    if (!canRobotMove) return;
    engine::NavMeshAgent* agent = Player.get();
    if (!agent) return;
    if (!agent->enabled()) {
        if (GameManager::instance && !GameManager::instance->isArena) return;
        agent->SetEnabled(true);  // joins the crowd where the robot stands now, on the arena's mesh
    }
    // The robot waited for the arena off the mesh (on the build area's stand) and was carried to
    // the arena's start: put its agent onto the mesh there. Tried once per place, so a robot that
    // stands off the mesh warns once rather than every frame.
    if (!agent->isOnNavMesh()) {
        // Before the arena the robot stands on the build area, where there is no mesh to join.
        if (GameManager::instance && !GameManager::instance->isArena) return;
        const glm::vec3 here = transform().position();
        if (!warpTried_ || glm::distance(here, warpedFrom_) > 0.01f) {
            warpTried_ = true;
            warpedFrom_ = here;
            agent->Warp(here);
        }
        if (!agent->isOnNavMesh()) return;
    }
    const float dt = engine().time().deltaTime();
    const float step = agent->speed * dt;
    const glm::vec3 offset(MovementAmount.x * step, 0.0f, MovementAmount.y * step);
    // A zero offset has no direction to look along: the robot keeps facing where it faced.
    if (canRotate && MovementFinger != 0 && glm::dot(offset, offset) > 1.0e-12f) {
        engine::Transform& t = transform();
        const glm::quat look = glm::quatLookAtLH(glm::normalize(offset), glm::vec3(0.0f, 1.0f, 0.0f));
        const float f = std::clamp(dt * 5.0f, 0.0f, 1.0f);
        glm::quat from = t.localRotation();
        if (glm::dot(from, look) < 0.0f) from = -from;  // the short way round
        t.SetLocalRotation(glm::normalize(glm::mix(from, look, f)));
    }
    agent->Move(offset);
}

}  // namespace game
