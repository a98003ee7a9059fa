#include "game/arena/SO_PowerUP.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "game/arena/TuningAsset.h"
#include "game/levels/DataLimits.h"
#include "game/levels/FieldTable.h"

namespace game {

namespace {

TuningCache<SO_PowerUP>& Cache() {
    static TuningCache<SO_PowerUP> cache;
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
    content::ReadTuningFields<SO_PowerUP>(json, kFields, p, fileName, errors);
    return p;
}

std::shared_ptr<const SO_PowerUP> SO_PowerUP::Load(const engine::Resources& resources,
                                                   std::string_view path) {
    return LoadTuning<SO_PowerUP>(resources, path, Cache(), "power-up tuning");
}

void SO_PowerUP::ClearCache() {
    Cache().clear();
}

// A shield power of 2 turns a hit of 20 into 10, and a rate factor of 2 turns a 4 s attack
// interval into 2 s.
SO_PowerUP SO_PowerUP::Defaults() {
    SO_PowerUP p;
    p.shieldLength = 6.0f, p.shieldPower = 2.0f;
    p.damageBoostLength = 6.0f, p.damageBoostMultiplication = 2.0f;
    p.rateLength = 6.0f, p.rateMultiplication = 2.0f;
    p.HpHealPercantage = 35;
    return p;
}

}  // namespace game
