// AdScript: the ad facade on the boot object. No ad network is connected: the show calls are
// placeholders; what lives is the free-reward short cut and the flag the panel manager's reload reads.
#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"

namespace game {

class AdScript : public engine::Component {
public:
    // Ads are in use; nothing in this game sets it, so reloads never wait for an interstitial.
    static bool adsActive;
    // A rewarded ad is loaded; nothing reads or sets it.
    static bool isRewardReady;
    // Continuation after an interstitial. Assign to replace (the panel manager's reload puts its own
    // continuation here alone); whoever shows the interstitial runs it.
    static std::function<void(bool)> afterInter;
    // Continuation after a rewarded ad (true = reward earned); StartReward's free short cut runs it once.
    static std::function<void(bool)> onReward;
    // Grant rewards without showing an ad; nothing in this game sets it.
    static bool free;

    static void StartInterstitial(const std::string& placement);
    // With `free`: runs onReward(true) once and clears it. Otherwise nothing happens.
    static void StartReward(const std::string& placement);
    static void StartBanner();
    static void StopBanner();

    // Back to the start-up values (tests start each case from a fresh process state).
    static void ResetProcess();
};

}  // namespace game
