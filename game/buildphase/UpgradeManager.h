// UpgradeManager: one button of the upgrade shop (time, capacity or power). It shows its level and
// price, greys out when it cannot be bought, takes the money, raises the saved upgrade level and
// applies the upgrade at once. Price and gain by level come from two designer curves; the time of
// the price curve's last key fixes the maximum level (last key time − 1).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Core.h"
#include "engine/motion/AnimationCurve.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace engine {
class Resources;
}
namespace game::content {
struct Diagnostics;
}

namespace game {

class ButtonClick;
class AnimationPopup;

enum class UpgradeTypes : std::int32_t { Time = 0, Capacity = 1, Power = 2 };

const char* ToString(UpgradeTypes type);

class UpgradeManager : public engine::Component {
public:
    // Raised after a purchase of that kind, once the saved level has been raised, before the save.
    static engine::Event<> BuyTime;
    static engine::Event<> BuyCapacity;
    static engine::Event<> BuyPower;
    // Raised after every purchase, after the button has refreshed.
    static engine::Event<> BuyHappened;

    UpgradeTypes upgradeType = UpgradeTypes::Time;
    engine::AnimationCurve costCurve;       // price by level
    engine::AnimationCurve whatWeGetCurve;  // gain by level (seconds, parts or power)
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> costText;
    engine::Ref<ButtonClick> button;
    engine::Ref<AnimationPopup> popup;
    engine::Ref<engine::GameObject> deActiveButton;  // greyed overlay
    engine::Ref<engine::Image> money;                // coin icon
    std::string activeMoney = "coin";                // coin sprite when affordable
    std::string deActiveMoney = "coin";              // coin sprite when not (the icon is also tinted)
    glm::vec4 activeMoneyColor{1.0f};
    glm::vec4 deActiveMoneyColor{0.55f, 0.55f, 0.6f, 1.0f};
    int level = 0;    // current upgrade level (from SaveData at each refresh)
    int buyCost = 0;  // price of the next level
    bool isMaxLevel = false;
    bool isTutorial = false;  // the tutorial made this button free
    // The shop tutorial keeps this button greyed until the hand points at it: every refresh (the
    // button's own first frame among them, which comes when the intro shows it) leaves it disabled.
    bool tutorialHold = false;
    bool buy = false;         // a Time purchase just happened; the next refresh shows the bonus

    void BuyControl();
    void Refresh();
    void Close(bool close);
    void ButtonDeactive();
    void ActivateButton();
    void StartTutorial();
    void EndTutorial();
    void SetTexts();
    void ButtonEnabledControl();
    bool HaveMoney() const;

    // The maximum level of a price curve: its last key's time truncated, minus 1. A curve without
    // keys has no level to buy (max level 0, so level 0 counts as the maximum).
    static int MaxLevelOf(const engine::AnimationCurve& costCurve);
    // Bonus seconds shown for a Time purchase at `level` (before the chance extra second).
    static int TimeBonusNumber(int level);

    void Start() override;

private:
    void ApplyUpgrade();
    // Last values written to the texts, so a refresh without change rewrites nothing.
    int shownLevel_ = -1;
    int shownCost_ = -1;
    int shownState_ = -1;  // 0 price, 1 "Max", 2 "FREE"
};

// The shop's curve files: Resources "Shop/<Time|Capacity|Power>", each an object with "cost" and
// "gain" curves. A curve is an array of keys, each [time, value] (smooth tangents) or an object
// {"time", "value", "inTangent"?, "outTangent"?}.
std::string ShopCurvePath(UpgradeTypes type);
// Reads one curve at `pointer` of `json`; problems go to `out` (named by file and pointer).
bool ReadCurve(const nlohmann::json& json, std::string_view pointer, std::string_view fileName,
               engine::AnimationCurve& curve, content::Diagnostics& out);
// The ranges one upgrade's curves are held to (game/levels/DataLimits.h): key times, prices and gains
// of the keys, a maximum level of at least 1, and the price and gain of every level sold (a smooth
// curve may overshoot between keys). True when no error was found.
bool CheckShopCurves(UpgradeTypes type, const engine::AnimationCurve& cost,
                     const engine::AnimationCurve& gain, std::string_view fileName,
                     content::Diagnostics& out);
// Loads the two curves of one upgrade and checks them (CheckShopCurves). False (with messages) when
// the file or a curve is missing, broken or out of range; the curves then hold what could be read.
bool LoadShopCurves(const engine::Resources& resources, UpgradeTypes type, engine::AnimationCurve& cost,
                    engine::AnimationCurve& gain, content::Diagnostics& out);
// The shipped curves of one upgrade (what Shop/<type>.json holds as released).
void DefaultShopCurves(UpgradeTypes type, engine::AnimationCurve& cost, engine::AnimationCurve& gain);
// What the game uses: LoadShopCurves, or, when it refuses the file, the shipped curves with one more
// message saying so. False when the defaults stand in.
bool LoadShopCurvesOrDefaults(const engine::Resources& resources, UpgradeTypes type,
                              engine::AnimationCurve& cost, engine::AnimationCurve& gain,
                              content::Diagnostics& out);
// levelcheck's shop check: all three files load (LoadShopCurves, the very check the game makes), and
// a warning for a gain that falls. True when no error was found.
bool ValidateShopCurves(const engine::Resources& resources, content::Diagnostics& out);

}  // namespace game
