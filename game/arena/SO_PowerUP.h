// SO_PowerUP: the power-up tuning asset ("SO_PowerUP" in assets/Resources): durations in seconds,
// strengths as factors, and the heal in percent of the robot's full health.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resources.h"

namespace game {

struct SO_PowerUP {
    float shieldLength = 0.0f;
    float shieldPower = 1.0f;  // incoming damage is divided by it
    float damageBoostLength = 0.0f;
    float damageBoostMultiplication = 1.0f;
    float rateLength = 0.0f;
    float rateMultiplication = 1.0f;  // the attack interval is divided by it
    int HpHealPercantage = 0;

    // Reads the seven fields, each held to its range (game/levels/DataLimits.h); each missing,
    // mistyped, out-of-range or unknown one is a message "<file>: <pointer>: expected ..." in `errors`
    // and keeps its shipped value.
    static SO_PowerUP FromJson(const nlohmann::json& json, std::string_view fileName,
                               std::vector<std::string>& errors);
    // The shared asset at `path`, cached per file; problems are logged once as warnings. A missing
    // file gives the built-in defaults.
    static std::shared_ptr<const SO_PowerUP> Load(const engine::Resources& resources,
                                                  std::string_view path = "SO_PowerUP");
    static void ClearCache();
    static SO_PowerUP Defaults();
};

}  // namespace game
