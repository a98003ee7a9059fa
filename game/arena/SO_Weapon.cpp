#include "game/arena/SO_Weapon.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"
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

std::map<std::string, std::shared_ptr<const SO_Weapon>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const SO_Weapon>, std::less<>> cache;
    return cache;
}

}  // namespace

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
    content::Diagnostics d;
    content::ReadFields<SO_Weapon>(json, kFields, out, fileName, "", d);
    if (json.is_object())
        for (const auto& f : kFields)
            if (!json.contains(f.name))
                d.Error(fileName, content::PointerJoin("", f.name),
                        "missing: expected a number in " + content::fieldtable::Range(f.min, f.max, f.unit));
    for (const content::Diagnostic& item : d.items)
        errors.push_back(item.ToString() + " (using the shipped value)");
    return out;
}

std::shared_ptr<const SO_Weapon> SO_Weapon::Load(const engine::Resources& resources, std::string_view path) {
    // Keyed by the file, so engines reading different asset folders never share a stale entry.
    const std::string file = resources.FileOf(path);
    auto& cache = Cache();
    if (auto it = cache.find(file); it != cache.end()) return it->second;
    std::string error;
    std::shared_ptr<const SO_Weapon> result;
    if (auto json = resources.LoadJson(path, &error)) {
        std::vector<std::string> errors;
        const SO_Weapon w = FromJson(*json, file, errors);
        for (const std::string& e : errors) engine::Log::Warning("SA: " + e);
        result = std::make_shared<const SO_Weapon>(w);
    } else {
        engine::Log::Warning("SA: " + error + " (weapon tuning: using the built-in values)");
        result = std::make_shared<const SO_Weapon>(Defaults());
    }
    cache.emplace(file, result);
    return result;
}

void SO_Weapon::ClearCache() {
    Cache().clear();
}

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
