// FadeScript: the full-screen fade of each scene. Every scene opens with a fade from black; the
// loaders and the scene reload fade to black through the most recently created fade.
#pragma once

#include <functional>

#include <glm/vec4.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"

namespace game {

class FadeScript : public engine::Component {
public:
    static FadeScript* fadeScript;

    std::function<void()> action;  // completion action of the current fade (kept after it ran)
    glm::vec4 colorFrom{0, 0, 0, 1};
    glm::vec4 colorTo{0, 0, 0, 0};
    engine::Ref<engine::Image> image;
    bool animate = false;
    float time = 0.0f;  // real seconds elapsed in the current fade

    // Starts a fade on `fadeScript` (replacing any running one, whose action is dropped).
    static void StartFade(bool fadeToBlack, std::function<void()> action);

    void Awake() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Begin(bool fadeToBlack, std::function<void()> completion);
};

// LoadFillBar: the loading screen's bar. It holds the gate open while it fills.
class LoadFillBar : public engine::Component {
public:
    static LoadFillBar* loadFillBar;

    int loadType = 0;  // SettingsData::LoadSettings::LoadingType, copied when filling starts
    engine::Ref<engine::Image> fillImage;  // designer-set; its fill amount 0..1 shows the bar
    bool startFill = false;
    float time = 0.0f;  // real seconds of filling

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Now();

private:
    void Finish();
    bool finished_ = false;
};

// LoadBlackImage: the loading screen's backdrop, shown only for the black loading style.
class LoadBlackImage : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnValidate() override;

private:
    void Apply();
};

// DisableOnRelease: deactivates its object at creation in a release build.
class DisableOnRelease : public engine::Component {
public:
    void Awake() override;
};

}  // namespace game
