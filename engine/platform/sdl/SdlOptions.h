// Start-up options of the desktop window (size, simulated notch, title, data folder) and the parser of
// the matching command-line switches. Pure code with no SDL dependency, so it is unit-tested directly.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

// Insets of a simulated notch or rounded corners, in drawable pixels from each window edge.
struct SafeAreaInsets {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const SafeAreaInsets&) const = default;
};

struct SdlOptions {
    // Window size in screen coordinates; portrait phone proportions by default.
    glm::ivec2 size{405, 720};
    // Desktop stand-in for a phone's notch: the safe area shrinks by these insets (the whole window
    // otherwise).
    std::optional<SafeAreaInsets> safeArea;
    std::string title = "Magbots";
    // Folder for the save file and analytics logs; empty: SDL's per-user preference folder.
    std::string dataDir;
    // Synchronise presents to the display until the game asks for a frame rate.
    bool vsync = true;
    // Pause play while another window has the focus (as while minimised). A player who leaves the game
    // for another window comes back to where they were.
    bool pauseWhenUnfocused = true;
};

// Window dimensions accepted by --size (each side, inclusive).
constexpr int kMinWindowSide = 1;
constexpr int kMaxWindowSide = 16384;

// "WxH" (also "W×H" with the multiplication sign, or an upper-case X), both sides in
// kMinWindowSide..kMaxWindowSide.
std::optional<glm::ivec2> ParseWindowSize(std::string_view text);
// "L,T,R,B": four non-negative integer pixel insets.
std::optional<SafeAreaInsets> ParseSafeAreaInsets(std::string_view text);

// Reads --size WxH, --safe-area L,T,R,B, --data-dir PATH and --title TEXT (also in the --name=value form)
// into `options`. Arguments it does not know are appended to `rest` in order, for the caller to read.
// Returns false with a message naming the switch when a value is missing or malformed.
bool ParseSdlArguments(std::span<const std::string_view> args, SdlOptions& options,
                       std::vector<std::string>& rest, std::string& error);

// The safe rectangle (x, y, width, height; origin bottom left) for a drawable of `screen` pixels with the
// given insets. Insets larger than the screen are clamped, so the result is never negative or outside it.
glm::ivec4 SafeRectFromInsets(glm::ivec2 screen, const SafeAreaInsets& insets);

// True when the text of /proc/net/route lists an up default route (destination 0.0.0.0) on a
// non-loopback interface: the cheap, non-blocking sign that a network path to the internet exists.
bool RouteTableHasDefaultRoute(std::string_view procNetRoute);
// The same for /proc/net/ipv6_route (destination ::/0, not on "lo").
bool Ipv6RouteTableHasDefaultRoute(std::string_view procNetIpv6Route);

}  // namespace engine
