// SA: the static hub of the application frame — settings, save record, play state and its start and
// end events, scene reload with a fade, saving, haptics and small utilities. SA.Hide holds the boot
// steps, the loading of the records, the privacy prompt and the frame's log functions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/vec4.hpp>

#include "engine/core/Core.h"
#include "game/frame/SaveData.h"
#include "game/frame/SaveFile.h"
#include "game/frame/SettingsData.h"

namespace game {

class Initialize;
class TextSettingsData;

class SA : public engine::Component {
public:
    enum class HapticTypes : std::int32_t {
        Selection = 0,
        Success = 1,
        Warning = 2,
        Failure = 3,
        LightImpact = 4,
        MediumImpact = 5,
        HeavyImpact = 6,
        None = 7
    };

    // Process-wide state. Everything runs on the main thread.
    static SA* instance;            // the hub's component on the boot object
    static Initialize* Init;        // the boot component that survived the once-per-process guard
    static std::unique_ptr<SettingsData> Settings;
    static std::unique_ptr<game::SaveData> SaveData;  // may be empty; Save() then writes a default
    static std::shared_ptr<const game::TextSettingsData> TextSettingsData;  // may be empty
    static bool _isGame;
    static engine::Event<> onStart;
    static engine::Event<bool> onEnd;  // true = won

    // What became of the save in this process: the menu shows it in one line, the simulator's exit
    // status reports it.
    struct SaveState {
        SaveRecovery recovery = SaveRecovery::None;  // how the boot's load ended
        bool recoveryNoticed = false;  // a level was started since, so the menu no longer says it
        bool keptInPlace = false;      // a damaged save could not be moved aside: never written over
        bool failing = false;          // the last save did not reach the disk
        int failures = 0;              // saves that did not reach the disk in this process
        std::string lastError;         // why the last of them failed
        int version = 0;               // changes whenever SaveNotice() may change
    };
    static SaveState saveState;
    // The menu's line about the save, or "" while all is well.
    static const char* SaveNotice();

    static bool IsGame() { return _isGame; }
    static void SetIsGame(bool value);

    static void StartGame(bool openPanel);
    static void EndGame(bool win, float delay, bool forceEnd, bool openPanel);
    // Fades to black, then empties onStart/onEnd and loads the scene.
    static void ReloadScene(int sceneIndex);
    // Replaces the current scene at the end of this frame, without a fade.
    static void LoadScene(int sceneIndex);
    static void Save();
    static void PlayHaptic(HapticTypes haptic);
    static int GetLevel();
    static void ReloadData();
    // Waits `time` seconds of real time, then runs `action` (if any). Start it on a component.
    static engine::Sequence Timer(float time, std::function<void()> action);
    static std::string GetHierachyPath(const engine::Transform& transform);
    static glm::vec4 HSVToRGB(float h, float s, float v, float alpha);
    static glm::vec4 HSVToRGB360(float h, float s, float v, float alpha);

    // The engine the frame runs on (set at boot, or by tests through Hide::Bind).
    static engine::Engine* engine();

    void Awake() override;
    void OnDestroy() override;

    class Hide {
    public:
        static int debugIndex;
        static std::string savePath;  // "<data folder>/save.data", fixed on first use

        // Binds the frame to an engine (boot does this); clears nothing.
        static void Bind(engine::Engine& engine);
        // Forgets every process-wide value (tests start each case from a fresh process state).
        static void ResetProcess();

        static void Initialize();
        static void Load();
        static void LoadSettings();
        static void LoadSettingsData();
        static void SetFrameRate();
        static void CheckPrivacyPolicy();

        // Silent: the frame's own state reports ("IsGame set true", ...).
        static void Log(const std::string& message, const engine::GameObject* context = nullptr);
        static void LogWarning(const std::string& message, const engine::GameObject* context = nullptr);
        static void LogError(const std::string& message, const engine::GameObject* context = nullptr);
        // Numbered lines "SA(n): ..." on the platform log.
        static void EventLog(const std::string& message, const engine::GameObject* context = nullptr);
        static void EventLogWarning(const std::string& message, const engine::GameObject* context = nullptr);
        static void EventLogError(const std::string& message, const engine::GameObject* context = nullptr);

        // Resolves the text-style asset named by the settings; installed by the text-style module.
        static std::function<std::shared_ptr<const game::TextSettingsData>(const std::string& path)> textStyleLoader;

    private:
        friend class SA;
        static void LoadTextSettings();
        static void LoadSaveData();
        static void ShowPrivacyPolicy();
        static const std::string& SavePath();
        static engine::Engine* engine_;
    };

private:
    engine::Sequence EndDelay(bool win, float delay);
    static void OpenEndPanel(bool win);
};

// The device haptics service behind SA.PlayHaptic.
class Vibration {
public:
    static void Haptic(SA::HapticTypes type);
};

}  // namespace game
