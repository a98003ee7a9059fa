// What the screen says about how a build phase or a level ended: the hand-over card's words (robot
// complete, or time up with the parts it got), the reason on the lose card, and the win card's
// reward counted up as it is paid.
#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game::content {

struct HandOverWords {
    std::string title;
    std::string body;
    glm::vec4 accent{1.0f};
    const char* icon = "star";  // a sprite of the UI library
};

// The words for a build phase that ended with `delivered` of `needed` parts delivered; `complete`
// when the robot got all it needs (the delivery that completed it ended the phase).
HandOverWords DescribeHandOver(bool complete, int delivered, int needed);

// On the hand-over card: keeps its title, body, accent and icon saying what happened, from the level
// director's counts (rewritten only when they change, so the last parts unloaded still count).
class HandOverCard : public engine::Component {
public:
    engine::Ref<engine::Text> title, body;
    engine::Ref<engine::Image> badge, icon;

    void OnEnable() override;
    void LateUpdate() override;

private:
    void Refresh(bool force);
    int shownDelivered_ = -1, shownNeeded_ = -1;
    bool shownComplete_ = false;
};

// On the lose card: why the attempt was lost (the time ran out with nothing delivered, or the robot
// was destroyed in the arena), written when the card opens.
class LossReason : public engine::Component {
public:
    engine::Ref<engine::Text> label;
    void OnEnable() override;
};

// On the win card's reward: counts "+0" up to the level's reward (the level director's goldByLevel
// times the level just won, as it pays it) in real time while the coin counter counts along, then
// gives the amount a punch. The level's money was reset before the payment, so the counter rises from
// the reward's start instead of dropping without a word.
class RewardPayout : public engine::Component {
public:
    engine::Ref<engine::Text> amountText;
    engine::Ref<engine::GameObject> box;  // punched when the count arrives
    float delay = 0.45f;     // seconds of real time before the count (the card's groups pop in)
    float duration = 0.8f;   // seconds of real time the count takes

    void OnEnable() override;
    void Update() override;
    int reward() const { return reward_; }
    int shown() const { return shown_; }

private:
    void Show(int amount);
    int reward_ = 0, shown_ = -1, moneyBefore_ = 0;
    float elapsed_ = 0.0f;
    bool counting_ = false;
};

}  // namespace game::content
