// A scripted tour of every screen for the docs and the render test: boot, menu, tap to start, a forced
// win, next level, a forced loss, retry, the developer and settings panels, saving a PNG of each.
#pragma once

#include <string>

#include "engine/core/Core.h"

namespace magbots {

// Runs the tour on an engine whose boot scene load is pending. False (with a message on stderr) when a
// screen cannot be reached or a picture cannot be written (for example with no renderer).
bool RunTour(engine::Engine& engine, const std::string& folder);

}  // namespace magbots
