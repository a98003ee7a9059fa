#include "game/arena/RobotParts.h"

#include <algorithm>

#include "engine/render/ParticleSystem.h"
#include "game/arena/ParticlePool.h"
#include "game/arena/Robot.h"
#include "game/buildphase/HologramParts.h"
#include "game/sound/Sfx.h"

namespace game {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& piece, bool shown) {
    if (engine::GameObject* go = piece.get()) go->SetActive(shown);
}

}  // namespace

void RobotParts::Awake() {
    canDestroy = static_cast<int>(leftArm.size() + rightArm.size());
    RegisterAnimationEvent("AttackAnim", [this] { AttackAnim(); });
}

void RobotParts::Start() {
    destroyParticle = leftDestroy;
    if (isPlayer) OpenParts();
}

// With 3 left and 2 right pieces, index 3 is rightArm[0] and index 5 gives null. An unset
// reference in range gives null too, so callers test the result.
engine::GameObject* RobotParts::ArmPiece(int index) const {
    const int left = static_cast<int>(leftArm.size());
    if (index < 0) return nullptr;
    if (index < left) return leftArm[static_cast<std::size_t>(index)].get();
    const int right = index - left;
    if (right < static_cast<int>(rightArm.size())) return rightArm[static_cast<std::size_t>(right)].get();
    return nullptr;
}

void RobotParts::OpenParts() {
    int open =
        HologramParts::Instance ? HologramParts::Instance->GetOpenParts() : static_cast<int>(allParts.size());
    // The hologram may count more pieces than this robot shows (or a negative number from bad data).
    open = std::clamp(open, 0, static_cast<int>(allParts.size()));
    const std::size_t legsAndBody = leftLeg.size() + rightLeg.size() + body.size();
    if (legsAndBody >= static_cast<std::size_t>(open)) {
        if (Robot* r = robot.get()) r->SwitchKicking();
        destroyed = canDestroy;
        armless_ = true;
    }
    unlit_.clear();
    for (std::size_t i = static_cast<std::size_t>(open); i < allParts.size(); ++i)
        unlit_.push_back(allParts[i]);
    for (std::size_t i = 0; i < allParts.size(); ++i) SetShown(allParts[i], static_cast<int>(i) < open);
}

bool RobotParts::Built(const engine::GameObject* piece) const {
    return std::none_of(unlit_.begin(), unlit_.end(),
                        [piece](const engine::Ref<engine::GameObject>& r) { return r.get() == piece; });
}

void RobotParts::BreakEffects() {
    Sfx::Play("limb_break");
    // Arm hits call this before breaking anything, so the effects appear at the previously taken
    // piece; body hits call it afterwards and get the fresh one.
    engine::GameObject* at = destroyParticle.get();
    const engine::Transform& spot = at ? at->transform() : transform();
    if (ParticlePool* pool = ParticlePool::Instance) {
        pool->PlayParticle(spot, color);
        pool->PlayHit(spot);
    }
    if (engine::ParticleSystem* vfx = hitVFX.get()) {
        vfx->transform().SetPosition(spot.position());
        vfx->Play();
    }
}

void RobotParts::TakeDamage(int count) {
    if (destroyed < canDestroy) {
        BreakEffects();
        // A hit worth c pieces breaks up to ceil(1.5 c): 2 for 1, 3 for 2, 5 for 3.
        const float limit = static_cast<float>(count) * 1.5f;
        if (limit <= 0.0f) return;
        for (int k = 1;; ++k) {
            engine::GameObject* piece = ArmPiece(destroyed);
            if (piece) {
                piece->SetActive(false);
                destroyParticle = piece;
            }
            ++destroyed;
            // With 3 left and 4 right pieces the threshold is 5, so the sixth broken piece takes
            // the gun.
            if (destroyed > GunThreshold()) {
                SetShown(gunHolder, false);
                if (Robot* r = robot.get()) r->SwitchKicking();
            }
            if (destroyed >= canDestroy) break;
            if (!(static_cast<float>(k) < limit)) break;
        }
        return;
    }
    for (int k = 0; k < count; ++k) {
        if (destroyedBody >= static_cast<int>(body.size())) return;  // nothing left to break
        if (engine::GameObject* piece = body[static_cast<std::size_t>(destroyedBody)].get()) {
            piece->SetActive(false);
            destroyParticle = piece;
        } else if (!body.empty()) {
            SetShown(body.front(), false);
        }
        ++destroyedBody;
    }
    BreakEffects();
}

void RobotParts::Heal(int count) {
    // A piece the robot was never built with stays off; the counts still step back as usual.
    auto show = [this](const engine::Ref<engine::GameObject>& piece) {
        if (Built(piece.get())) SetShown(piece, true);
    };
    int armCount = count;
    if (destroyedBody >= 1 && count >= 1) {
        for (int k = 1; k <= count; ++k) {
            destroyedBody = std::max(destroyedBody - 1, 0);
            if (destroyedBody < static_cast<int>(body.size()) &&
                body[static_cast<std::size_t>(destroyedBody)])
                show(body[static_cast<std::size_t>(destroyedBody)]);
            else if (!body.empty())
                show(body.front());
            if (destroyedBody == 0) {
                armCount = count - k + 1;
                break;
            }
        }
    }
    // A robot built without arms keeps every arm piece counted as broken: it grows no arms and gets
    // no gun back.
    if (armless_) return;
    const float limit = static_cast<float>(armCount) * 1.5f;
    if (limit <= 0.0f || destroyed <= 0) return;
    for (int k = 1;; ++k) {
        --destroyed;
        if (engine::GameObject* piece = ArmPiece(destroyed); piece && Built(piece)) piece->SetActive(true);
        if (destroyed <= GunThreshold()) {
            SetShown(gunHolder, true);
            // Back to the first weapon only as the gun arm returns (the step from kicking to the
            // threshold): a robot that never lost its gun keeps the weapon it picked up.
            if (destroyed == GunThreshold())
                if (Robot* r = robot.get()) r->StartWeapon();
        }
        if (destroyed <= 0) break;
        if (!(static_cast<float>(k) < limit)) break;
    }
}

void RobotParts::AttackAnim() {
    if (Robot* r = robot.get()) r->Minigun();
    if (engine::ParticleSystem* flash = muzzleFlash.get()) flash->Play();
}

}  // namespace game
