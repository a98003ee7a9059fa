#include "game/arena/ParticlePool.h"

#include "engine/render/ParticleSystem.h"

namespace game {

ParticlePool* ParticlePool::Instance = nullptr;

namespace {

// Moves the pool entry at `cursor` to the spawn point and restarts it; the cursor then moves on,
// wrapping at the end. An empty pool, or an entry whose object is gone, plays nothing.
engine::ParticleSystem* TakeNext(std::vector<engine::Ref<engine::GameObject>>& pool, int& cursor,
                                 const engine::Transform& spawnPos) {
    if (pool.empty()) return nullptr;
    if (cursor < 0 || cursor >= static_cast<int>(pool.size())) cursor = 0;
    engine::GameObject* go = pool[static_cast<std::size_t>(cursor)].get();
    cursor = (cursor + 1) % static_cast<int>(pool.size());
    if (!go) return nullptr;
    if (!go->activeSelf()) go->SetActive(true);
    go->transform().SetPosition(spawnPos.position());
    return go->GetComponent<engine::ParticleSystem>();
}

}  // namespace

void ParticlePool::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
}

void ParticlePool::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ParticlePool::PlayParticle(const engine::Transform& spawnPos, const glm::vec4& color) {
    if (engine::ParticleSystem* ps = TakeNext(particles, currentParticle, spawnPos)) {
        ps->startColor = color;
        ps->Play();
    }
}

void ParticlePool::PlayHit(const engine::Transform& spawnPos) {
    if (engine::ParticleSystem* ps = TakeNext(hitVFX, currentHit, spawnPos)) ps->Play();
}

}  // namespace game
