#include "game/arena/SO_PowerUP.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "game/levels/DataLimits.h"
#include "game/levels/FieldTable.h"

namespace game {

namespace {

std::map<std::string, std::shared_ptr<const SO_PowerUP>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const SO_PowerUP>, std::less<>> cache;
    return cache;
}

using limits::kPowerUpFactor;
using limits::kPowerUpLength;

// Every field of the asset with its range (game/levels/DataLimits.h): levelcheck and the game read it
// through this one table. Durations are bounded so a boost always runs out.
const content::FieldInfo<SO_PowerUP> kFields[] = {
    {"shieldLength", &SO_PowerUP::shieldLength, kPowerUpLength.unit, kPowerUpLength.min, kPowerUpLength.max,
     "how long a shield lasts"},
    {"shieldPower", &SO_PowerUP::shieldPower, kPowerUpFactor.unit, kPowerUpFactor.min, kPowerUpFactor.max,
     "incoming damage is divided by it"},
    {"damageBoostLength", &SO_PowerUP::damageBoostLength, kPowerUpLength.unit, kPowerUpLength.min,
     kPowerUpLength.max, "how long a damage boost lasts"},
    {"damageBoostMultiplication", &SO_PowerUP::damageBoostMultiplication, kPowerUpFactor.unit,
     kPowerUpFactor.min, kPowerUpFactor.max, "damage is multiplied by it"},
    {"rateLength", &SO_PowerUP::rateLength, kPowerUpLength.unit, kPowerUpLength.min, kPowerUpLength.max,
     "how long faster attacks last"},
    {"rateMultiplication", &SO_PowerUP::rateMultiplication, kPowerUpFactor.unit, kPowerUpFactor.min,
     kPowerUpFactor.max, "the attack interval is divided by it"},
    {"HpHealPercantage", &SO_PowerUP::HpHealPercantage, limits::kHealPercent.unit, limits::kHealPercent.min,
     limits::kHealPercent.max, "heal in percent of full health"},
};

}  // namespace

SO_PowerUP SO_PowerUP::FromJson(const nlohmann::json& json, std::string_view fileName,
                                std::vector<std::string>& errors) {
    // Whatever is missing, mistyped or out of range keeps the shipped value.
    SO_PowerUP p = Defaults();
    content::Diagnostics d;
    content::ReadFields<SO_PowerUP>(json, kFields, p, fileName, "", d);
    if (json.is_object())
        for (const auto& f : kFields)
            if (!json.contains(f.name))
                d.Error(fileName, content::PointerJoin("", f.name),
                        "missing: expected a number in " + content::fieldtable::Range(f.min, f.max, f.unit));
    for (const content::Diagnostic& item : d.items)
        errors.push_back(item.ToString() + " (using the shipped value)");
    return p;
}

std::shared_ptr<const SO_PowerUP> SO_PowerUP::Load(const engine::Resources& resources,
                                                   std::string_view path) {
    // Keyed by the file, so engines reading different asset folders never share a stale entry.
    const std::string file = resources.FileOf(path);
    auto& cache = Cache();
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string error;
    std::shared_ptr<const SO_PowerUP> result;
    if (auto json = resources.LoadJson(path, &error)) {
        std::vector<std::string> errors;
        const SO_PowerUP p = FromJson(*json, file, errors);
        for (const std::string& e : errors) engine::Log::Warning("SA: " + e);
        result = std::make_shared<const SO_PowerUP>(p);
    } else {
        engine::Log::Warning("SA: " + error + " (power-up tuning: using the built-in values)");
        result = std::make_shared<const SO_PowerUP>(Defaults());
    }
    cache.emplace(file, result);
    return result;
}

void SO_PowerUP::ClearCache() {
    Cache().clear();
}

SO_PowerUP SO_PowerUP::Defaults() {
    SO_PowerUP p;
    p.shieldLength = 6.0f, p.shieldPower = 2.0f;
    p.damageBoostLength = 6.0f, p.damageBoostMultiplication = 2.0f;
    p.rateLength = 6.0f, p.rateMultiplication = 2.0f;
    p.HpHealPercantage = 35;
    return p;
}

}  // namespace game
