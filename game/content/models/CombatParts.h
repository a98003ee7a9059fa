// Building blocks of the combat content shared by the enemy, weapon and rig builders: gun models,
// particle effects and the small looks-only components of pick-ups.
#pragma once

#include <limits>

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/render/Material.h"
#include "game/arena/PowerUP.h"
#include "game/arena/Weapons.h"

namespace engine {
class ParticleSystem;
}

namespace game::content::combat {

// One shared flat material per colour (lit, or unlit for lights and glows), made on first use.
std::shared_ptr<engine::Material> Flat(const glm::vec4& color, bool unlit = false);

// The gun model of a ranged weapon as a child "Gun/<weapon>" of `mount`, its barrel along the
// mount's −y (down the arm; forward once the shooting pose raises the arm). Length in world units
// to the muzzle is returned in `muzzle` (mount space).
engine::GameObject& BuildGun(engine::Scene& scene, engine::Transform& mount, Weapons weapon,
                             glm::vec3& muzzle);
// The same gun lying along +z, for pick-ups and galleries.
engine::GameObject& BuildGunDisplay(engine::Scene& scene, engine::Transform* parent, Weapons weapon);

// Particle effects, each a child object with a ParticleSystem (not playing).
engine::ParticleSystem& MuzzleFlash(engine::Scene& scene, engine::Transform& parent, glm::vec3 at,
                                    Weapons weapon);
engine::ParticleSystem& Explosion(engine::Scene& scene, engine::Transform& parent, glm::vec3 at);
engine::ParticleSystem& BreakBurst(engine::Scene& scene, engine::Transform& parent);
engine::ParticleSystem& HitSparks(engine::Scene& scene, engine::Transform& parent);
// Looping aura around a robot while a boost lasts (radius in world units).
engine::ParticleSystem& Aura(engine::Scene& scene, engine::Transform& parent, glm::vec3 at, glm::vec4 color,
                             float radius, bool looping);

// The look a running boost wears, readable at phone size (child of `parent`, built INACTIVE; the
// PowerUpHandler shows it while the boost lasts): the shield a blue bubble around the body, the
// damage boost a red double ring at the feet, the fire-rate boost a fast yellow ring at the waist.
// `bodySize` is the robot's body collider size, world units.
engine::GameObject& BoostLook(engine::Scene& scene, engine::Transform& parent, PowerUPs kind,
                              glm::vec3 bodySize);

// Registers the projectile, pick-up and effect-pool templates (part of RegisterCombatTemplates).
void RegisterWeaponTemplates(engine::Engine& engine);

// Turns its object about y and bobs it (pick-ups), in scaled time.
class Spin : public engine::Component {
public:
    float degreesPerSecond = 90.0f;
    float bobHeight = 0.15f;  // world units
    float bobPeriod = 1.6f;   // seconds
    void Start() override;
    void Update() override;

private:
    glm::vec3 rest_{0.0f};
    float t_ = 0.0f;
    // The turn of one frame, kept while the frame's angle stays the same (frames are alike).
    float stepDegrees_ = std::numeric_limits<float>::quiet_NaN();
    glm::quat step_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace game::content::combat
