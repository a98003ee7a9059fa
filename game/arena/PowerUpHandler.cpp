#include "game/arena/PowerUpHandler.h"

#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "game/arena/Robot.h"
#include "game/sound/Sfx.h"

namespace game {

namespace {

void PlayVfx(const engine::Ref<engine::ParticleSystem>& vfx) {
    if (engine::ParticleSystem* ps = vfx.get()) ps->Play();
}
void StopVfx(const engine::Ref<engine::ParticleSystem>& vfx) {
    if (engine::ParticleSystem* ps = vfx.get()) ps->Stop();
}

void ShowLook(const engine::Ref<engine::GameObject>& look, bool show) {
    if (engine::GameObject* go = look.get(); go && go->activeSelf() != show) go->SetActive(show);
}

}  // namespace

void PowerUpHandler::RefreshLooks() {
    // Indexed by the enum value, so it has room for shield 0, damageBoost 1 and fireRate 2; health
    // is 3 and must stay excluded below or it would write past the end.
    bool running[3] = {false, false, false};
    for (const Boost& b : boosts_)
        if (b.active && b.kind != PowerUPs::health) running[static_cast<int>(b.kind)] = true;
    ShowLook(shieldLook, running[static_cast<int>(PowerUPs::shield)]);
    ShowLook(damageLook, running[static_cast<int>(PowerUPs::damageBoost)]);
    ShowLook(firerateLook, running[static_cast<int>(PowerUPs::fireRate)]);
}

void PowerUpHandler::Awake() {
    if (!powerup) powerup = SO_PowerUP::Load(engine().resources());
    if (!robot) robot = GetComponent<Robot>();
}

// Counts slots rather than kinds: two shields running together count as 2.
std::size_t PowerUpHandler::activeBoosts() const {
    std::size_t n = 0;
    for (const Boost& b : boosts_) n += b.active ? 1 : 0;
    return n;
}

void PowerUpHandler::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!go.CompareTag("PowerUP")) return;
    // A pick-up already taken (two robots touching it in one step) gives nothing more.
    if (go.destroyed() || !go.activeSelf()) return;
    // The kind lives in the component; a tagged object without one changes nothing on the robot
    // but is still used up below.
    if (const PowerUP* pu = go.GetComponent<PowerUP>()) {
        switch (pu->powerUP) {
            case PowerUPs::shield:
                ShieldBoost();
                break;
            case PowerUPs::damageBoost:
                DamageBoost();
                break;
            case PowerUPs::fireRate:
                FireRate();
                break;
            case PowerUPs::health:
                Health();
                break;
        }
    }
    Sfx::Play("powerup");
    // Taken: it disappears at once. Switched off rather than destroyed, so taking one frees no object
    // slots during the fight (the engine's free list may grow, which allocates).
    go.SetActive(false);
}

// Returns a reference into boosts_, a fixed array that never moves its elements, so the caller can
// fill in restore after the slot has been set up.
PowerUpHandler::Boost& PowerUpHandler::StartBoost(PowerUPs kind, float length) {
    Boost* slot = nullptr;
    for (Boost& b : boosts_)
        if (!b.active) {
            slot = &b;
            break;
        }
    if (!slot) {
        // All slots busy: the boost nearest its end finishes now, as it would very soon anyway.
        slot = &boosts_.front();
        for (Boost& b : boosts_)
            if (b.remaining < slot->remaining) slot = &b;
        EndBoost(*slot);
    }
    slot->kind = kind;
    slot->remaining = length;
    slot->restore = 0.0f;
    slot->startFrame = engine().time().frameCount();
    slot->active = true;
    RefreshLooks();
    return *slot;
}

// The three starters read powerup unchecked; their callers have already returned if it is null.
PowerUpHandler::Boost& PowerUpHandler::StartShieldBoost() {
    return StartBoost(PowerUPs::shield, powerup->shieldLength);
}

PowerUpHandler::Boost& PowerUpHandler::StartDamageBoost() {
    return StartBoost(PowerUPs::damageBoost, powerup->damageBoostLength);
}

