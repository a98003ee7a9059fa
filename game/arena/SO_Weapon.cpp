/*
 * Supplies damage and attack interval for each weapon kind from a JSON asset that is parsed once
 * per file. A single table ties every JSON name to its struct member and marks which rule checks
 * it, so FromJson is one loop over that table. Load keeps the parsed or built-in result in a
 * process-wide cache, and Lookup later picks the pair for the weapon in hand.
 */
#include "game/arena/SO_Weapon.h"

#include <cmath>
#include <map>

#include "engine/core/Log.h"

namespace game {

namespace {

// The name doubles as the JSON key, and interval selects the lower limit and fallback:
// kMinInterval when true, 0 when false. A new tuning value needs a row here to be read at all, and
// a case in Lookup to be used.
struct Field {
    const char* name;
    float SO_Weapon::*member;
    bool interval;
};

constexpr Field kFields[] = {
    {"mgDamage", &SO_Weapon::mgDamage, false},       {"mgFRate", &SO_Weapon::mgFRate, true},
    {"ftDamage", &SO_Weapon::ftDamage, false},       {"ftFRate", &SO_Weapon::ftFRate, true},
    {"lgDamage", &SO_Weapon::lgDamage, false},       {"lgFRate", &SO_Weapon::lgFRate, true},
    {"kickDamage", &SO_Weapon::kickDamage, false},   {"kickFRate", &SO_Weapon::kickFRate, true},
    {"dogDamage", &SO_Weapon::dogDamage, false},     {"dogFRate", &SO_Weapon::dogFRate, true},
    {"punchDamage", &SO_Weapon::punchDamage, false}, {"punchFRate", &SO_Weapon::punchFRate, true},
};

// Shortest attack interval the game accepts (seconds); 0 would attack every frame.
constexpr float kMinInterval = 0.1f;

std::map<std::string, std::shared_ptr<const SO_Weapon>, std::less<>>& Cache() {
    static std::map<std::string, std::shared_ptr<const SO_Weapon>, std::less<>> cache;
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
    SO_Weapon out;
    if (!json.is_object()) {
        errors.push_back(std::string(fileName) + ": (root): expected an object with the weapon fields");
        // Every field is missing: no damage, and the shortest interval rather than an attack per frame.
        for (const Field& f : kFields)
            if (f.interval) out.*f.member = kMinInterval;
        return out;
    }
    engine::AssetReader reader(json, std::string(fileName));
    for (const Field& f : kFields) {
        const std::string pointer = std::string("/") + f.name;
        float v = f.interval ? kMinInterval : 0.0f;
        if (!reader.At(pointer)) {
            reader.Fail(pointer, "a number (field missing)");
        } else if (!reader.Read(pointer, v)) {
            // Set again so that the stored value does not depend on what a failed Read left in v.
            v = f.interval ? kMinInterval : 0.0f;
        } else if (f.interval && !(v >= kMinInterval && std::isfinite(v))) {
            // A number beyond float (1e39) reads as infinity: the weapon would never attack.
            reader.Fail(pointer, "an interval of at least 0.1 s");
            v = kMinInterval;
        } else if (!f.interval && !(v >= 0.0f && std::isfinite(v))) {
            reader.Fail(pointer, "a damage of 0 or more");
            v = 0.0f;
        }
        out.*f.member = v;
    }
    for (const std::string& e : reader.errors()) errors.push_back(e);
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
        // Callers share ownership of a const object, so a pointer obtained earlier stays valid
        // with its old numbers after ClearCache.
        result = std::make_shared<const SO_Weapon>(w);
    } else {
        engine::Log::Warning("SA: " + error + " (weapon tuning: using the built-in values)");
        result = std::make_shared<const SO_Weapon>(Defaults());
    }
    // Storing the built-in values as well keeps a missing file from being retried and warned about
    // on every call.
    cache.emplace(file, result);
    return result;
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
