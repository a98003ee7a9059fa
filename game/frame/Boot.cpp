// The boot steps of SA.Hide, the record loading, the privacy prompt and the frame's log functions,
// plus the Initialize component that runs them once per process.
#include "engine/platform/Platform.h"
#include "game/analytics/AdScript.h"
#include "game/analytics/AnalyticsClients.h"
#include "game/analytics/EventScript.h"
#include "game/analytics/SDKScript.h"
#include "game/frame/Initialize.h"
#include "game/frame/LoadScript.h"
#include "game/frame/SA.h"
#include "game/frame/SaveFile.h"
#include "game/ui/TextSettingsData.h"

namespace game {

// ---- Initialize -------------------------------------------------------------------------------

void Initialize::Awake() {
    // Comes before Init, which can run Hide::Initialize, whose loading steps work through the
    // engine.
    SA::Hide::Bind(engine());
    Init();
    // The analytics clients start after the guard, whatever it decided.
    Analytics::StartClients(engine().platform());
}

void Initialize::Init() {
    // A second boot object finds the pointer set and removes its whole game object, not just this
    // component.
    if (SA::Init) {
        SetEnabled(false);
        gameObject().SetActive(false);
        engine().Destroy(gameObject());
        return;
    }
    const engine::Scene* scene = engine().scenes().activeScene();
    // Booting happens only in scene 0. From another scene, or with none active, this loads scene 0
    // and leaves SA::Init unset, so an Initialize there can still take the role.
    if (!scene || scene->buildIndex() != 0) {
        SA::LoadScene(0);
        return;
    }
    // Must be set before Hide::Initialize, which reads SA::Init to find the boot object and to
    // start its timer.
    SA::Init = this;
    transform().SetParent(nullptr);
    engine().scenes().DontDestroyOnLoad(gameObject());
    SA::Hide::Initialize();
}

// ---- SA.Hide ----------------------------------------------------------------------------------

void SA::Hide::Initialize() {
    // Settings come before the components because LoadScript::Start reads them to choose between
    // the direct and the async loader.
    Load();
    SetFrameRate();
    engine::GameObject& boot = SA::Init->gameObject();
    boot.AddComponent<LoadScript>();
    boot.AddComponent<EventScript>();
    boot.AddComponent<AdScript>();
    boot.AddComponent<Development>();
    boot.AddComponent<OtherSettings>();
    boot.AddComponent<SDKScript>();
    boot.AddComponent<SA>();
    // Releases the "Init" operation that LoadScript::Awake added, after a quarter of a second. If
    // the fill bar holds the gate too, the count drops from 2 to 1 here and loading waits until
    // the bar releases its own.
    SA::Init->StartSequence(SA::Timer(0.25f, [] { LoadScript::AddLoadOperation(false, "Init"); }));
}

void SA::Hide::SetFrameRate() {
    if (engine_) engine_->platform().SetFrameRate(60, false);
}

// The order matters: the text styles are looked up by a name in the settings, and LoadSaveData
// dereferences Settings without a check.
void SA::Hide::Load() {
    InstallTextStyleLoader();  // the settings name the text-style asset; this resolves it
    LoadSettings();
    LoadSaveData();
}

void SA::Hide::LoadSettings() {
    LoadSettingsData();
    LoadTextSettings();
}

void SA::Hide::LoadSettingsData() {
    // Dropped first, so that a reload that fails ends with defaults and not with the previous
    // settings.
    Settings.reset();
    if (engine_) {
        std::string error;
        const auto json = engine_->resources().LoadJson("SettingsData", &error);
        if (json && json->is_object()) {
            auto settings = std::make_unique<SettingsData>();
            std::vector<std::string> errors;
            // Problems with single fields are only logged; the object is still used as the parser
            // filled it.
            SettingsDataFromJson(*json, "SettingsData.json", *settings, errors);
            for (const auto& e : errors) engine::Log::Warning("SA: " + e);
            Settings = std::move(settings);
        } else if (json) {
            engine::Log::Warning("SA: SettingsData.json is not a settings object; using defaults");
        } else {
            engine::Log::Warning("SA: " + error + "; using default settings");
        }
    }
    // Covers a missing engine, a failed load and a wrong JSON type alike, so Settings is non-null
    // after this call.
    if (!Settings) Settings = std::make_unique<SettingsData>();
}

void SA::Hide::LoadTextSettings() {
    TextSettingsData.reset();
    if (Settings && !Settings->uiSettings.textStyles.empty() && textStyleLoader)
        TextSettingsData = textStyleLoader(Settings->uiSettings.textStyles);
}

void SA::Hide::LoadSaveData() {
    if (!Settings->loadSettings.loadSaveData) {
        SaveData = std::make_unique<game::SaveData>();
        return;
    }
    const std::string& path = SavePath();
    if (path.empty()) {
        SaveData = std::make_unique<game::SaveData>();
        return;
    }
    // A damaged file is logged and moved aside by LoadSaveFile and the backup read in its place;
    // the menu tells the player (SA::SaveNotice).
    SaveLoadResult result = LoadSaveFile(path);
    SaveData = std::make_unique<game::SaveData>(result.data);
    saveState.recovery = result.recovery;
    saveState.recoveryNoticed = false;
    saveState.keptInPlace = result.keptInPlace;
    ++saveState.version;
}

void SA::Hide::CheckPrivacyPolicy() {
    if (SaveData && SaveData->privacyPolicyAccepted) return;
    // This operation is released only by the OK button, so the load gate stays shut while the
    // player reads the policy or dismisses the dialog. Showing the dialog again calls
    // ShowPrivacyPolicy directly, which keeps the operation from being added twice.
    LoadScript::AddLoadOperation(true, "Privacy Policy");
    ShowPrivacyPolicy();
}

void SA::Hide::ShowPrivacyPolicy() {
    if (!engine_ || !Settings) return;
    const auto& release = Settings->releaseSettings;
    engine::AlertDialog dialog;
    dialog.title = release.privacyPolicyTitle;
    dialog.message = release.privacyPolicyDescription;
    dialog.positiveButton = "OK";
    dialog.neutralButton = "Privacy Policy";
    // Whatever closes the dialog, it comes back until the policy is accepted.
    auto showAgainIfNeeded = [] {
        if (!SaveData || !SaveData->privacyPolicyAccepted) ShowPrivacyPolicy();
    };
    dialog.onPositive = [showAgainIfNeeded] {
        if (!SaveData) SaveData = std::make_unique<game::SaveData>();
        // Set before Save, so that the file records it, and before showAgainIfNeeded, which then
        // shows nothing.
        SaveData->privacyPolicyAccepted = true;
        Save();
        LoadScript::AddLoadOperation(false, "Privacy Policy");
        showAgainIfNeeded();
    };
    dialog.onNeutral = [showAgainIfNeeded] {
        // The conditional yields a temporary string, and binding it to the reference keeps it
        // alive until the handler ends, whichever branch was taken.
        const std::string& url = Settings ? Settings->releaseSettings.privacyPolicyURL : std::string();
        // Only a web address is handed to the browser; the asset is outside input.
        if (engine::IsWebAddress(url))
            engine_->platform().OpenURL(url);
        else
            engine::Log::Warning("SA: privacy policy address is not an http or https URL: \"" + url + "\"");
        showAgainIfNeeded();
    };
    dialog.onDismiss = showAgainIfNeeded;
    engine_->platform().ShowAlert(std::move(dialog));
}

}  // namespace game
