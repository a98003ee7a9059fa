// SettingsScript: the touch sensitivity multipliers of the screen against the 720 × 1280 reference,
// fixed once per process, and a small example value dictionary. Nothing in the game reads them yet.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Component.h"

namespace game {

class SettingsScript : public engine::Component {
public:
    using Value = std::variant<std::int32_t, float, std::string>;

    static SettingsScript* instance;
    static float sens;  // 0.01; nothing reads it
    // Reference size over screen size (720 / width, 1280 / height), fixed once per process. They stay
    // 1 when the screen reports no size.
    static float mulX;
    static float mulY;

    std::int32_t exampleInt = 1;
    float exampleFloat = 2.3f;
    std::string exampleString = "testString";

    void Awake() override;
    void OnDestroy() override;
    // The first time in the process: mulX and mulY from the platform's screen size in pixels.
    void SetSensivity();
    // Refills the value dictionary with "exampleInt", "exampleFloat" and "exampleString".
    void AddValues();
    const std::vector<std::pair<std::string, Value>>& values() const { return values_; }

    // Back to the start-up values (tests start each case from a fresh process state).
    static void ResetProcess();

private:
    static bool sensivitySet_;  // the once-per-process flag
    std::vector<std::pair<std::string, Value>> values_;
};

}  // namespace game
