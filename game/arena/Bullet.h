// Bullet: the projectile of a ranged weapon — a physics body pushed toward the aim point it was fired
// at, hurting one combatant of the other side on contact. BulletPool keeps fired projectiles for reuse,
// so a fight creates each projectile object once and a shot allocates nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Core.h"

namespace engine {
class Rigidbody;
class ParticleSystem;
}  // namespace engine

namespace game {

class BulletPool;

class Bullet : public engine::Component {
public:
    // Seconds a projectile lives at most (scaled time).
    static constexpr float kLifetime = 4.0f;

    bool playerBullet = false;  // fired by the player's robot: hurts "RobotEnemy" only
    bool move = false;          // launched
    float damage = 0.0f;
    bool hit = false;  // it struck a combatant
    engine::Ref<engine::Transform> target;
    glm::vec3 vectorY{0.0f, 1.0f, 0.0f};
    glm::vec3 direction{0.0f};  // push direction, fixed at launch (not normalised)
    engine::Ref<engine::Rigidbody> rb;
    float bulletSpeed = 5.0f;                   // scale of the push
    engine::Ref<engine::ParticleSystem> trail;  // restarted at each launch (may be unset)

    // Launches toward `targetTransform` (captured as a weak reference) with `damageValue` per hit.
    void SetBullet(float damageValue, engine::Transform* targetTransform);
    void PlayerBullet() { playerBullet = true; }
    // Removes the projectile kLifetime seconds after its launch (the lifetime cap does it anyway).
    void DestroyObject() { life_ = 0.0f; }
    // Takes the projectile out of play at the end of this frame (back to its pool, or destroyed).
    void Remove() { removePending_ = true; }
    bool removePending() const { return removePending_; }
    float age() const { return life_; }

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    friend class BulletPool;
    // Clears the run-time state for the next launch.
    void ResetForReuse();

    float life_ = 0.0f;
    bool removePending_ = false;
    int poolEntry_ = -1;  // index of its template in BulletPool, -1: not pooled
};

// One per scene, made on first use. Projectiles of each template wait inactive below it.
class BulletPool : public engine::Component {
public:
    static BulletPool* Instance;

    // A launched-ready projectile of `templateName` at the pose: a waiting one, or a new one the first
    // time the pool runs dry. Null for an unknown template (reported once per name).
    static Bullet* Take(engine::Engine& engine, std::string_view templateName, const glm::vec3& position,
                        const glm::quat& rotation);
    // Creates `count` projectiles of the template now (inactive), so even the first shots reuse.
    static void Prewarm(engine::Engine& engine, std::string_view templateName, int count);
    // Projectiles of the template waiting for reuse.
    std::size_t waiting(std::string_view templateName) const;
    // Every projectile the pool ever created.
    std::size_t created() const { return created_; }

    void Return(Bullet& bullet);

    void Awake() override;
    void OnDestroy() override;

private:
    struct Entry {
        std::string name;
        std::vector<engine::Ref<Bullet>> free;
        bool missing = false;  // the template is unknown: reported once, then every shot is skipped
    };
    static BulletPool& Of(engine::Engine& engine);
    int EntryOf(std::string_view name);
    Bullet* Create(int entry, const glm::vec3& position, const glm::quat& rotation);

    std::vector<Entry> entries_;
    std::size_t created_ = 0;
};

}  // namespace game
