#include "game/build/GlitchControl.h"

#include "engine/render/MeshRenderer.h"

namespace game {

namespace {
constexpr const char* kGlow = "_GlowIntensity";
constexpr const char* kGlitch = "_GlitchIntensity";
}  // namespace

void GlitchControl::Awake() {
    auto* renderer = GetComponent<engine::MeshRenderer>();
    if (!renderer) return;
    hologramMaterial = &renderer->material();
    if (multipleMat)
        for (const auto& m : renderer->materials()) hologramMats.push_back(m.get());
    glitched_ = multipleMat ? hologramMats : std::vector<engine::Material*>{hologramMaterial};
    // Both properties exist from here on, so the loop's sets never allocate.
    for (engine::Material* m : glitched_) {
        m->SetFloat(kGlitch, 0.0f);
        m->SetFloat(kGlow, m->GetFloat(kGlow));
    }
}

void GlitchControl::Start() {
    if (glitched_.empty() || loopRunning_) return;
    loopRunning_ = true;
    StartSequence(GlitchLoop());
}

void GlitchControl::OnEnable() {
    // Deactivation stopped the loop; a piece shown again flickers again.
    if (started() && !glitched_.empty() && !loopRunning_) {
        // Start makes the first launch, and the started() test keeps this path out of it.
        loopRunning_ = true;
        StartSequence(GlitchLoop());
    }
}

void GlitchControl::OnDisable() {
    // Cleared so that the next OnEnable may launch a new loop.
    loopRunning_ = false;
    Restore();
}

void GlitchControl::Restore() {
    if (glitchingIndex_ < 0) return;
    engine::Material* m = glitched_[static_cast<std::size_t>(glitchingIndex_)];
    m->SetFloat(kGlitch, 0.0f);
    m->SetFloat(kGlow, savedGlow_);
    glitchingIndex_ = -1;
}

engine::Sequence GlitchControl::GlitchLoop() {
    engine::Random& rng = engine().random();
    for (;;) {
        const float r = rng.value();
        if (r <= glitchChance) {
            for (std::size_t i = 0; i < glitched_.size(); ++i) {
                engine::Material* m = glitched_[i];
                savedGlow_ = m->GetFloat(kGlow);
                glitchingIndex_ = static_cast<int>(i);
                m->SetFloat(kGlitch, rng.Range(0.07f, 0.1f));
                m->SetFloat(kGlow, savedGlow_ * rng.Range(0.14f, 0.44f));
                co_await engine::WaitForSeconds{rng.Range(0.05f, 0.1f)};
                m->SetFloat(kGlitch, 0.0f);
                m->SetFloat(kGlow, savedGlow_);
                glitchingIndex_ = -1;
            }
        }
        co_await glitchLoopWait;
    }
}

}  // namespace game
