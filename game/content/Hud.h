// The build phase's screen parts in the game scene: the countdown display, the magnet's load text and
// full message, the delivered-parts bar with the attempt counter, the three shop buttons, the intro
// hint, the screen tint and the floating-text pool, all wired to the level director.
#pragma once

#include <array>

#include "engine/core/Core.h"
#include "game/content/UiBuilder.h"

namespace game {
class GameManager;
class UpgradeManager;
class TimerUIController;
class DamageIndicator;
}  // namespace game

namespace game::content {

// What BuildHud made (pointers into the scene, valid while it lives).
struct HudRefs {
    TimerUIController* timer = nullptr;
    std::array<UpgradeManager*, 3> upgrades{};  // time, capacity, power
    DamageIndicator* floatingTexts = nullptr;
    engine::GameObject* hud = nullptr;        // the always-shown holder (inside the safe area)
    engine::GameObject* delivered = nullptr;  // the delivered-parts bar ("Size UP!" shows beside it)
};

// Name of the floating-text template (a DamageTextScript root with a styled label).
inline constexpr const char* kFloatingTextTemplate = "UI/FloatingText";

// Registers the HUD's templates and paints the HUD's and the tutorial's sprites into the UI's sprite
// library (when the engine has a UI).
void RegisterHudTemplates(engine::Engine& engine);

// Paints the delivered bar's and the countdown's icons ("robot", "magnet") once per sprite library.
void AddHudSprites(engine::Engine& engine);

// Builds the HUD under `canvas` (tint at the back, HUD holder, floating texts on top), the shop
// buttons into the menu's safe area `menu`, the load text and full message into the in-game panel's
// safe area `game`, and wires every display field of `director`. Shop curves are read from
// Resources "Shop/<Time|Capacity|Power>"; a missing or broken file is reported and leaves that
// button at its maximum level (nothing to sell) rather than selling free levels.
HudRefs BuildHud(UiBuilder& ui, engine::GameObject& canvas, engine::GameObject& menu, engine::GameObject& game,
                 GameManager& director);

}  // namespace game::content
