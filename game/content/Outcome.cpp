#include "game/content/Outcome.h"

#include <algorithm>
#include <cstdio>

#include "engine/motion/TweenSystem.h"
#include "game/buildphase/GameManager.h"
#include "game/content/UiBuilder.h"
#include "game/frame/SA.h"
#include "game/util/Saturating.h"

namespace game::content {

using namespace palette;

HandOverWords DescribeHandOver(bool complete, int delivered, int needed) {
    if (complete) return {"ROBOT COMPLETE!", "Get ready for the arena", kGreen, "star"};
    if (delivered <= 0) return {"TIME UP!", "No parts delivered: level lost", kRed, "ring"};
    char body[64];
    std::snprintf(body, sizeof body, "Built from %d of %d parts", delivered, std::max(delivered, needed));
    return {"TIME UP!", body, kOrange, "ring"};
}

void HandOverCard::OnEnable() { Refresh(true); }

void HandOverCard::LateUpdate() { Refresh(false); }

void HandOverCard::Refresh(bool force) {
    const GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (!force && gm->robotComplete == shownComplete_ && gm->collectedParts == shownDelivered_ &&
        gm->TotalNeededParts == shownNeeded_)
        return;
    shownComplete_ = gm->robotComplete;
    shownDelivered_ = gm->collectedParts;
    shownNeeded_ = gm->TotalNeededParts;
    const HandOverWords words = DescribeHandOver(shownComplete_, shownDelivered_, shownNeeded_);
    if (engine::Text* t = title.get()) {
        t->SetText(words.title);
        t->SetColor(words.accent);
    }
    if (engine::Text* t = body.get()) t->SetText(words.body);
    if (engine::Image* b = badge.get()) b->SetColor(words.accent);
    if (engine::Image* i = icon.get()) i->SetSprite(words.icon);
}

void LossReason::OnEnable() {
    engine::Text* text = label.get();
    const GameManager* gm = GameManager::instance;
    if (!text || !gm) return;
    text->SetText(gm->collectedParts <= 0 && !gm->isArena ? DescribeHandOver(false, 0, gm->TotalNeededParts).body
                                                         : std::string("Your robot was destroyed"));
}

void RewardPayout::OnEnable() {
    const GameManager* gm = GameManager::instance;
    // The win panel opens after the won level was counted: SaveData.level is its 1-based number.
    const int won = SA::SaveData ? SA::SaveData->level : 0;
    // Saturated as the payout itself is, so the largest level shows the largest reward.
    reward_ = gm ? std::max(0, SaturatingMul(gm->goldByLevel, won)) : 0;
    moneyBefore_ = SA::SaveData ? SaturatingAdd(SA::SaveData->money, -reward_) : 0;
    elapsed_ = 0.0f;
    counting_ = true;
    shown_ = -1;
    Show(0);
}

void RewardPayout::Update() {
    if (!counting_) return;
    elapsed_ += engine().time().unscaledDeltaTime();
    const float t = duration > 0.0f ? std::clamp((elapsed_ - delay) / duration, 0.0f, 1.0f) : 1.0f;
    // Eased out: quick at first, settling on the amount.
    const float eased = 1.0f - (1.0f - t) * (1.0f - t);
    // In double: a float holds no int near the top of the range, and rounding up there would overflow.
    Show(static_cast<int>(static_cast<double>(reward_) * eased + 0.5));
    if (t < 1.0f) return;
    counting_ = false;
    if (engine::GameObject* b = box.get()) engine::DOPunchScale(b->transform(), glm::vec3(0.18f), 0.4f, 8, 1.0f);
}

void RewardPayout::Show(int amount) {
    if (amount == shown_) return;
    shown_ = amount;
    char text[24];
    std::snprintf(text, sizeof text, "+%d", amount);
    if (engine::Text* t = amountText.get()) t->SetText(text);
    // The coin counter rises with the count to the money the player now has.
    const GameManager* gm = GameManager::instance;
    if (engine::Text* money = gm ? gm->moneyText.get() : nullptr) {
        std::snprintf(text, sizeof text, "%d", SaturatingAdd(moneyBefore_, amount));
        money->SetText(text);
    }
}

}  // namespace game::content
