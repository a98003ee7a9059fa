#include "game/frame/FadeScript.h"

#include <algorithm>

#include "game/frame/LoadScript.h"
#include "game/frame/SA.h"

namespace game {

FadeScript* FadeScript::fadeScript = nullptr;
LoadFillBar* LoadFillBar::loadFillBar = nullptr;

namespace {
float FadeTime() { return SA::Settings ? SA::Settings->otherSettings.fadeTime : 0.375f; }
}  // namespace

void FadeScript::Awake() {
    fadeScript = this;
    image = GetComponent<engine::Image>();
    Begin(false, nullptr);
}

void FadeScript::OnDestroy() {
    // A newer fade may have taken the pointer already; the old one must not clear it.
    if (fadeScript == this) fadeScript = nullptr;
}

void FadeScript::StartFade(bool fadeToBlack, std::function<void()> completion) {
    if (!fadeScript) {
        // Without a fade in the scene the change still has to happen.
        engine::Log::Warning("SA: No FadeScript in the scene; skipping the fade");
        // Runs before StartFade returns, whereas with a fade present it runs from a later
        // LateUpdate.
        if (completion) completion();
        return;
    }
    fadeScript->Begin(fadeToBlack, std::move(completion));
}

void FadeScript::Begin(bool fadeToBlack, std::function<void()> completion) {
    colorFrom = glm::vec4(0, 0, 0, fadeToBlack ? 0.0f : 1.0f);
    colorTo = glm::vec4(0, 0, 0, fadeToBlack ? 1.0f : 0.0f);
    if (engine::Image* img = image.get()) {
        img->SetColor(colorFrom);
        img->raycastTarget = true;  // nothing behind the fade can be pressed meanwhile
    }
    time = 0.0f;
    animate = true;
    action = std::move(completion);
}

void FadeScript::LateUpdate() {
    if (!animate) return;
    time += engine().time().unscaledDeltaTime();
    const float fadeTime = FadeTime();
    const float u = fadeTime > 0.0f ? std::clamp(time / fadeTime, 0.0f, 1.0f) : 1.0f;
    if (engine::Image* img = image.get()) img->SetColor(colorFrom + (colorTo - colorFrom) * u);
    if (time >= fadeTime) {
        time = 0.0f;
        animate = false;
        if (engine::Image* img = image.get()) img->raycastTarget = false;
        // Copy first: the action may start a new fade that replaces `action`.
        std::function<void()> done = action;
        if (done) done();
    }
}

// ---- LoadFillBar ------------------------------------------------------------------------------

void LoadFillBar::Awake() {
    loadFillBar = this;
    if (!fillImage) {
        engine::Log::Error("SA: Set fillImage in Load Scene.");
        SetEnabled(false);
        finished_ = true;
        return;
    }
    fillImage->SetFillAmount(0.0f);
}

void LoadFillBar::Start() {
    LoadScript::AddLoadOperation(true, "Fill Bar");
    engine::Ref<LoadFillBar> self(this);
    // The timer can outlast the bar, so it holds a Ref and does nothing once the bar is gone.
    StartSequence(SA::Timer(0.1f, [self] {
        if (LoadFillBar* bar = self.get()) bar->Now();
    }));
}

void LoadFillBar::OnDestroy() {
    if (loadFillBar == this) loadFillBar = nullptr;
}

void LoadFillBar::Now() {
    const auto& load = SA::Settings ? SA::Settings->loadSettings : SettingsData::LoadSettings{};
    // The black style shows no filling, so the gate is released without waiting for progress.
    if (load.loadingStyle == SettingsData::LoadSettings::LoadingStyle::black) {
        Finish();
        return;
    }
    loadType = static_cast<int>(load.loadingType);
    startFill = true;
}

void LoadFillBar::LateUpdate() {
    if (!startFill || finished_) return;
    const bool async = loadType == static_cast<int>(SettingsData::LoadSettings::LoadingType::async);
    const float progress = LoadScript::loadProgress;
    if (async && progress != 1.0f) return;  // waits until the background load is ready
    time += engine().time().unscaledDeltaTime();
    const float fill = progress * std::clamp(0.5f * time * time * time, 0.0f, 1.0f);
    if (engine::Image* img = fillImage.get()) img->SetFillAmount(fill);
    if (fill >= 1.0f) {
        if (async) engine::Log::Info("LoadBarFinished()");
        Finish();
    }
}

void LoadFillBar::Finish() {
    // Guards against giving the operation back twice, which would lower the count below what
    // others still hold and could open the gate early.
    if (finished_) return;
    finished_ = true;
    startFill = false;
    LoadScript::AddLoadOperation(false, "Fill Bar");
    SetEnabled(false);
}

// ---- LoadBlackImage ---------------------------------------------------------------------------

void LoadBlackImage::Apply() {
    if (!SA::Settings) return;
    auto* img = GetComponent<engine::Image>();
    if (!img) return;
    const auto& load = SA::Settings->loadSettings;
    img->SetEnabled(load.loadingStyle == SettingsData::LoadSettings::LoadingStyle::black);
    img->SetColor(load.loadingColor);
}

void LoadBlackImage::Awake() { Apply(); }
void LoadBlackImage::Start() { Apply(); }
void LoadBlackImage::OnValidate() { Apply(); }

void LoadBlackImage::Update() {
    // The choice is made once per scene load.
    Apply();
    // Stops further updates of this component; the image keeps the state it was just given.
    SetEnabled(false);
}

// ---- DisableOnRelease -------------------------------------------------------------------------

void DisableOnRelease::Awake() {
    // Without settings the object stays active, as in a build that is not a release.
    if (SA::Settings && SA::Settings->releaseSettings.buildType == SettingsData::ReleaseSettings::BuildType::release)
        gameObject().SetActive(false);
}

}  // namespace game
