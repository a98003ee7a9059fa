// PanelManager: the game scene's full-screen panels (menu, in-game, win, lose, level caption, coin
// counter, settings, developer), switched on and off by kind, and the button actions that start play
// and reload the scene.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace game {

enum class PanelType : std::int32_t { menu = 0, game = 1, win = 2, lose = 3, level = 4, coins = 5, settings = 6, dev = 7 };

const char* ToString(PanelType type);

// Marks its object as the panel of one kind.
class PanelTypeHolder : public engine::Component {
public:
    PanelType panelType = PanelType::menu;
};

class PanelManager : public engine::Component {
public:
    static PanelManager* manager;

    engine::Ref<engine::GameObject> tutorial;  // hidden whenever the win or lose panel opens
    std::vector<engine::Ref<PanelTypeHolder>> allPanels;

    // Sets the first panel of that kind (in allPanels order) active or inactive.
    void Activate(PanelType panelType, bool activate);
    void DisableAll();
    void MenuPanel();
    void GamePanel();
    void WinPanel();
    void LosePanel();
    void SettingsPanel();
    void DevPanel();
    void StartGame();
    void NextScene();
    // Lose panel: reload, after an interstitial when ads are active. The argument is not used.
    void ReloadScene(const std::string& s);

    // Called on every panel switch with the kind and its new state (the app's --trace uses it).
    static std::function<void(PanelType, bool)> onPanelSwitched;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void InitGameScenePanels();
    void GetAllPanels();
    void ReloadScene(bool inter);
};

}  // namespace game
