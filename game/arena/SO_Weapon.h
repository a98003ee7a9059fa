// SO_Weapon: the weapon tuning asset ("SO_Weapon" in assets/Resources): damage per hit and attack
// interval in seconds of every weapon kind. Loaded once per process and shared read-only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Resources.h"
#include "game/arena/Weapons.h"

namespace game {
struct SO_Weapon {
    float mgDamage = 0.0f;
    float mgFRate = 0.0f;
    float ftDamage = 0.0f;
    float ftFRate = 0.0f;
    float lgDamage = 0.0f;
    float lgFRate = 0.0f;
    float kickDamage = 0.0f;
    float kickFRate = 0.0f;
    float dogDamage = 0.0f;
    float dogFRate = 0.0f;
    float punchDamage = 0.0f;
    float punchFRate = 0.0f;

    // Damage and interval of a weapon kind; false (outputs untouched) for a value outside the table.
    bool Lookup(Weapons weapon, float& damage, float& interval) const;

    // Reads every field from JSON (an object with the twelve names), each held to its range
    // (game/levels/DataLimits.h). Each missing, mistyped, out-of-range or unknown field is one message
    // "<file>: <pointer>: expected ..." in `errors`, and such a field keeps its shipped value.
    static SO_Weapon FromJson(const nlohmann::json& json, std::string_view fileName,
                              std::vector<std::string>& errors);
    // The shared asset at `path` under the resources root, cached per file. Problems are logged once
    // as warnings and the readable fields kept; a missing file gives the built-in defaults below.
    static std::shared_ptr<const SO_Weapon> Load(const engine::Resources& resources,
                                                 std::string_view path = "SO_Weapon");
    // Forgets the cache (tests, asset reloads).
    static void ClearCache();
    // The shipped tuning, used when the asset cannot be read at all.
    static SO_Weapon Defaults();
};

}  // namespace game
