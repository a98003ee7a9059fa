// Player models the bot can play as. Each is a set of traits the bot's build-phase and arena policies
// read: how long it reads the first card, how late it reacts, how noisily it steers, when it turns
// home with a load, and what it does with the stick in the arena. Balancing plays every level with
// each of them to see whether skill decides the fight and whether a first-time player gets through.
#pragma once

#include <array>
#include <string_view>

namespace sim {

enum class Persona {
    skilled,    // plays well: plans deliveries against the countdown, kites, takes pick-ups near it
    novice,     // a first-time player: reads, reacts late, steers roughly, fills up before going home
    idleArena,  // builds as the novice, then never touches the stick in the arena
};

inline constexpr std::array<Persona, 3> kPersonas{Persona::skilled, Persona::novice, Persona::idleArena};

// "skilled", "novice", "idle-arena".
std::string_view ToString(Persona persona);
// False for a name that is none of the above.
bool ParsePersona(std::string_view name, Persona& out);

struct PersonaTraits {
    // Game seconds the first card of the first level holds the thumb back (reading it).
    double readSeconds = 0.0;
    // Game seconds between what the bot sees and its thumb acting on it.
    double reactionSeconds = 0.0;
    // Largest heading error of the stick in radians; it wanders smoothly within ±this.
    float steerNoise = 0.0f;
    // Game seconds between changes of the wandering heading error.
    double noisePeriod = 0.6;
    // Turns home when the time left just covers the way (otherwise only when the magnet is full, the
    // countdown turns red, or nothing it can take is left).
    bool plansDelivery = true;
    // Moves the robot in the arena at all.
    bool arenaStick = true;
    // Backs away from a second enemy so that one fights at a time.
    bool kites = false;
    // A pick-up is worth a detour when it lies within this many units of the robot (skilled), or within
    // this many units of the straight way to the target (everyone else).
    float pickUpDetour = 0.0f;
    bool pickUpsOnTheWayOnly = true;
};

const PersonaTraits& TraitsOf(Persona persona);

}  // namespace sim
