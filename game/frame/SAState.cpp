// The hub's process-wide state and its scene-independent services: saving, haptics, timers and
// small utilities.
#include <cmath>
#include <span>

#include "engine/platform/Platform.h"
#include "game/buildphase/GameManager.h"
#include "game/frame/SA.h"
#include "game/frame/SaveFile.h"
#include "game/frame/AudioSettings.h"
#include "game/util/Saturating.h"

namespace game {

SA* SA::instance = nullptr;
Initialize* SA::Init = nullptr;
std::unique_ptr<SettingsData> SA::Settings;
std::unique_ptr<game::SaveData> SA::SaveData;
std::shared_ptr<const game::TextSettingsData> SA::TextSettingsData;
bool SA::_isGame = false;
engine::Event<> SA::onStart;
engine::Event<bool> SA::onEnd;
SA::SaveState SA::saveState;

int SA::Hide::debugIndex = 0;
std::string SA::Hide::savePath;
engine::Engine* SA::Hide::engine_ = nullptr;
std::function<std::shared_ptr<const game::TextSettingsData>(const std::string&)> SA::Hide::textStyleLoader;

engine::Engine* SA::engine() { return Hide::engine_; }

void SA::SetIsGame(bool value) {
    _isGame = value;
    Hide::Log(value ? "IsGame set true" : "IsGame set false");
}

void SA::Save() {
    if (Settings && !Settings->loadSettings.loadSaveData) return;
    const std::string& path = Hide::SavePath();
    const game::SaveData fallback;
    std::string error;
    bool saved = false;
    if (path.empty())
        error = "no data folder";
    else if (saveState.keptInPlace)
        error = "the damaged save file " + path + " could not be moved aside and is not written over";
    else
        saved = WriteSaveFile(path, SaveData ? *SaveData : fallback, error);
    if (saved) {
        if (saveState.failing) {
            saveState.failing = false;
            ++saveState.version;
            engine::Log::Info("SA: saving works again; the progress is saved");
        }
        return;
    }
    ++saveState.failures;
    // One line per run of failures (every money change saves), and again when the reason changes.
    if (!saveState.failing || error != saveState.lastError)
        engine::Log::Error("SA: save failed: " + error + "; progress is not being saved");
    saveState.lastError = error;
    if (!saveState.failing) {
        saveState.failing = true;
        ++saveState.version;
    }
}

const char* SA::SaveNotice() {
    if (saveState.keptInPlace) return "SAVE DAMAGED: PROGRESS IS NOT BEING SAVED";
    if (saveState.failing) return "PROGRESS IS NOT BEING SAVED";
    if (!saveState.recoveryNoticed) {
        switch (saveState.recovery) {
            case SaveRecovery::FromBackup:
                return "SAVE DAMAGED: PROGRESS RESTORED FROM BACKUP";
            case SaveRecovery::StartedAnew:
                return "SAVE DAMAGED: STARTING OVER FROM LEVEL 1";
            case SaveRecovery::None:
                break;
        }
    }
    return "";
}

void SA::PlayHaptic(HapticTypes haptic) { Vibration::Haptic(haptic); }

int SA::GetLevel() { return SaveData ? SaveData->level : 0; }

// Changes the record in memory only; the file keeps the old values until the next Save. Level,
// level starts, tutorial steps, the canvas counter and the privacy answer are left alone.
void SA::ReloadData() {
    if (!SaveData) return;
    SaveData->attemp = 0;
    SaveData->money = 0;
    SaveData->upg_TimeLvl = 0;
    SaveData->timeRandom = 0;
    SaveData->upg_PowerLvl = 0;
    SaveData->upg_CapLvl = 0;
}

engine::Sequence SA::Timer(float time, std::function<void()> action) {
    // Both parameters are taken by value, so the coroutine owns them for the whole wait and the
    // caller's copies may be gone by then.
    co_await engine::WaitForSecondsRealtime{time};
    if (action) action();
}

std::string SA::GetHierachyPath(const engine::Transform& transform) {
    // Built from the leaf upwards by putting each parent's name in front, which gives
    // "Root/Panel/Button" for a button two levels down.
    std::string path = transform.gameObject().name;
    for (const engine::Transform* t = transform.parent(); t; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

glm::vec4 SA::HSVToRGB(float h, float s, float v, float alpha) {
    // Hue wraps around the colour wheel; saturation and value are used as given.
    if (s == 0.0f) return {v, v, v, alpha};
    // Keeps the fractional part, negative hues included, and spreads it over six sectors: 1.25
    // becomes 0.25, then 1.5, so sector 1 with f = 0.5. With s = v = 1 that gives red 0.5, green
    // 1, blue 0.
    float hh = (h - std::floor(h)) * 6.0f;
    // The remainder matters when a tiny negative hue rounds up to a full 1.0: hh is then 6, which
    // folds back to sector 0.
    const int sector = static_cast<int>(hh) % 6;
    const float f = hh - std::floor(hh);
    // p is the lowest channel, q the one falling across the sector and t the one rising; the
    // switch decides which colour gets which.
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (sector) {
        case 0: return {v, t, p, alpha};
        case 1: return {q, v, p, alpha};
        case 2: return {p, v, t, alpha};
        case 3: return {p, q, v, alpha};
        case 4: return {t, p, v, alpha};
        default: return {v, p, q, alpha};
    }
}

glm::vec4 SA::HSVToRGB360(float h, float s, float v, float alpha) {
    // Hue comes in degrees, the rest in percent: 180, 100, 50, 100 turns into 0.5, 1, 0.5, 1 and
    // yields red 0, green 0.5, blue 0.5.
    return HSVToRGB(h / 360.0f, s / 100.0f, v / 100.0f, alpha / 100.0f);
}

// ---- Vibration --------------------------------------------------------------------------------

namespace {
// Views over the constant arrays below, which live as long as the program, so a Pattern can be
// copied and returned freely.
struct Pattern {
    std::span<const long> durations;
    std::span<const int> amplitudes;
};

// Durations and amplitudes pair up by index, so both arrays of a pattern must keep the same
// length. Success, for example, pairs 20 with 40, then 20 with 0, then 80 with 255.
constexpr long kSelectionMs[] = {20};
constexpr int kSelectionAmp[] = {40};
constexpr long kLightMs[] = {0, 20};
constexpr int kLightAmp[] = {0, 40};
constexpr long kMediumMs[] = {0, 40};
constexpr int kMediumAmp[] = {0, 120};
constexpr long kHeavyMs[] = {0, 80};
constexpr int kHeavyAmp[] = {0, 255};
constexpr long kSuccessMs[] = {0, 20, 20, 80};
constexpr int kSuccessAmp[] = {0, 40, 0, 255};
constexpr long kWarningMs[] = {0, 80, 20, 40};
constexpr int kWarningAmp[] = {0, 255, 0, 120};
constexpr long kFailureMs[] = {0, 40, 20, 40, 20, 80, 20, 20};
constexpr int kFailureAmp[] = {0, 120, 0, 120, 0, 255, 0, 40};

Pattern PatternOf(SA::HapticTypes type) {
    switch (type) {
        case SA::HapticTypes::Selection: return {kSelectionMs, kSelectionAmp};
        case SA::HapticTypes::LightImpact: return {kLightMs, kLightAmp};
        case SA::HapticTypes::MediumImpact: return {kMediumMs, kMediumAmp};
        case SA::HapticTypes::HeavyImpact: return {kHeavyMs, kHeavyAmp};
        case SA::HapticTypes::Success: return {kSuccessMs, kSuccessAmp};
        case SA::HapticTypes::Warning: return {kWarningMs, kWarningAmp};
        case SA::HapticTypes::Failure: return {kFailureMs, kFailureAmp};
        case SA::HapticTypes::None: break;
    }
    // None, or a value outside the enum, gives empty spans, which Haptic takes as nothing to play.
    return {};
}
}  // namespace

void Vibration::Haptic(SA::HapticTypes type) {
    if (!AudioSettings::Current().haptics) return;  // the player switched haptics off
    if (!GameManager::canPlayHaptic) return;
    // Closed before the pattern is looked up, so a request that plays nothing also uses up the
    // slot.
    GameManager::canPlayHaptic = false;  // the director reopens it after 0.1 s of game time
    const Pattern p = PatternOf(type);
    if (p.durations.empty() || !SA::engine()) return;
    SA::engine()->platform().Vibrate(p.durations, p.amplitudes);
}

// ---- SA.Hide: binding, process reset, save path, log functions ----------------------------

void SA::Hide::Bind(engine::Engine& engine) { engine_ = &engine; }

void SA::Hide::ResetProcess() {
    instance = nullptr;
    Init = nullptr;
    Settings.reset();
    SaveData.reset();
    TextSettingsData.reset();
    _isGame = false;
    onStart.Clear();
    onEnd.Clear();
    saveState = {};
    debugIndex = 0;
    savePath.clear();
    engine_ = nullptr;
}

// Works the path out once and caches it. While no engine is bound or the folder is empty nothing
// is cached, so a later call tries again; until then callers get an empty string.
const std::string& SA::Hide::SavePath() {
    if (savePath.empty() && engine_) {
        const std::string folder = engine_->platform().DataFolder();
        if (!folder.empty()) savePath = folder + "/save.data";
    }
    return savePath;
}

// The bodies are empty, but callers still build the message string before the call.
void SA::Hide::Log(const std::string&, const engine::GameObject*) {}
void SA::Hide::LogWarning(const std::string&, const engine::GameObject*) {}
void SA::Hide::LogError(const std::string&, const engine::GameObject*) {}

namespace {
std::string Numbered(const std::string& message) {
    // One counter serves all three event log levels, so the numbers run on across them: an info
    // line "SA(0)" may be followed by a warning "SA(1)".
    return "SA(" + std::to_string(SA::Hide::debugIndex++) + "): " + message;
}
}  // namespace

void SA::Hide::EventLog(const std::string& message, const engine::GameObject*) {
    engine::Log::Info(Numbered(message));
}
void SA::Hide::EventLogWarning(const std::string& message, const engine::GameObject*) {
    engine::Log::Warning(Numbered(message));
}
void SA::Hide::EventLogError(const std::string& message, const engine::GameObject*) {
    engine::Log::Error(Numbered(message));
}

}  // namespace game
