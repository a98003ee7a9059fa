#include "app/replay/Replay.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/core/Core.h"
#include "game/frame/AudioSettings.h"
#include "game/ui/ButtonClick.h"
#include "game/ui/PanelManager.h"
#include "magbots/BuildInfo.h"

namespace replay {

namespace {

// The backup is read when the save is damaged, so it belongs to what a session starts from.
constexpr std::string_view kSessionFileNames[] = {"save.data", "save.data.bak", game::kAudioSettingsFileName};

std::string Hex(std::uint64_t v) {
    // Sixteen digits and the terminating zero. The value is padded, so 255 gives 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// "present (N bytes)" or "missing", for messages about a start file.
std::string Describe(const engine::RecordedFile* f) {
    // Null means the file did not exist, while an existing empty file reads "present (0 bytes)".
    return f ? "present (" + std::to_string(f->bytes.size()) + " bytes)" : "missing";
}

}  // namespace

std::span<const std::string_view> SessionFiles() { return kSessionFileNames; }

bool BeginRecording(engine::Recording& recording, const std::string& assetDir, const std::string& dataDir,
                    std::uint64_t seed, double frameSeconds, std::string& error) {
    // Clears whatever an earlier use left behind, so no old records or final hash get into the new
    // recording.
    recording = {};
    recording.gameVersion = MAGBOTS_VERSION;
    recording.seed = seed;
    recording.frameSeconds = frameSeconds;
    if (!engine::HashFolder(assetDir, recording.assetsHash, error)) return false;
    // Without a data folder the recording holds no start files, and FinishRecording then leaves
    // finalHash unset.
    if (!dataDir.empty()) recording.startFiles = engine::ReadFiles(dataDir, SessionFiles());
    // A session's inputs run to some thousands of records a minute; growing is fine, but start roomy.
    recording.records.reserve(1 << 14);
    return true;
}

bool FinishRecording(engine::Recording& recording, engine::RecordingPlatform& platform, const std::string& dataDir,
                     const std::string& path, std::string& error) {
    // Closed before hashing and saving, so that the recording is complete when it is written.
    platform.Close();
    if (!dataDir.empty()) recording.finalHash = engine::HashFiles(dataDir, SessionFiles());
    return engine::SaveRecording(path, recording, error);
}

bool OpenReplay(const std::string& path, const std::string& assetDir, engine::Recording& recording, std::string& why) {
    if (!engine::LoadRecording(path, recording, why)) return false;
    // Compared as exact text and before the assets, which saves hashing the whole folder for a
    // recording that is refused anyway.
    if (recording.gameVersion != MAGBOTS_VERSION) {
        why = path + ": recorded by magbots " + recording.gameVersion + ", this is " + MAGBOTS_VERSION +
              " (play may differ between builds; record again)";
        return false;
    }
    std::uint64_t assets = 0;
    std::string error;
    if (!engine::HashFolder(assetDir, assets, error)) {
        why = "cannot hash the assets: " + error;
        return false;
    }
    if (assets != recording.assetsHash) {
        why = path + ": recorded with other assets (hash " + Hex(recording.assetsHash) + ", " + assetDir + " hashes to " +
              Hex(assets) + "); a level, curve or tuning file changed since";
        return false;
    }
    return true;
}

bool PrepareReplayFolder(const engine::Recording& recording, std::string& dataDir, bool& own, std::string& why) {
    namespace fs = std::filesystem;
    // Both outputs are reset because the write loop below also uses a non-empty `why` as its
    // failure flag.
    own = false;
    why.clear();
    if (dataDir.empty()) {
        std::string pattern = (fs::temp_directory_path() / "magbots-replay-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and
        // `pattern` holds the real folder name afterwards.
        if (!::mkdtemp(pattern.data())) {
            why = "cannot make a temporary data folder";
            return false;
        }
        dataDir = pattern;
        own = true;
        for (const engine::RecordedFile& f : recording.startFiles) {
            std::FILE* out = std::fopen((fs::path(dataDir) / f.name).string().c_str(), "wb");
            const bool ok = out && std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
            // Buffered bytes may reach the disk only at fclose, so a complete fwrite alone does
            // not prove that the file was written.
            if (out && std::fclose(out) != 0) why = "close failed";
            if (!ok || !why.empty()) {
                why = dataDir + "/" + f.name + ": cannot be written";
                return false;
            }
        }
        return true;
    }
    std::error_code ec;
    // An error is not reported here; the comparison below decides. A newly made folder is empty
    // and so fits only a recording that started without session files.
    fs::create_directories(dataDir, ec);
    const std::vector<engine::RecordedFile> found = engine::ReadFiles(dataDir, SessionFiles());
    for (std::string_view name : SessionFiles()) {
        const engine::RecordedFile* want = recording.StartFile(name);
        const engine::RecordedFile* have = nullptr;
        for (const engine::RecordedFile& f : found)
            if (f.name == name) have = &f;
        // Missing on both sides counts as equal. If the recording has 120 bytes and the folder has
        // none, or 120 different ones, the replay is refused, since play would start from another
        // state.
        const bool same = (!want && !have) || (want && have && want->bytes == have->bytes);
        if (!same) {
            why = dataDir + "/" + std::string(name) + " differs from the recording's start: the recording started with it " +
                  Describe(want) + ", the folder holds it " + Describe(have) +
                  (have && want ? " with other contents" : "") + " (replay without --data-dir to start from the recorded files)";
            return false;
        }
    }
    return true;
}

bool CheckReplayEnd(const engine::Recording& recording, const engine::ReplayPlatform& platform,
                    const std::string& dataDir, std::string& why) {
    // Tested first because a divergence is the most exact reason: the later symptoms, such as an
    // early quit, may just follow from it.
    if (!platform.divergence().empty()) {
        why = "the replay diverged at " + platform.divergence();
        return false;
    }
    // Must come before the finished() test, which an early close would fail as well. Closing at
    // frame 300 of 3600 returns true with a message, not a divergence.
    if (platform.stoppedByWindow()) {
        why = "the window was closed at frame " + std::to_string(platform.frame()) + " of " +
              std::to_string(recording.frames);
        return true;
    }
    if (!platform.finished()) {
        why = "the replay diverged: the game quit at frame " + std::to_string(platform.frame()) + ", the recording ran " +
              std::to_string(recording.frames) + " frames";
        return false;
    }
    // Unset when the session was recorded without a data folder, and then there is nothing to
    // compare.
    if (recording.finalHash) {
        const std::uint64_t now = engine::HashFiles(dataDir, SessionFiles());
        if (now != *recording.finalHash) {
            why = "the replay diverged: after all " + std::to_string(recording.frames) +
                  " frames the save differs from the recording's (digest " + Hex(now) + ", recorded " +
                  Hex(*recording.finalHash) + ")";
            return false;
        }
    }
    // An empty `why` together with true tells the caller that there is nothing to report.
    why.clear();
    return true;
}

void MarkSceneActivations(engine::Engine& eng, engine::RecordingPlatform* recorder, engine::ReplayPlatform* player,
                          std::string dataDir) {
    if (!recorder && !player) return;
    // The callback keeps its own copy of the folder name but only raw pointers to the wrappers,
    // which must therefore outlive the engine.
    eng.scenes().sceneLoaded.Subscribe([recorder, player, dir = std::move(dataDir)](engine::Scene&) {
        const std::uint64_t digest = engine::HashFiles(dir, SessionFiles());
        if (recorder) recorder->Checkpoint(digest);
        if (player) player->Checkpoint(digest);
    });
}

namespace {
// "scene N drawn at T": the end of the first frame that drew a newly activated scene (its picture
// presented), a frame after the activation line.
class SceneDrawnTrace final : public engine::EngineSystem {
public:
    SceneDrawnTrace(engine::Engine& eng, std::FILE* out) : eng_(eng), out_(out) {}
    void Activated(int buildIndex) {
        scene_ = buildIndex;
        frame_ = eng_.time().frameCount();
    }
    void FrameEnd() override {
        if (scene_ < 0 || eng_.time().frameCount() == frame_) return;
        std::fprintf(out_, "scene %d drawn at %.3f\n", scene_, eng_.time().unscaledTime());
        std::fflush(out_);
        scene_ = -1;
    }

private:
    engine::Engine& eng_;
    std::FILE* out_;
    int scene_ = -1;
    std::int64_t frame_ = 0;
};
}  // namespace

void InstallGameTrace(engine::Engine& eng, std::FILE* out) {
    SceneDrawnTrace& drawn = eng.AddSystem<SceneDrawnTrace>(eng, out);
    eng.scenes().sceneLoaded.Subscribe([&eng, out, &drawn](engine::Scene& scene) {
        std::fprintf(out, "scene %d at %.3f\n", scene.buildIndex(), eng.time().unscaledTime());
        std::fflush(out);
        drawn.Activated(scene.buildIndex());
    });
    game::PanelManager::onPanelSwitched = [&eng, out](game::PanelType type, bool on) {
        std::fprintf(out, "panel %s %s\n", game::ToString(type), on ? "on" : "off");
        // The menu's buttons as shown (the developer button is gone from a release build).
        if (type == game::PanelType::menu && on) {
            std::vector<game::ButtonClick*> buttons;
            if (engine::GameObject* panel = eng.activeScene().Find("Panel menu", true))
                panel->GetComponentsInChildren(buttons);
            std::fprintf(out, "menu buttons:");
            for (const game::ButtonClick* b : buttons) std::fprintf(out, " %s", b->gameObject().name.c_str());
            std::fprintf(out, "\n");
        }
        std::fflush(out);
    };
}

void RemoveGameTrace() { game::PanelManager::onPanelSwitched = nullptr; }

}  // namespace replay
