#include "game/arena/SO_Weapon.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"
#include "game/arena/TuningAsset.h"
#include "game/levels/DataLimits.h"
#include "game/levels/FieldTable.h"

namespace game {

namespace {

using limits::kWeaponDamage;
using limits::kWeaponInterval;

// Every field of the asset with its range (game/levels/DataLimits.h): levelcheck and the game read it
// through this one table.
const content::FieldInfo<SO_Weapon> kFields[] = {
    {"mgDamage", &SO_Weapon::mgDamage, kWeaponDamage.unit, kWeaponDamage.min, kWeaponDamage.max,
     "minigun damage per shot"},
    {"mgFRate", &SO_Weapon::mgFRate, kWeaponInterval.unit, kWeaponInterval.min, kWeaponInterval.max,
     "minigun interval"},
    {"ftDamage", &SO_Weapon::ftDamage, kWeaponDamage.unit, kWeaponDamage.min, kWeaponDamage.max,
     "flamethrower damage"},
    {"ftFRate", &SO_Weapon::ftFRate, kWeaponInterval.unit, kWeaponInterval.min, kWeaponInterval.max,
     "flamethrower interval"},
    {"lgDamage", &SO_Weapon::lgDamage, kWeaponDamage.unit, kWeaponDamage.min, kWeaponDamage.max,
     "laser gun damage"},
    {"lgFRate", &SO_Weapon::lgFRate, kWeaponInterval.unit, kWeaponInterval.min, kWeaponInterval.max,
     "laser gun interval"},
    {"kickDamage", &SO_Weapon::kickDamage, kWeaponDamage.unit, kWeaponDamage.min, kWeaponDamage.max,
     "kick damage"},
    {"kickFRate", &SO_Weapon::kickFRate, kWeaponInterval.unit, kWeaponInterval.min, kWeaponInterval.max,
     "kick interval"},
    {"dogDamage", &SO_Weapon::dogDamage, kWeaponDamage.unit, kWeaponDamage.min, kWeaponDamage.max,
     "dog bite damage"},
    {"dogFRate", &SO_Weapon::dogFRate, kWeaponInterval.unit, kWeaponInterval.min, kWeaponInterval.max,
     "dog bite interval"},
    {"punchDamage", &SO_Weapon::punchDamage, kWeaponDamage.unit, kWeaponDamage.min, kWeaponDamage.max,
     "punch damage"},
    {"punchFRate", &SO_Weapon::punchFRate, kWeaponInterval.unit, kWeaponInterval.min, kWeaponInterval.max,
     "punch interval"},
};

TuningCache<SO_Weapon>& Cache() {
    static TuningCache<SO_Weapon> cache;
    return cache;
}

}  // namespace

// The switch has no default, which lets a compiler warn about an enumerator without a case. A
// number cast to Weapons that matches none of them falls through to false, so callers must check
// the result before using the outputs.
bool SO_Weapon::Lookup(Weapons weapon, float& damage, float& interval) const {
    switch (weapon) {
        case Weapons::minigun:
            damage = mgDamage, interval = mgFRate;
            return true;
        case Weapons::flamethrower:
            damage = ftDamage, interval = ftFRate;
            return true;
        case Weapons::lasergun:
            damage = lgDamage, interval = lgFRate;
            return true;
        case Weapons::kick:
            damage = kickDamage, interval = kickFRate;
            return true;
        case Weapons::dog:
            damage = dogDamage, interval = dogFRate;
            return true;
        case Weapons::punch:
            damage = punchDamage, interval = punchFRate;
            return true;
    }
    return false;
}

SO_Weapon SO_Weapon::FromJson(const nlohmann::json& json, std::string_view fileName,
                              std::vector<std::string>& errors) {
    // Whatever is missing, mistyped or out of range keeps the shipped value: a weapon always hurts
    // and always attacks again, so a fight always ends.
    SO_Weapon out = Defaults();
    content::ReadTuningFields<SO_Weapon>(json, kFields, out, fileName, errors);
    return out;
}

std::shared_ptr<const SO_Weapon> SO_Weapon::Load(const engine::Resources& resources, std::string_view path) {
    return LoadTuning<SO_Weapon>(resources, path, Cache(), "weapon tuning");
}

void SO_Weapon::ClearCache() {
    Cache().clear();
}

// Damage divided by interval shows the balance: 18 / 1.0 = 18 per second for the minigun, 10 /
// 0.55 or about 18.2 for the flamethrower, 30 / 1.6 or about 18.8 for the lasergun, and 9 / 0.6 =
// 15 for the dog. Changing one number of a pair shifts that rate.
SO_Weapon SO_Weapon::Defaults() {
    SO_Weapon w;
    w.mgDamage = 18.0f, w.mgFRate = 1.0f;
    w.ftDamage = 10.0f, w.ftFRate = 0.55f;
    w.lgDamage = 30.0f, w.lgFRate = 1.6f;
    w.kickDamage = 16.0f, w.kickFRate = 0.9f;
    w.dogDamage = 9.0f, w.dogFRate = 0.6f;
    w.punchDamage = 15.0f, w.punchFRate = 0.85f;
    return w;
}

}  // namespace game
