// GlitchControl: makes a hologram renderer flicker now and then. Every 0.1 s it rolls; on a hit the
// material's glow dips and its glitch jitter rises for 0.05..0.1 s, then both come back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Material.h"

namespace game {

class GlitchControl : public engine::Component {
public:
    float glitchChance = 0.1f;  // chance of a glitch at each roll, 0..1
    bool multipleMat = false;   // glitch every material of the renderer instead of the first

    static constexpr float kRollSeconds = 0.1f;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    // The renderer's own materials this component glitches (empty without a renderer).
    const std::vector<engine::Material*>& glitched() const { return glitched_; }
    bool glitching() const { return glitchingIndex_ >= 0; }

private:
    engine::Sequence GlitchLoop();
    void Restore();
    // Uniform in [0, 1] from this component's own generator: the flicker never draws from the
    // engine's random source, so gameplay randomness does not depend on how many pieces glitch.
    float Random01();
    float RandomRange(float lo, float hi) { return lo + (hi - lo) * Random01(); }

    engine::Material* hologramMaterial = nullptr;         // this renderer's own first material
    std::vector<engine::Material*> hologramMats;          // its own materials, with multipleMat
    engine::WaitForSeconds glitchLoopWait{kRollSeconds};  // the pause between rolls, made once
    std::vector<engine::Material*> glitched_;
    int glitchingIndex_ = -1;  // material being glitched now, -1 between glitches
    float savedGlow_ = 0.0f;   // its glow before the glitch
    bool loopRunning_ = false;
    std::uint32_t rng_ = 0x2545F491u;  // seeded once from the engine's source at creation
};

}  // namespace game
