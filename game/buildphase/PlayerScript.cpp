#include "game/buildphase/PlayerScript.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Core.h"
#include "engine/input/InputSystem.h"
#include "engine/input/VirtualJoystick.h"
#include "engine/motion/Animator.h"
#include "engine/motion/TweenSystem.h"
#include "engine/render/ParticleSystem.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/levels/LevelBounds.h"
#include "game/frame/SA.h"

namespace game {

PlayerScript* PlayerScript::Instance = nullptr;

namespace {

// Stick deflections up to this length leave the heading alone.
constexpr float kDeadZone = 0.1f;
constexpr float kTiny = 1e-5f;
// Frames the vehicle keeps looking for the level's bounds before it settles for its own.
constexpr int kBoundsLooks = 60;
// Turning rate of a U-turn, radians per second: a full reversal takes about 0.25 s. Following the
// stick by the smoothing alone, a heading that points away from the stick turns ever more slowly the
// closer it is to opposite (and an exact reversal never turns), so the car would drive on the old way.
constexpr float kUTurnRate = 4.0f * glm::pi<float>();

// The heading `from` turned about world up towards `to` (both on the ground, unit length) by at
// most `maxAngle` radians, the shorter way round (counter-clockwise for an exact reversal). Sets
// `arrived` once the heading is on `to`.
glm::vec3 TurnTowards(const glm::vec3& from, const glm::vec3& to, float maxAngle, bool& arrived) {
    const float angle = std::atan2(from.z * to.x - from.x * to.z, glm::dot(from, to));
    arrived = std::fabs(angle) <= maxAngle;
    if (arrived) return to;
    const float step = angle > 0.0f ? maxAngle : -maxAngle;
    return glm::normalize(glm::angleAxis(step, glm::vec3(0.0f, 1.0f, 0.0f)) * from);
}

glm::vec3 NormalizedOrZero(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > kTiny ? v / length : glm::vec3(0.0f);
}

// The rotation that turns +z (forward) to `direction` with world up kept up; identity for zero.
glm::quat LookRotation(const glm::vec3& direction) {
    if (direction.x * direction.x + direction.z * direction.z <= kTiny * kTiny)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(std::atan2(direction.x, direction.z), glm::vec3(0.0f, 1.0f, 0.0f));
}

// Normalised linear interpolation along the shorter way.
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
    if (glm::dot(from, to) < 0.0f) to = -to;
    const glm::quat q = from * (1.0f - t) + to * t;
    const float length = glm::length(q);
    return length > kTiny ? q / length : to;
}

bool AnyHeld(const engine::InputSystem& input, int a, int b) {
    return input.GetKey(a) || input.GetKey(b);
}

}  // namespace

void PlayerScript::Awake() {
    Instance = this;
}

void PlayerScript::Start() {
    capacityToken_ = UpgradeManager::BuyCapacity.Subscribe([this] { HandleBuyCapacity(); });
    powerToken_ = UpgradeManager::BuyPower.Subscribe([this] { HandleBuyPower(); });
    ReadLevelBounds();
}

void PlayerScript::OnDestroy() {
    UpgradeManager::BuyCapacity.Unsubscribe(capacityToken_);
    UpgradeManager::BuyPower.Unsubscribe(powerToken_);
    capacityToken_ = powerToken_ = {};
    if (Instance == this) Instance = nullptr;
}

void PlayerScript::ReadLevelBounds() {
    if (boundsRead_ || !gameObject().scene()) return;
    const auto* bounds = gameObject().scene()->FindObjectOfType<content::LevelBounds>();
    if (!bounds) return;
    xClamp = bounds->xClamp;
    zClamp = bounds->zClamp;
    boundsRead_ = true;
}

