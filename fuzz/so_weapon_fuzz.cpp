// Fuzz target: arbitrary text read as the weapon tuning asset through the parse and the reader the
// game uses. Whatever the file holds, every weapon must come out with a damage of 0 or more and an
// attack interval of at least 0.1 s, both finite (an attack every frame, or a hit worth infinity, is
// what the reader exists to prevent), and every problem must be one message naming the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resources.h"
#include "fuzz/fuzz_check.h"
#include "game/arena/SO_Weapon.h"
#include "game/levels/DataLimits.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    constexpr std::string_view kFile = "SO_Weapon.json";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto json = engine::Resources::ParseJson(text, kFile, &error);
    if (!json) {
        fuzz::Check(error.rfind("SO_Weapon.json", 0) == 0, "a parse failure without the file name");
        return 0;
    }
    std::vector<std::string> errors;
    const game::SO_Weapon w = game::SO_Weapon::FromJson(*json, kFile, errors);
    for (const std::string& e : errors) fuzz::Check(e.rfind("SO_Weapon.json: ", 0) == 0, "a message without the file name");
    if (!json->is_object()) fuzz::Check(!errors.empty(), "a file that is no object passed silently");

    for (game::Weapons kind : {game::Weapons::minigun, game::Weapons::flamethrower, game::Weapons::lasergun,
                               game::Weapons::kick, game::Weapons::dog, game::Weapons::punch}) {
        float damage = -1.0f, interval = -1.0f;
        fuzz::Check(w.Lookup(kind, damage, interval), "a weapon kind without tuning");
        // Every weapon hurts and attacks again within its range, so a fight always ends.
        fuzz::Check(game::limits::kWeaponDamage.Holds(damage), "a damage outside its range");
        fuzz::Check(game::limits::kWeaponInterval.Holds(interval), "an attack interval outside its range");
    }
    // A value outside the enumeration is refused and leaves the outputs alone.
    float damage = 7.0f, interval = 8.0f;
    fuzz::Check(!w.Lookup(static_cast<game::Weapons>(99), damage, interval) && damage == 7.0f && interval == 8.0f,
                "an unknown weapon kind looked up");
    return 0;
}
