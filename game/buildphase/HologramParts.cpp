#include "game/buildphase/HologramParts.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "game/buildphase/GameManager.h"
#include "game/frame/SA.h"
#include "game/sound/Sfx.h"

namespace game {

HologramParts* HologramParts::Instance = nullptr;

void HologramParts::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
}

void HologramParts::Start() {
    if (destroyed()) return;
    Subscribe();
    // The burst pool: made once here, played in turn at each delivery.
    if (!spawnParticles.empty() && engine().templates().Has(spawnParticles)) {
        bursts_.reserve(kBurstPool);
        for (int i = 0; i < kBurstPool; ++i) {
            engine::GameObject* burst =
                engine().templates().Instantiate(spawnParticles, transform().position());
            if (!burst) break;
            bursts_.emplace_back(burst);
        }
    } else if (!spawnParticles.empty()) {
        engine::Log::Warning("HologramParts: burst template '" + spawnParticles +
                             "' is not registered; deliveries play no burst");
    }
}

void HologramParts::Subscribe() {
    if (subscribed_) return;
    subscribed_ = true;
    startToken_ = SA::onStart.Subscribe([this] { ReleaseRobot(); });
    sizeToken_ = GameManager::robotSize.Subscribe([this] { SetSize(); });
}

void HologramParts::Unsubscribe() {
    if (!subscribed_) return;
    subscribed_ = false;
    SA::onStart.Unsubscribe(startToken_);
    GameManager::robotSize.Unsubscribe(sizeToken_);
}

void HologramParts::OnDisable() {
    Unsubscribe();
}

void HologramParts::OnDestroy() {
    Unsubscribe();
    if (Instance == this) Instance = nullptr;
}

void HologramParts::SetSize() {
    if (GameManager::instance) totalNeededParts = GameManager::instance->TotalNeededParts;
    // A need of zero (or less) would divide by zero: no delivery can light a share then, and the
    // first delivery already meets the need, which lights every piece.
    partValue_ = totalNeededParts > 0
                     ? static_cast<float>(holoParts.size()) / static_cast<float>(totalNeededParts)
                     : 0.0f;
}

void HologramParts::TurnOnParts(int collectedParts) {
    openParts_ = static_cast<int>(partValue_ * static_cast<float>(collectedParts));
    collectedParts_ = collectedParts;
    Pending p;
    p.due = engine().time().time() + kDelay;
    if (engine::Transform* at = SpawnLocation())
        p.burstAt = at->position();
    else
        p.burstAt = transform().position();
    if (pendingCount_ == static_cast<int>(pending_.size())) {
        // Ring full: the oldest delivery runs now rather than being dropped.
        const Pending oldest = pending_[static_cast<std::size_t>(pendingHead_)];
        pendingHead_ = (pendingHead_ + 1) % static_cast<int>(pending_.size());
        --pendingCount_;
        RunPending(oldest);
    }
    const int tail = (pendingHead_ + pendingCount_) % static_cast<int>(pending_.size());
    pending_[static_cast<std::size_t>(tail)] = p;
    ++pendingCount_;
}

void HologramParts::Update() {
    const double now = engine().time().time();
    while (pendingCount_ > 0) {
        const Pending& p = pending_[static_cast<std::size_t>(pendingHead_)];
        if (p.due > now + 1e-9) break;
        const Pending due = p;
        pendingHead_ = (pendingHead_ + 1) % static_cast<int>(pending_.size());
        --pendingCount_;
        RunPending(due);
    }
}

void HologramParts::RunPending(const Pending& p) {
    Sfx::Play("piece_light");
    PlayParticle(p.burstAt);
    TurnOnPartsDelayed();
}

void HologramParts::PlayParticle(const glm::vec3& position) {
    if (bursts_.empty()) return;
    for (std::size_t tries = 0; tries < bursts_.size(); ++tries) {
        engine::GameObject* burst = bursts_[static_cast<std::size_t>(nextBurst_)].get();
        nextBurst_ = (nextBurst_ + 1) % static_cast<int>(bursts_.size());
        if (!burst) continue;
        burst->transform().SetPosition(position);
        burst->transform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (auto* ps = burst->GetComponentInChildren<engine::ParticleSystem>(true)) ps->Play();
        return;
    }
}

void HologramParts::TurnOnPartsDelayed() {
    if (collectedParts_ == 0) return;
    const int count = static_cast<int>(holoParts.size());
    const int solid = collectedParts_ < totalNeededParts ? std::min(openParts_, count) : count;
    for (int i = 0; i < solid; ++i) {
        if (auto* h = holoParts[static_cast<std::size_t>(i)].get()) h->SetActive(false);
        if (static_cast<std::size_t>(i) < nonholoParts.size())
            if (auto* s = nonholoParts[static_cast<std::size_t>(i)].get()) s->SetActive(true);
        if (static_cast<std::size_t>(i) < robotParts.size())
            if (auto* r = robotParts[static_cast<std::size_t>(i)].get()) r->SetActive(true);
    }
}

engine::Transform* HologramParts::SpawnLocation() {
    const int count = static_cast<int>(holoParts.size());
    if (count == 0) return nullptr;
    if (openParts_ >= count) openParts_ = count - 1;
    if (openParts_ < 0) openParts_ = 0;
    engine::GameObject* piece = holoParts[static_cast<std::size_t>(openParts_)].get();
    return piece ? &piece->transform() : &transform();
}

int HologramParts::GetOpenParts() const {
    return collectedParts_ < totalNeededParts ? openParts_ : static_cast<int>(holoParts.size());
}

void HologramParts::ReleaseRobot() {
    engine::GameObject* robot = playerRobot.get();
    if (!robot) return;
    robot->transform().SetParent(nullptr, true);
    if (GameManager::instance) GameManager::instance->SetCameraRobot(*robot);
}

}  // namespace game
