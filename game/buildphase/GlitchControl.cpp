#include "game/buildphase/GlitchControl.h"

#include "engine/render/MeshRenderer.h"

namespace game {

namespace {
constexpr const char* kGlow = "_GlowIntensity";
constexpr const char* kGlitch = "_GlitchIntensity";
}  // namespace

void GlitchControl::Awake() {
    rng_ = static_cast<std::uint32_t>(engine().random().Range(1, 0x7FFFFFFF));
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
        loopRunning_ = true;
        StartSequence(GlitchLoop());
    }
}

void GlitchControl::OnDisable() {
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

float GlitchControl::Random01() {
    // xorshift32: cheap, never zero once seeded non-zero.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (1.0f / 16777215.0f);
}

engine::Sequence GlitchControl::GlitchLoop() {
    for (;;) {
        const float r = Random01();
        if (glitchChance > 0.0f && r <= glitchChance) {
            for (std::size_t i = 0; i < glitched_.size(); ++i) {
                engine::Material* m = glitched_[i];
                savedGlow_ = m->GetFloat(kGlow);
                glitchingIndex_ = static_cast<int>(i);
                m->SetFloat(kGlitch, RandomRange(0.07f, 0.1f));
                m->SetFloat(kGlow, savedGlow_ * RandomRange(0.14f, 0.44f));
                co_await engine::WaitForSeconds{RandomRange(0.05f, 0.1f)};
                m->SetFloat(kGlitch, 0.0f);
                m->SetFloat(kGlow, savedGlow_);
                glitchingIndex_ = -1;
            }
        }
        co_await glitchLoopWait;
    }
}

}  // namespace game
