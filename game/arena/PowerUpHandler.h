// PowerUpHandler: applies the power-ups its robot walks into — a timed shield, damage boost or faster
// attack, or an instant heal — from the SO_PowerUP tuning, with an effect running while a boost lasts.
#pragma once

#include <array>
#include <memory>

#include "engine/core/Core.h"
#include "game/arena/PowerUP.h"
#include "game/arena/SO_PowerUP.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class Robot;

class PowerUpHandler : public engine::Component {
public:
    // Boosts that can run at once; one more replaces the one closest to its end (never reached in play:
    // the arena holds a handful of pick-ups).
    static constexpr std::size_t kMaxBoosts = 16;

    engine::Ref<Robot> robot;
    std::shared_ptr<const SO_PowerUP> powerup;  // null: loaded from "SO_PowerUP" at creation
    float fireRateMultiplication = 1.0f;        // the latest fire-rate boost's factor
    engine::Ref<engine::ParticleSystem> shieldVFX;
    engine::Ref<engine::ParticleSystem> damageVFX;
    engine::Ref<engine::ParticleSystem> firerateVFX;
    engine::Ref<engine::ParticleSystem> heal;
    // Shown exactly while a boost of that kind runs (optional).
    engine::Ref<engine::GameObject> shieldLook;
    engine::Ref<engine::GameObject> damageLook;
    engine::Ref<engine::GameObject> firerateLook;

    void ShieldBoost();
    void DamageBoost();
    void FireRate();
    void Health();

    // Boosts running now (for tests and the HUD).
    std::size_t activeBoosts() const;

    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

private:
    // One running boost: the sequence's wait, and the value it restores at its end.
    struct Boost {
        PowerUPs kind = PowerUPs::shield;
        float remaining = 0.0f;  // scaled seconds left
        float restore = 0.0f;
        std::int64_t startFrame = 0;  // the wait starts counting in the frame after this one
        bool active = false;
    };
    Boost& StartBoost(PowerUPs kind, float length);
    // The three timed boosts, each a slot of the fixed table rather than a coroutine, so a pick-up
    // allocates nothing; the wait lengths come from the power-up tuning.
    Boost& StartShieldBoost();
    Boost& StartDamageBoost();
    Boost& StartFireRate();
    void EndBoost(Boost& boost);
    // Each boost look shows while a boost of its kind runs.
    void RefreshLooks();

    std::array<Boost, kMaxBoosts> boosts_{};
};

}  // namespace game
