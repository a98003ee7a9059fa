// DataLimits: the bounds every designer file is held to, written once. The level reader, the tuning,
// settings and shop readers and levelcheck all take their counts and ranges from here, so what
// levelcheck refuses the game refuses the same way (and then plays on with the shipped default).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace game::limits {

// An allowed closed interval of a number and its unit ("" when it has none).
struct Range {
    double min;
    double max;
    std::string_view unit;
    bool Holds(double v) const { return v >= min && v <= max; }  // false for NaN
};

// ---- level templates ---------------------------------------------------------------------------
// A shipped level has about 60 entries and 180 parts; the scale benchmark plays 1,000 parts. Past
// these a level is refused before anything is built (900,000 parts hang the scene for minutes).
inline constexpr std::size_t kMaxLevelNodes = 2000;      // entries of "nodes" (templates and generators)
inline constexpr std::size_t kMaxLevelGenerators = 200;  // "cluster", "trail" and "pile" entries
inline constexpr std::size_t kMaxLevelParts = 2000;      // parts once the generators are expanded
inline constexpr std::size_t kMaxNameLength = 64;        // template, node and variant names, bytes
inline constexpr std::size_t kMaxTitleLength = 200;      // a level's title, bytes
inline constexpr std::size_t kMaxLevelTemplates = 1000;  // "Levels/Level 1" .. "Levels/Level 1000"

// ---- texts of the settings asset ---------------------------------------------------------------
inline constexpr std::size_t kMaxSettingsText = 4000;  // dialog texts, addresses, labels, bytes

// ---- weapon and power-up tuning (SO_Weapon, SO_PowerUP) -------------------------------------------
// Every hit must hurt (damage 0 everywhere and a fight never ends) and attacks come at least every
// 10 s, so a fight always ends.
inline constexpr Range kWeaponDamage{1.0, 1000.0, "health per hit"};
inline constexpr Range kWeaponInterval{0.1, 10.0, "seconds"};
inline constexpr Range kPowerUpLength{0.0, 60.0, "seconds"};
inline constexpr Range kPowerUpFactor{0.1, 10.0, "times"};
inline constexpr Range kHealPercent{0.0, 100.0, "percent of full health"};

// ---- settings (SettingsData) ---------------------------------------------------------------------
// A fade or fade-in longer than this keeps the screen black for no reason (1e30 kept the boot black
// for ever).
inline constexpr Range kFadeSeconds{0.0, 5.0, "seconds"};
inline constexpr Range kTimeDistance{-1000.0, 1000.0, "seconds"};  // read by nothing, kept finite

// ---- the shop's curves (Shop/Time, Shop/Capacity, Shop/Power) ------------------------------------
inline constexpr Range kShopKeyTime{0.0, 1000.0, "upgrade level"};
inline constexpr Range kShopPrice{0.0, 1.0e6, "coins"};
// What a level of each upgrade adds. Never negative (a Time gain of -30 s lost every attempt at once)
// and never so much that the magnet's carried list could not be reserved (a Capacity gain of 1e30).
inline constexpr Range kTimeGain{0.0, 600.0, "seconds"};
inline constexpr Range kCapacityGain{0.0, 500.0, "parts"};
inline constexpr Range kPowerGain{0.0, 10000.0, "damage per hit"};

// ---- the arena's ranking board ---------------------------------------------------------------------
inline constexpr std::size_t kMaxOpponentName = 24;  // bytes of a ranking row's name
inline constexpr std::size_t kMaxArenaNames = 100;   // entries of each name list of the arena asset

// "1..5 (seconds)": the range as messages and docs print it.
std::string Describe(const Range& r);
// "<what> in 1..5 (seconds)".
std::string Expected(std::string_view what, const Range& r);

}  // namespace game::limits
