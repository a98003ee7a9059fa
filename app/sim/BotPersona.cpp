#include "app/sim/BotPersona.h"

namespace sim {

std::string_view ToString(Persona persona) {
    switch (persona) {
        case Persona::skilled: return "skilled";
        case Persona::novice: return "novice";
        case Persona::idleArena: return "idle-arena";
    }
    return "skilled";
}

bool ParsePersona(std::string_view name, Persona& out) {
    for (Persona p : kPersonas)
        if (ToString(p) == name) {
            out = p;
            return true;
        }
    return false;
}

const PersonaTraits& TraitsOf(Persona persona) {
    // A good player: no reading pause, no lag worth modelling, a clean line, plans the way home.
    static const PersonaTraits skilled{.readSeconds = 0.0,
                                       .reactionSeconds = 0.0,
                                       .steerNoise = 0.0f,
                                       .plansDelivery = true,
                                       .arenaStick = true,
                                       .kites = true,
                                       .pickUpDetour = 9.0f,
                                       .pickUpsOnTheWayOnly = false};
    // A first-time player: reads the first card (about 5 s), reacts about 0.4 s late, wobbles by up
    // to 25 degrees, goes home with a full magnet (or once the countdown turns red), walks straight at
    // the nearest enemy and picks up only what lies on that way.
    static const PersonaTraits novice{.readSeconds = 5.0,
                                      .reactionSeconds = 0.4,
                                      .steerNoise = 0.44f,
                                      .plansDelivery = false,
                                      .arenaStick = true,
                                      .kites = false,
                                      .pickUpDetour = 1.5f,
                                      .pickUpsOnTheWayOnly = true};
    static const PersonaTraits idle = [] {
        PersonaTraits t = novice;
        t.arenaStick = false;
        return t;
    }();
    switch (persona) {
        case Persona::skilled: return skilled;
        case Persona::novice: return novice;
        case Persona::idleArena: return idle;
    }
    return skilled;
}

}  // namespace sim
