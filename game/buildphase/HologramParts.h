// HologramParts: the hologram robot at the drop area. Each delivered part turns a share of its twin
// pieces from hologram to solid (1 s later, with a particle burst), it answers where the next part
// flies, and it releases the player's arena robot when play starts.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace game {

class HologramParts : public engine::Component {
public:
    // The single instance; a second HologramParts destroys itself at creation. Null once destroyed.
    static HologramParts* Instance;

    // Hologram pieces in the order they turn solid; nonholoParts[i] is the solid twin of holoParts[i].
    std::vector<engine::Ref<engine::GameObject>> holoParts;
    std::vector<engine::Ref<engine::GameObject>> nonholoParts;
    // The arena robot's own twin of each piece (hidden until lit): shown together with the solid twin,
    // so the revealed robot wears exactly the pieces the player delivered. May be shorter or empty.
    std::vector<engine::Ref<engine::GameObject>> robotParts;
    int totalNeededParts = 0;                   // copied from GameManager::TotalNeededParts at each robotSize
    engine::Ref<engine::GameObject> holoRobot;  // the whole hologram (hidden by the director at the reveal)
    engine::Ref<engine::GameObject> playerRobot;  // the arena robot, released on SA::onStart
    engine::Ref<engine::GameObject> nonholo;      // the whole solid twin set (hidden with holoRobot)
    engine::Ref<engine::Transform> spawnPos;      // a marker in the template; nothing reads it
    // Template name of the burst played at each delivery; empty: no burst.
    std::string spawnParticles;

    // Seconds between a delivery and its pieces turning solid (and its burst).
    static constexpr float kDelay = 1.0f;
    // Bursts made up front from spawnParticles and reused in turn, so a drop creates nothing.
    static constexpr int kBurstPool = 8;

    // The director reports the new delivered total after each delivery.
    void TurnOnParts(int collectedParts);
    // Where the next delivered part flies: the piece under construction, or the last piece once all
    // pieces are due to be solid. Null when the template has no pieces.
    engine::Transform* SpawnLocation();
    // Pieces the finished robot shows: openParts while deliveries are short of the need, else all.
    int GetOpenParts() const;
    // Plays the next pooled burst at a world position now (the deliveries' burst; also the reveal's).
    void PlayBurst(const glm::vec3& position) { PlayParticle(position); }

    // Run-time state, read by tests and tools.
    float partValue() const { return partValue_; }
    int openParts() const { return openParts_; }
    int collectedParts() const { return collectedParts_; }
    int pendingDeliveries() const { return pendingCount_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Handlers of GameManager::robotSize and SA::onStart (public so a scene without a director can be
    // driven by tests).
    void SetSize();
    void ReleaseRobot();

private:
    // TurnOnPartsDelayed: the first openParts pieces (all once the need is met) become solid.
    void TurnOnPartsDelayed();
    void PlayParticle(const glm::vec3& position);
    void Subscribe();
    void Unsubscribe();

    float partValue_ = 0.0f;  // pieces per delivered part
    int openParts_ = 0;       // pieces to show solid
    int collectedParts_ = 0;  // delivered parts as last reported

    // Deliveries waiting for their delayed lighting and burst (game time they are due, and where the
    // burst plays). A fixed ring: deliveries come 0.1 s apart, so 64 cover several seconds of drops;
    // past that the oldest is run early rather than lost.
    struct Pending {
        double due = 0.0;
        glm::vec3 burstAt{0.0f};
    };
    std::array<Pending, 64> pending_{};
    int pendingHead_ = 0;
    int pendingCount_ = 0;
    void RunPending(const Pending& p);

    std::vector<engine::Ref<engine::GameObject>> bursts_;
    int nextBurst_ = 0;

    engine::EventToken startToken_, sizeToken_;
    bool subscribed_ = false;
};

}  // namespace game
