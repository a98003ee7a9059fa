// HotReload: a designer's edit of a level template or of the tuning reaches the running game within
// half a second. Watches the assets folder, checks each changed file as levelcheck does, and only a
// file that passes reaches the game; faults stay on screen in a small overlay until the file is good.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/core/Engine.h"
#include "engine/platform/FileWatcher.h"
#include "game/levels/Diagnostics.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

namespace game::content {

struct LevelDef;

struct HotReloadOptions {
    bool forcePolling = false;  // skip inotify (tests of the fallback, file systems without it)
    double settle = 0.15;       // seconds a file must stay quiet before it is read (several writes)
};

class HotReload : public engine::EngineSystem {
public:
    explicit HotReload(engine::Engine& engine, HotReloadOptions options = {});

    // Watches `engine`'s assets folder; null (with a log line) when the folder cannot be watched.
    static HotReload* Install(engine::Engine& engine, HotReloadOptions options = {});

    void FrameEnd() override;

    // What the overlay shows: every fault of every file still broken, one per line; empty when all
    // changed files are good.
    std::string OverlayText() const;
    bool OverlayShown() const;
    // Files applied since the start (tests, the log).
    int appliedCount() const { return applied_; }
    engine::FileWatcher::Mode watchMode() const { return watcher_.mode(); }

private:
    // A lying part as the level built it: where it lay (x, z in its parent) and its stage, to know
    // which of a rebuilt level's parts were already taken.
    struct PartSeen {
        engine::Ref<engine::GameObject> part;
        glm::vec2 at{0.0f};
        int stage = 1;  // 1..11; as the part knew it when seen (its own once it is gone)
    };

    void Handle(const std::string& relative);
    // The asset's JSON; nullopt with its fault on the overlay when it is missing, unreadable or not JSON.
    std::optional<nlohmann::json> ReadAsset(const std::string& asset, const std::string& file);
    void HandleLevel(const std::string& asset, const std::string& file);
    bool RebuildCurrentLevel(const LevelDef& def, const std::string& file);
    void SnapshotLevel(engine::GameObject& root);
    void HandleShop(const std::string& file);
    void HandleArenaData(const std::string& asset, const std::string& file);
    void HandleSettings(const std::string& file);
    void SetFaults(const std::string& file, const Diagnostics& d);
    void ClearFaults(const std::string& file);
    // A checked file: with errors its faults go on the overlay and false comes back; without, its
    // faults leave the overlay, it counts as applied and true comes back.
    bool Accept(const std::string& file, const Diagnostics& d);
    void UpdateOverlay();

    engine::Engine& engine_;
    HotReloadOptions options_;
    engine::FileWatcher watcher_;
    std::vector<std::string> changed_;                 // reused by each poll
    std::unordered_map<std::string, double> pending_;  // relative path -> time of its last event
    std::vector<std::string> due_;
    std::map<std::string, std::vector<std::string>> faults_;  // file -> its messages, in file order
    int applied_ = 0;

    engine::Ref<engine::GameObject> seenRoot_;  // the level the snapshot below belongs to
    std::vector<PartSeen> seen_;

    engine::Ref<engine::GameObject> overlay_;
    engine::Ref<engine::Text> overlayText_;
    engine::Ref<engine::RectTransform> overlayCard_;
    bool overlayDirty_ = false;
};

}  // namespace game::content
