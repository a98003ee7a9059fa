/*
 * Flies projectiles and recycles them. A shot gets a clean, active bullet from Take and then
 * launches it with SetBullet; Update pushes it and OnTriggerEnter deals the damage. Both only
 * request removal, which LateUpdate carries out by handing the bullet back to the pool or
 * destroying it. A bullet's poolEntry_ ties it to the entry of its template, whose free list holds
 * the inactive ones.
 */
#include "game/arena/Bullet.h"

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/arena/IDamagable.h"

namespace game {

BulletPool* BulletPool::Instance = nullptr;

namespace {

// Casting NaN or an out-of-range float to int is undefined, so NaN becomes 0 and huge values are
// clamped first. The fraction is dropped toward zero: 12.9 gives 12 and -12.9 gives -12.
int Truncate(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483647;
    if (v <= -2147483520.0f) return -2147483647;
    return static_cast<int>(v);
}

}  // namespace

// --- Bullet ---

void Bullet::Awake() {
    if (!rb) rb = GetComponent<engine::Rigidbody>();
}

// Call this after Take, whose reset would wipe the target and direction. The direction keeps its
// full length, so a target 10 units away gets twice the push of one 5 units away, and it is not
// updated when the target moves.
void Bullet::SetBullet(float damageValue, engine::Transform* targetTransform) {
    target = targetTransform;
    damage = damageValue;
    move = true;
    if (targetTransform) {
        direction = targetTransform->position() - transform().position();
        // Point the model (built along its local +z) down its flight, for the trail and the look.
        if (glm::dot(direction, direction) > 1e-8f) transform().LookAt(transform().position() + direction);
    }
    if (engine::ParticleSystem* t = trail.get()) {
        t->Clear();
        t->Play();
    }
}

void Bullet::ResetForReuse() {
    // The side is cleared too, so a shot of the player's must be marked with PlayerBullet again
    // after every Take.
    playerBullet = false;
    move = false;
    damage = 0.0f;
    hit = false;
    target.reset();
    direction = glm::vec3(0.0f);
    life_ = 0.0f;
    removePending_ = false;
    // Without this a reused body would start its next flight with the speed and spin of the last
    // one.
    if (engine::Rigidbody* body = rb.get()) {
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
    }
}

void Bullet::Update() {
    const float dt = engine().time().deltaTime();
    life_ += dt;
    if (life_ >= kLifetime) Remove();
    if (move && target) {
        if (engine::Rigidbody* body = rb.get()) body->AddForce(direction * bulletSpeed * dt);
        if (hit) Remove();
    } else if (!target) {
        // Covers a target that was never given or was destroyed in mid-flight: the bullet leaves
        // play without having hit.
        Remove();
    }
}

// Removal waits until here so that several requests in one frame, such as a hit and the lifetime
// cap, cause a single return. Returning a bullet twice would list it twice and let two shots share
// it.
void Bullet::LateUpdate() {
    if (!removePending_) return;
    removePending_ = false;
    if (poolEntry_ >= 0 && BulletPool::Instance) {
        BulletPool::Instance->Return(*this);
    } else {
        engine().Destroy(gameObject());
    }
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (go.CompareTag("Ground")) Remove();
    // A bullet passes over its own side: the player's ignores "Robot" and an enemy's ignores
    // "RobotEnemy".
    const bool hurts =
        (go.CompareTag("Robot") && !playerBullet) || (go.CompareTag("RobotEnemy") && playerBullet);
    if (!hurts) return;
    if (IDamagable* d = go.GetComponent<IDamagable>()) d->Damage(Truncate(damage));
    hit = true;
    Remove();
}

// --- BulletPool ---

void BulletPool::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
    entries_.reserve(8);
}

void BulletPool::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

BulletPool& BulletPool::Of(engine::Engine& engine) {
    if (Instance) return *Instance;
    engine::GameObject& go = engine.activeScene().CreateGameObject("BulletPool");
    BulletPool& pool =
        go.GetComponent<BulletPool>() ? *go.GetComponent<BulletPool>() : go.AddComponent<BulletPool>();
    Instance = &pool;  // also before its Awake runs (a scene still building holds notifications back)
    return pool;
}

// Bullets store the returned index, so entries may be appended but must not be removed or
// reordered. Appending can move the entries in memory; take references to them only after this
// call.
int BulletPool::EntryOf(std::string_view name) {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return static_cast<int>(i);
    entries_.push_back({std::string(name), {}});
    entries_.back().free.reserve(32);
    return static_cast<int>(entries_.size() - 1);
}

std::size_t BulletPool::waiting(std::string_view templateName) const {
    for (const Entry& e : entries_)
        if (e.name == templateName) return e.free.size();
    return 0;
}

Bullet* BulletPool::Create(int entry, const glm::vec3& position, const glm::quat& rotation) {
    Entry& e = entries_[static_cast<std::size_t>(entry)];
    if (e.missing) return nullptr;
    const std::string& name = e.name;
    if (!engine().templates().Has(name)) {
        engine::Log::Error("SA: projectile template \"" + name +
                           "\" is not registered; its shots are skipped");
        // Later calls for this name return at the check above without logging, even if the
        // template is registered afterwards.
        e.missing = true;
        return nullptr;
    }
    engine::GameObject* go = engine().templates().Instantiate(name, position, rotation, &transform());
    if (!go) return nullptr;
    Bullet* b = go->GetComponent<Bullet>();
    if (!b) {
        engine::Log::Error("SA: projectile template \"" + name + "\" has no Bullet on its root");
        engine().Destroy(*go);
        return nullptr;
    }
    // Return needs this index to file the bullet; with the default of -1 it would destroy it.
    b->poolEntry_ = entry;
    ++created_;
    return b;
}

Bullet* BulletPool::Take(engine::Engine& engine, std::string_view templateName, const glm::vec3& position,
                         const glm::quat& rotation) {
    BulletPool& pool = Of(engine);
    const int entry = pool.EntryOf(templateName);
    auto& free = pool.entries_[static_cast<std::size_t>(entry)].free;
    // Takes the most recently returned bullet first and drops dead references as it meets them.
    while (!free.empty()) {
        Bullet* b = free.back().get();
        free.pop_back();
        if (!b) continue;  // destroyed meanwhile (scene teardown)
        b->ResetForReuse();
        b->transform().SetPosition(position);
        b->transform().SetRotation(rotation);
        // Activated only after the reset and the new pose, so it does not become active where its
        // last flight ended.
        b->gameObject().SetActive(true);
        return b;
    }
    return pool.Create(entry, position, rotation);
}

// Adds to the pool rather than topping it up: two calls with a count of 8 create 16 bullets. It
// stops at the first failed creation.
void BulletPool::Prewarm(engine::Engine& engine, std::string_view templateName, int count) {
    BulletPool& pool = Of(engine);
    const int entry = pool.EntryOf(templateName);
    for (int i = 0; i < count; ++i) {
        Bullet* b = pool.Create(entry, pool.transform().position(), glm::quat(1, 0, 0, 0));
        if (!b) return;
        pool.Return(*b);
    }
}

void BulletPool::Return(Bullet& bullet) {
    if (bullet.poolEntry_ < 0 || bullet.poolEntry_ >= static_cast<int>(entries_.size())) {
        engine().Destroy(bullet.gameObject());
        return;
    }
    bullet.ResetForReuse();
    bullet.gameObject().SetActive(false);
    entries_[static_cast<std::size_t>(bullet.poolEntry_)].free.push_back(&bullet);
}

}  // namespace game
