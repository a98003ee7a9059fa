// The screenshot tour: the real game played on a fixed clock by the simulator's bot (touches only),
// with a PNG saved at each screen worth showing — boot, menu, the camera intro, the first level's
// hints and shop tutorial, driving, a full magnet with the goal arrow, a drop, the reveal and the gate,
// the walk into the arena, a fight to its end, a late level's larger magnet forms, a lost fight, the
// shop with prices and the developer and settings panels. The same seed gives the same pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/platform/sdl/SdlOptions.h"

namespace magbots {

struct TourOptions {
    std::string folder;    // where the PNGs go (created)
    std::string assetDir;  // folder holding Resources/
    std::string dataDir;   // save folder; empty: a fresh temporary one (the tour starts from no save)
    glm::ivec2 size{405, 720};                       // pixels of the pictures
    std::optional<engine::SafeAreaInsets> safeArea;  // a simulated notch
    std::uint64_t seed = 0x5EEDu;
    bool shortTour = false;  // only the menu, the first level's first minute and the panels (render test)
};

// Opens an offscreen GL context, boots the game on a scripted platform with a fixed 1/60 s clock and
// plays the tour. Returns the exit status: 0 every picture written, 1 a screen could not be reached
// or a picture could not be written (with a message on stderr).
int RunTour(const TourOptions& options);

}  // namespace magbots
