// The hub's play-state and scene operations: start and end of a level, scene reload with a fade.
#include "game/analytics/EventScript.h"
#include "game/frame/FadeScript.h"
#include "game/frame/SA.h"
#include "game/ui/PanelManager.h"
#include "game/util/Saturating.h"

namespace game {

void SA::Awake() { instance = this; }

void SA::OnDestroy() {
    // Another hub may already have registered itself in its Awake; clearing the pointer only when
    // it is ours keeps that one reachable.
    if (instance == this) instance = nullptr;
}

void SA::StartGame(bool openPanel) {
    if (IsGame()) {
        Hide::Log("Game already started");
        return;
    }
    SetIsGame(true);
    // The menu has said where the progress came from; from the first level played on it is old news.
    if (saveState.recovery != SaveRecovery::None && !saveState.recoveryNoticed) {
        saveState.recoveryNoticed = true;
        ++saveState.version;
    }
    onStart.Raise();
    if (openPanel && PanelManager::manager) {
        PanelManager::manager->Activate(PanelType::menu, false);
        PanelManager::manager->Activate(PanelType::game, true);
    }
}

void SA::OpenEndPanel(bool win) {
    if (!PanelManager::manager) return;
    if (win)
        PanelManager::manager->WinPanel();
    else
        PanelManager::manager->LosePanel();
}

engine::Sequence SA::EndDelay(bool win, float delay) {
    co_await engine::WaitForSecondsRealtime{delay};
    // Whatever panel manager is current when the wait ends (the scene may have changed).
    OpenEndPanel(win);
}

void SA::EndGame(bool win, float delay, bool forceEnd, bool openPanel) {
    if (!IsGame() && !forceEnd) {
        Hide::Log("SA.IsGame is false.");
        return;
    }
    SetIsGame(false);
    onEnd.Raise(win);
    if (win) {
        if (!SaveData) SaveData = std::make_unique<game::SaveData>();
        SaveData->level = SaturatingAdd(SaveData->level, 1);
        Save();
    }
    if (!openPanel) return;
    if (delay == 0.0f) {
        OpenEndPanel(win);
    } else if (instance) {
        instance->StartSequence(instance->EndDelay(win, delay));
    }
}

void SA::ReloadScene(int sceneIndex) {
    FadeScript::StartFade(true, [sceneIndex] {
        EventScript::NextScene();
        LoadScene(sceneIndex);
    });
}

void SA::LoadScene(int sceneIndex) {
    if (Hide::engine_) Hide::engine_->scenes().LoadScene(sceneIndex);
}

}  // namespace game
