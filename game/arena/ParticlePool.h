// ParticlePool: the arena's one pool of ready-made break and hit effects, used in turn so that no
// effect is created during a fight. An effect taken again before it ends is moved and restarted.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Core.h"

namespace game {

class ParticlePool : public engine::Component {
public:
    static ParticlePool* Instance;

    std::vector<engine::Ref<engine::GameObject>> particles;  // break effects (each with a ParticleSystem)
    std::vector<engine::Ref<engine::GameObject>> hitVFX;     // hit effects
    int currentParticle = 0;                                 // next entry of particles to use
    int currentHit = 0;                                      // next entry of hitVFX to use

    // Plays the next break effect at spawnPos, its particles starting in `color`.
    void PlayParticle(const engine::Transform& spawnPos, const glm::vec4& color);
    // Plays the next hit effect at spawnPos.
    void PlayHit(const engine::Transform& spawnPos);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