glm::vec2 PlayerScript::StickDirection() const {
    if (const auto* input = engine().FindSystem<engine::InputSystem>()) {
        const glm::vec2 keys((AnyHeld(*input, engine::Key::Right, 'd') ? 1.0f : 0.0f) -
                                 (AnyHeld(*input, engine::Key::Left, 'a') ? 1.0f : 0.0f),
                             (AnyHeld(*input, engine::Key::Up, 'w') ? 1.0f : 0.0f) -
                                 (AnyHeld(*input, engine::Key::Down, 's') ? 1.0f : 0.0f));
        const float length = glm::length(keys);
        if (length > 0.0f) return length > 1.0f ? keys / length : keys;
    }
    if (const engine::VirtualJoystick* stick = joystick.get()) return stick->Direction();
    return glm::vec2(0.0f);
}

bool PlayerScript::Steering() const {
    const auto* input = engine().FindSystem<engine::InputSystem>();
    if (!input) return false;
    return input->GetMouseButton(0) || AnyHeld(*input, engine::Key::Right, 'd') ||
           AnyHeld(*input, engine::Key::Left, 'a') || AnyHeld(*input, engine::Key::Up, 'w') ||
           AnyHeld(*input, engine::Key::Down, 's');
}

void PlayerScript::SetCanMove(bool value) {
    if (engine::Animator* a = animator.get()) a->SetBool("canMove", value);
}

void PlayerScript::Update() {
    // The level may be placed after this vehicle's first frame; a scene without bounds is told once.
    if (!boundsRead_ && boundsLooks_ < kBoundsLooks) {
        ReadLevelBounds();
        if (!boundsRead_ && ++boundsLooks_ == kBoundsLooks)
            engine::Log::Warning("PlayerScript: the scene has no LevelBounds; the vehicle keeps its own x " +
                                 std::to_string(xClamp.x) + ".." + std::to_string(xClamp.y) + " and z " +
                                 std::to_string(zClamp.x) + ".." + std::to_string(zClamp.y));
    }
    const float dt = engine().time().deltaTime();

    const bool steering = Steering();
    if (steering) {
        const glm::vec2 stick = StickDirection();
        dir = glm::vec3(stick.x, 0.0f, stick.y);
        if (glm::length(dir) > kDeadZone) {
            const glm::vec3 n = NormalizedOrZero(dir);
            // The stick pulled back against the heading (more than a right angle away) starts a
            // U-turn, which runs until the heading has caught up with the stick.
            if (glm::dot(n, moveDir) < 0.0f) uTurn_ = true;
            if (uTurn_) {
                bool arrived = false;
                moveDir = TurnTowards(moveDir, n, kUTurnRate * dt, arrived);
                if (arrived) uTurn_ = false;
            } else {
                const float t = std::clamp(dt * joystickControlSpeed, 0.0f, 1.0f);
                moveDir = NormalizedOrZero(moveDir + (n - moveDir) * t);
            }
            SetCanMove(true);
        }
    } else if (wasSteering_) {
        moveDir = glm::vec3(0.0f);
        uTurn_ = false;
        SetCanMove(false);
    }
    wasSteering_ = steering;

    if (!SA::IsGame() || !canPlayerMove) return;
    if (engine::Transform* m = model.get())
        m->SetLocalRotation(
            Nlerp(m->localRotation(), LookRotation(dir), std::clamp(dt * rotateSpeed, 0.0f, 1.0f)));
    glm::vec3 p = transform().position() + moveDir * moveSpeed * dt;
    p.x = std::clamp(p.x, std::min(xClamp.x, xClamp.y), std::max(xClamp.x, xClamp.y));
    p.z = std::clamp(p.z, std::min(zClamp.x, zClamp.y), std::max(zClamp.x, zClamp.y));
    transform().SetPosition(p);
}

void PlayerScript::HandleBuyPower() {
    if (engine::ParticleSystem* p = buyPower.get()) p->Play();
}

void PlayerScript::HandleBuyCapacity() {
    engine::GameObject* m = magnet.get();
    if (!m) return;
    engine::DOPunchScale(m->transform(), glm::vec3(0.2f), 0.5f, 10, 1.0f);
    StartSequence(restartMagnet());
}

engine::Sequence PlayerScript::restartMagnet() {
    co_await engine::WaitForSeconds{0.5f};
    if (engine::GameObject* m = magnet.get()) engine::DOScale(m->transform(), glm::vec3(1.0f), 0.5f);
}

}  // namespace game
