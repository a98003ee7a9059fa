#include "game/analytics/AdScript.h"

#include <utility>

namespace game {

bool AdScript::adsActive = false;
bool AdScript::isRewardReady = false;
std::function<void(bool)> AdScript::afterInter;
std::function<void(bool)> AdScript::onReward;
bool AdScript::free = false;

void AdScript::StartInterstitial(const std::string& /*placement*/) {}

void AdScript::StartReward(const std::string& /*placement*/) {
    if (!free || !onReward) return;
    // Taken out before it runs: the continuation runs exactly once, and one it registers itself
    // survives for the next reward.
    std::function<void(bool)> reward = std::move(onReward);
    onReward = nullptr;
    reward(true);
}

void AdScript::StartBanner() {}

void AdScript::StopBanner() {}

void AdScript::ResetProcess() {
    adsActive = false;
    isRewardReady = false;
    afterInter = nullptr;
    onReward = nullptr;
    free = false;
}

}  // namespace game
