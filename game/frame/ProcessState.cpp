#include "game/frame/ProcessState.h"

#include "game/analytics/AdScript.h"
#include "game/analytics/AnalyticsClients.h"
#include "game/analytics/EventScript.h"
#include "game/buildphase/GameManager.h"
#include "game/frame/FadeScript.h"
#include "game/frame/LoadScript.h"
#include "game/frame/SA.h"
#include "game/ui/AnimationPopupList.h"
#include "game/ui/CanvasColor.h"
#include "game/ui/ConnectionChecker.h"
#include "game/ui/PanelManager.h"
#include "game/frame/AudioSettings.h"

namespace game {

void ResetProcessState() {
    SA::Hide::ResetProcess();
    LoadScript::ResetProcess();
    EventScript::ResetProcess();
    AdScript::ResetProcess();
    Analytics::ResetClients();
    FadeScript::fadeScript = nullptr;
    LoadFillBar::loadFillBar = nullptr;
    PanelManager::manager = nullptr;
    PanelManager::onPanelSwitched = nullptr;
    GameManager::instance = nullptr;
    // Haptics stay shut after a reset: Vibration::Haptic returns early until something sets this
    // flag to true again.
    GameManager::canPlayHaptic = false;
    AnimationPopupList::ResetProcess();
    CanvasColor::Instance = nullptr;
    ConnectionChecker::instance = nullptr;
    AudioSettings::ResetProcess();
}

}  // namespace game