PowerUpHandler::Boost& PowerUpHandler::StartFireRate() { return StartBoost(PowerUPs::fireRate, powerup->rateLength); }

void PowerUpHandler::ShieldBoost() {
    Robot* r = robot.get();
    if (!r || !powerup) return;
    PlayVfx(shieldVFX);
    // Set rather than multiplied, so a second shield does not stack. Robot::TakeDamage divides by
    // this value: at 2, a hit of 30 costs 15 health.
    r->shieldMultiplication = powerup->shieldPower;
    StartShieldBoost();
}

void PowerUpHandler::DamageBoost() {
    Robot* r = robot.get();
    if (!r || !powerup) return;
    PlayVfx(damageVFX);
    // A boost on top of a running one restores half the boosted value, whatever the factor.
    const float restore = r->damageBoosted ? r->currentDamage * 0.5f : r->currentDamage;
    r->damageBoosted = true;
    // Multiplied only after restore was read. With 10 damage and a factor of 2, the first pick-up
    // stores 10 and leaves 20; a second one stores 20 * 0.5 = 10 and leaves 40.
    r->currentDamage *= powerup->damageBoostMultiplication;
    StartDamageBoost().restore = restore;
}

void PowerUpHandler::FireRate() {
    Robot* r = robot.get();
    if (!r || !powerup) return;
    PlayVfx(firerateVFX);
    fireRateMultiplication = powerup->rateMultiplication;
    // The robot's fireRate is the wait between attacks in seconds, so a boost divides it, and
    // multiplying undoes the running boost. With a wait of 1 s and a factor of 2, the first
    // pick-up stores 1 and leaves 0.5; the second stores 0.5 * 2 = 1 and leaves 0.25.
    const float restore = r->firerateBoosted ? r->fireRate * powerup->rateMultiplication : r->fireRate;
    r->firerateBoosted = true;
    r->fireRate /= powerup->rateMultiplication;
    StartFireRate().restore = restore;
}

void PowerUpHandler::Health() {
    Robot* r = robot.get();
    if (!r || !powerup) return;
    PlayVfx(heal);
    // The share is taken of the maximum, not of the current health: 25 percent on a maximum of 200
    // asks for 50, and Robot::Heal caps the result.
    if (r->CurrentHealth() != r->MaxHealth())
        r->Heal(static_cast<float>(powerup->HpHealPercantage) / 100.0f * static_cast<float>(r->MaxHealth()));
}

void PowerUpHandler::EndBoost(Boost& boost) {
    // Cleared before RefreshLooks, which would otherwise still count this boost and keep its look
    // on.
    boost.active = false;
    RefreshLooks();
    Robot* r = robot.get();
    if (!r) return;
    switch (boost.kind) {
        case PowerUPs::shield:
            r->shieldMultiplication = 1.0f;
            StopVfx(shieldVFX);
            break;
        case PowerUPs::damageBoost:
            r->damageBoosted = false;
            r->currentDamage = boost.restore;
            StopVfx(damageVFX);
            break;
        case PowerUPs::fireRate:
            r->firerateBoosted = false;
            r->fireRate = boost.restore;
            StopVfx(firerateVFX);
            break;
        case PowerUPs::health:
            break;
    }
}

void PowerUpHandler::Update() {
    const float dt = engine().time().deltaTime();
    const std::int64_t frame = engine().time().frameCount();
    // A boost's wait counts from the frame after its pick-up.
    for (Boost& b : boosts_) {
        if (!b.active || b.startFrame >= frame) continue;
        b.remaining -= dt;
        // The tolerance absorbs rounding from the repeated subtraction; a leftover of 0.00005 s
        // would otherwise hold the boost for one more frame.
        if (b.remaining <= 1e-4f) EndBoost(b);
    }
}

void PowerUpHandler::OnDisable() {
    // The robot was destroyed (or switched off): the boosts stop where they are, nothing is restored.
    for (Boost& b : boosts_) b.active = false;
    RefreshLooks();
}

}  // namespace game
