// Where the screen's parts sit, in canvas units of the 720 × 1280 reference measured from the edges
// of the safe area. Everything the player reads while driving lives in a band along the top, above
// the hologram and the car the camera frames below it; the lower quarter of the screen belongs to the
// thumb (the stick appears where it presses), so only the tap controls of the menu sit there.
#pragma once

#include <glm/glm.hpp>

namespace game::content::layout {

inline constexpr float kMargin = 24.0f;  // from the left and right edges

// Row A, the top row: settings button (menu) or magnet load (play) on the left, the level caption
// with the attempt counter in the middle, the coins on the right.
inline constexpr float kRowATop = 12.0f;
inline constexpr float kRowAHeight = 78.0f;
inline constexpr float kButtonSize = 96.0f;  // the menu's round buttons: a thumb's touch target
inline constexpr float kRowASideWidth = 216.0f;  // the load and the coin boxes at the two ends
inline constexpr float kCaptionWidth = 720.0f - 2.0f * (kMargin + kRowASideWidth);  // between them

// Row B: the countdown on the left half, the delivered-parts bar on the right half.
inline constexpr float kRowBTop = kRowATop + kRowAHeight + 6.0f;
inline constexpr float kRowBHeight = 62.0f;
inline constexpr float kRowBWidth = 324.0f;  // each half

// Row C: the hint cards of the build phase, right under the rows above.
inline constexpr float kHintTop = kRowBTop + kRowBHeight + 6.0f;
inline constexpr glm::vec2 kHintSize{640.0f, 84.0f};

// The lower quarter is the thumb's: hints about the robot (the reveal, the arena) sit just above it.
inline constexpr float kThumbShare = 0.25f;  // of the screen's height
inline constexpr float kHintAboveThumb = 330.0f;  // bottom edge of the low hints, from the bottom

// The menu's tap controls at the bottom, within the thumb's reach: the TAP TO START prompt at the
// edge and the three shop buttons above it.
inline constexpr glm::vec2 kPromptSize{520.0f, 92.0f};
inline constexpr float kPromptBottom = 22.0f;
inline constexpr glm::vec2 kShopButtonSize{204.0f, 212.0f};
inline constexpr float kShopBottom = kPromptBottom + kPromptSize.y + 14.0f;

}  // namespace game::content::layout
