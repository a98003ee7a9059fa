/*
 * Computes per-axis sensitivity factors from the screen size, once per process. The first Awake
 * triggers the calculation and the results live in statics, so they outlast the component.
 */
#include "game/analytics/SettingsScript.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace game {

namespace {
// Screens are scaled against 720 by 1280: a width of 1440 gives mulX = 720 / 1440 = 0.5.
constexpr float kReferenceWidth = 720.0f;
constexpr float kReferenceHeight = 1280.0f;
}  // namespace

SettingsScript* SettingsScript::instance = nullptr;
float SettingsScript::sens = 0.01f;
float SettingsScript::mulX = 1.0f;
float SettingsScript::mulY = 1.0f;
bool SettingsScript::sensivitySet_ = false;

void SettingsScript::Awake() {
    instance = this;
    SetSensivity();
}

void SettingsScript::OnDestroy() {
    // An older instance destroyed after a newer one woke must not clear the newer one's
    // registration.
    if (instance == this) instance = nullptr;
}

void SettingsScript::SetSensivity() {
    if (sensivitySet_) return;
    // Set before the size is checked, so a zero size is not retried and that axis keeps its factor
    // until ResetProcess.
    sensivitySet_ = true;
    const glm::ivec2 screen = engine().platform().ScreenSize();
    if (screen.x > 0)
        mulX = kReferenceWidth / static_cast<float>(screen.x);
    else
        engine::Log::Warning("SettingsScript: screen width is " + std::to_string(screen.x) +
                             ", horizontal sensitivity kept at 1");
    if (screen.y > 0)
        mulY = kReferenceHeight / static_cast<float>(screen.y);
    else
        engine::Log::Warning("SettingsScript: screen height is " + std::to_string(screen.y) +
                             ", vertical sensitivity kept at 1");
}

void SettingsScript::AddValues() {
    // Emptied first so that repeated calls don't pile up duplicates.
    values_.clear();
    values_.emplace_back("exampleInt", exampleInt);
    values_.emplace_back("exampleFloat", exampleFloat);
    values_.emplace_back("exampleString", exampleString);
}

void SettingsScript::ResetProcess() {
    instance = nullptr;
    sens = 0.01f;
    mulX = 1.0f;
    mulY = 1.0f;
    sensivitySet_ = false;
}

}  // namespace game
