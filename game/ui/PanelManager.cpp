/*
 * Keeps a list of the panel holders found under the root of this object's hierarchy and shows
 * screens by switching their objects on and off. Start collects the panels, hides them and opens
 * the menu; the list must be filled first, because Activate and DisableAll search only there. Each
 * screen method is a fixed series of switches, reported through onPanelSwitched. Starting play and
 * reloading are passed on to SA.
 */
#include "game/ui/PanelManager.h"

#include "game/analytics/AdScript.h"
#include "game/frame/SA.h"

namespace game {

PanelManager* PanelManager::manager = nullptr;
std::function<void(PanelType, bool)> PanelManager::onPanelSwitched;

const char* ToString(PanelType type) {
    switch (type) {
        case PanelType::menu: return "menu";
        case PanelType::game: return "game";
        case PanelType::win: return "win";
        case PanelType::lose: return "lose";
        case PanelType::level: return "level";
        case PanelType::coins: return "coins";
        case PanelType::settings: return "settings";
        case PanelType::dev: return "dev";
    }
    return "unknown";
}

void PanelManager::Awake() { manager = this; }

void PanelManager::OnDestroy() {
    if (manager == this) manager = nullptr;
}

void PanelManager::Start() { InitGameScenePanels(); }

void PanelManager::InitGameScenePanels() {
    if (!manager) return;
    manager->GetAllPanels();
    manager->DisableAll();
    manager->MenuPanel();
}

void PanelManager::GetAllPanels() {
    std::vector<PanelTypeHolder*> found;
    // Inactive objects must be included, or a panel that starts hidden would not be found and
    // could not be opened.
    transform().root().gameObject().GetComponentsInChildren<PanelTypeHolder>(found, /*includeInactive=*/true);
    allPanels.clear();
    allPanels.reserve(found.size());
    for (PanelTypeHolder* h : found) allPanels.emplace_back(h);
}

void PanelManager::Activate(PanelType panelType, bool activate) {
    for (const auto& ref : allPanels) {
        PanelTypeHolder* holder = ref.get();
        if (!holder || holder->panelType != panelType) continue;
        holder->gameObject().SetActive(activate);
        // Raised even when the panel already had this state, unlike in DisableAll.
        if (onPanelSwitched) onPanelSwitched(panelType, activate);
        return;
    }
    engine::Log::Warning(std::string("SA: Panel not found: ") + ToString(panelType));
}

void PanelManager::DisableAll() {
    for (const auto& ref : allPanels) {
        PanelTypeHolder* holder = ref.get();
        if (!holder) continue;
        const bool wasActive = holder->gameObject().activeSelf();
        holder->gameObject().SetActive(false);
        // A panel that was already off raises no event.
        if (wasActive && onPanelSwitched) onPanelSwitched(holder->panelType, false);
    }
}

void PanelManager::MenuPanel() {
    // Hides everything first, since another screen may be open. The level and coins panels opened
    // here stay up when GamePanel swaps menu for game.
    DisableAll();
    Activate(PanelType::menu, true);
    Activate(PanelType::level, true);
    Activate(PanelType::coins, true);
}

void PanelManager::GamePanel() {
    Activate(PanelType::menu, false);
    Activate(PanelType::game, true);
}

void PanelManager::WinPanel() {
    // The coins panel is not touched, so it stays visible beside the result if it was on.
    Activate(PanelType::game, false);
    Activate(PanelType::level, false);
    Activate(PanelType::win, true);
    if (engine::GameObject* t = tutorial.get()) t->SetActive(false);
}

void PanelManager::LosePanel() {
    Activate(PanelType::game, false);
    Activate(PanelType::level, false);
    Activate(PanelType::lose, true);
    if (engine::GameObject* t = tutorial.get()) t->SetActive(false);
}

void PanelManager::SettingsPanel() {
    DisableAll();
    Activate(PanelType::settings, true);
}

void PanelManager::DevPanel() {
    DisableAll();
    Activate(PanelType::dev, true);
}

void PanelManager::StartGame() { SA::StartGame(true); }

void PanelManager::NextScene() { SA::ReloadScene(1); }

void PanelManager::ReloadScene(const std::string& /*s*/) {
    if (AdScript::adsActive) {
        // The callback can outlive this manager, so it holds a weak handle and does nothing once
        // the manager is gone. Its bool argument selects the private overload, which reloads
        // without checking for ads again.
        engine::Ref<PanelManager> self(this);
        AdScript::afterInter = [self](bool inter) {
            if (PanelManager* pm = self.get()) pm->ReloadScene(inter);
        };
        return;
    }
    SA::SetIsGame(false);
    SA::ReloadScene(1);
}

void PanelManager::ReloadScene(bool /*inter*/) {
    SA::SetIsGame(false);
    SA::ReloadScene(1);
}

}  // namespace game
