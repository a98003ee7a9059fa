// Weapon kinds a combatant can hold and the body kinds of robots. The numbers are stored in tuning
// data and compared directly, so they never change.
#pragma once

#include <cstdint>
#include <string_view>

namespace game {

enum class Weapons : std::int32_t {
    minigun = 0,
    flamethrower = 1,
    lasergun = 2,
    kick = 3,
    dog = 4,
    punch = 5,
};

// A designer label of the body kind; behaviour follows the weapon in hand, not this.
enum class RobotTypes : std::int32_t {
    humanoid = 0,
    dog = 1,
};

constexpr bool IsRanged(Weapons w) {
    return w == Weapons::minigun || w == Weapons::flamethrower || w == Weapons::lasergun;
}

constexpr std::string_view ToString(Weapons w) {
    switch (w) {
        case Weapons::minigun:
            return "minigun";
        case Weapons::flamethrower:
            return "flamethrower";
        case Weapons::lasergun:
            return "lasergun";
        case Weapons::kick:
            return "kick";
        case Weapons::dog:
            return "dog";
        case Weapons::punch:
            return "punch";
    }
    return "?";
}

}  // namespace game
