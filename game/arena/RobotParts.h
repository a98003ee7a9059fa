// RobotParts: a robot's limb pieces and how they break off and heal back — arm pieces first (the gun
// arm's loss switches the robot to kicking), then body pieces; healing returns them in reverse.
// On the player's robot it also shows only the pieces the hologram lit. Plays the break effects.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/motion/Animator.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class Robot;

// Receives the shooting animation's event "AttackAnim" (the Animator sits on the same object).
class RobotParts : public engine::Component, public engine::AnimationEventReceiver {
public:
    using Pieces = std::vector<engine::Ref<engine::GameObject>>;

    Pieces leftArm;   // in break order
    Pieces rightArm;  // in break order
    Pieces leftLeg;   // counted by OpenParts only
    Pieces rightLeg;
    Pieces body;  // in break order
    Pieces head;
    engine::Ref<engine::GameObject> leftDestroy;  // where the first break effects play
    engine::Ref<engine::GameObject> rightDestroy;
    engine::Ref<engine::GameObject> midDestroy;
    engine::Ref<engine::GameObject> destroyParticle;  // follows the latest piece taken
    engine::Ref<Robot> robot;
    int canDestroy = 0;                         // arm pieces: leftArm + rightArm, set at creation
    int destroyed = 0;                          // arm pieces broken now, 0..canDestroy
    int destroyedBody = 0;                      // body pieces broken now
    engine::Ref<engine::GameObject> gunHolder;  // may be unset
    Pieces allParts;                            // every showable piece, in the hologram's lighting order
    bool isPlayer = false;
    engine::Ref<engine::ParticleSystem> muzzleFlash;
    glm::vec4 color{1.0f};                       // start colour of the break particles
    engine::Ref<engine::ParticleSystem> hitVFX;  // may be unset

    // Breaks pieces for a hit worth `count` pieces (see the .cpp for the 1.5 × count rule).
    void TakeDamage(int count);
    // Puts back pieces for a heal worth `count` pieces, body first; only pieces the robot was built
    // with (on the player's robot: the pieces the hologram lit).
    void Heal(int count);
    int GetcanDestroy() const { return canDestroy; }
    // The player's first-frame selection of the pieces the hologram lit.
    void OpenParts();
    // Called by the shooting animation: one projectile and the muzzle flash.
    void AttackAnim();

    // Arm piece number i of the one sequence leftArm then rightArm (null when out of range).
    engine::GameObject* ArmPiece(int index) const;
    // More broken arm pieces than this means the gun arm is gone.
    int GunThreshold() const {
        return static_cast<int>(leftArm.size()) + static_cast<int>(rightArm.size()) / 2;
    }

    void Awake() override;
    void Start() override;

private:
    void BreakEffects();
    // False for a piece the hologram never lit: no heal shows it.
    bool Built(const engine::GameObject* piece) const;

    Pieces unlit_;          // pieces OpenParts left hidden (the player's robot only)
    bool armless_ = false;  // built without arms: no heal grows them or hands the gun back
};

}  // namespace game
