// The navigation scenario that the desktop and the web build both play (navscenario, and the web page's
// ?nav=1): a walled arena with obstacles, a crowd of agents crossing it, one agent steered directly.
// Its record (JSON) holds the bake's figures, path queries and every agent's position at fixed frames,
// so the two back ends can be compared point by point (scripts/webcheck does).
#pragma once

#include <string>

namespace navscenario {

// Plays the scenario on a headless engine (fixed 1/60 s frames) and returns its record as JSON.
std::string Run(const std::string& assetDir);

}  // namespace navscenario
