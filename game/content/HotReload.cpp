#include "game/content/HotReload.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/arena/PowerUpHandler.h"
#include "game/arena/Robot.h"
#include "game/arena/SO_PowerUP.h"
#include "game/arena/SO_Weapon.h"
#include "game/arena/Weapon.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/PlayerScript.h"
#include "game/buildphase/PlayerSpawner.h"
#include "game/buildphase/RobotPositioner.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/Arena.h"
#include "game/content/UiBuilder.h"
#include "game/frame/SA.h"
#include "game/frame/SettingsData.h"
#include "game/levels/LevelBounds.h"
#include "game/levels/LevelLoader.h"
#include "game/ui/TextSettingsData.h"

namespace game::content {

namespace {

constexpr std::string_view kResources = "Resources/";
constexpr std::string_view kLevelPrefix = "Levels/Level ";
constexpr const char* kContainerName = "Reloaded";
// A marker closer than this (x and z, world units) to its old place has not moved.
constexpr float kSamePlace = 0.05f;
constexpr std::size_t kOverlayLines = 8;
constexpr std::size_t kOverlayLineLength = 96;

bool EndsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool IsMarker(const engine::GameObject& go) {
    return go.CompareTag("DropArea") || go.GetComponent<RobotPositioner>() ||
           go.GetComponent<PlayerSpawner>();
}

bool IsMarkerNode(const NodeDef& n) {
    return n.templateName == kDropAreaNode || n.templateName == kRobotPositionerNode ||
           n.templateName == kPlayerSpawnerNode;
}

// A part the player has touched: carried, flying to the hologram, delivered. It stays as it is.
bool Taken(const Collectables& c) {
    return c.IsCollected() || c.IsStarted() || c.IsDropping();
}

}  // namespace

HotReload::HotReload(engine::Engine& engine, HotReloadOptions options) : engine_(engine), options_(options) {
    changed_.reserve(64);
    due_.reserve(16);
}

HotReload* HotReload::Install(engine::Engine& engine, HotReloadOptions options) {
    HotReload& reload = engine.AddSystem<HotReload>(engine, options);
    std::string error;
    if (!reload.watcher_.Start(engine.config().assetDir, error, options.forcePolling)) {
        engine::Log::Warning("Hot reload: " + error + "; edits apply at the next start");
        return nullptr;
    }
    engine::Log::Info(
        std::string("Hot reload: watching ") + reload.watcher_.folder().string() +
        (reload.watcher_.mode() == engine::FileWatcher::Mode::inotify ? " (inotify)" : " (polling)"));
    return &reload;
}

void HotReload::FrameEnd() {
    const double now = engine_.time().unscaledTime();
    changed_.clear();
    watcher_.Poll(now, changed_);
    for (const std::string& path : changed_) pending_[path] = now;

    // The level of a new attempt: remember where its parts lie before any is taken.
    if (engine::GameObject* level = LevelSpawnManager::currentLevel.get(); level && level != seenRoot_.get())
        SnapshotLevel(*level);

    if (!pending_.empty()) {
        due_.clear();
        for (const auto& [path, at] : pending_)
            if (now - at >= options_.settle) due_.push_back(path);
        std::sort(due_.begin(), due_.end());
        for (const std::string& path : due_) {
            pending_.erase(path);
            Handle(path);
        }
    }
    if (overlayDirty_) UpdateOverlay();
}

void HotReload::Handle(const std::string& relative) {
    std::string_view path = relative;
    if (path.substr(0, kResources.size()) != kResources) return;  // sounds, sprites, fonts: read at start
    path.remove_prefix(kResources.size());
    // Editors' swap and backup files ("Level 1.json~", ".Level 1.json.swp", "4913") are not assets.
    if (!EndsWith(path, ".json") || path.find("/.") != std::string_view::npos || path.front() == '.') return;
    const std::string asset(path.substr(0, path.size() - 5));
    const std::string file(path);
    if (asset.rfind(kLevelPrefix, 0) == 0) {
        int number = 0;
        const std::string_view digits = std::string_view(asset).substr(kLevelPrefix.size());
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (ec == std::errc() && end == digits.data() + digits.size() && number > 0) {
            HandleLevel(asset, file);
            return;
        }
    }
    if (asset.rfind("Shop/", 0) == 0) {
        HandleShop(file);
    } else if (asset == "SO_Weapon" || asset == "SO_PowerUP" || asset == "Arena") {
        HandleArenaData(asset, file);
    } else if (asset == "SettingsData" || asset == "TextSettingsData" ||
               asset.rfind("FontSettings/", 0) == 0) {
        HandleSettings(file);
    }
}

std::optional<nlohmann::json> HotReload::ReadAsset(const std::string& asset, const std::string& file) {
    std::string error;
    auto json = engine_.resources().LoadJson(asset, &error);
    if (!json) {
        Diagnostics d;
        d.Error(file, "", error.empty() ? std::string("missing or unreadable") : error);
        SetFaults(file, d);
    }
    return json;
}

// ---- levels ---------------------------------------------------------------------------------------

void HotReload::HandleLevel(const std::string& asset, const std::string& file) {
    const auto json = ReadAsset(asset, file);
    if (!json) return;
    Diagnostics d;
    LevelDef def;
    ReadLevel(*json, file, def, d, &engine_.templates());
    ValidateLevel(def, file, d);
    if (!Accept(file, d)) {
        engine::Log::Warning("Hot reload: " + file + " has faults; the last good level stays in play");
        return;
    }
    const LevelSpawnManager* spawner = LevelSpawnManager::scr;
    const bool current = spawner && LevelSpawnManager::currentLevel && spawner->obj == asset;
    if (!current) {
        engine::Log::Info("Hot reload: " + file + " applies from the next attempt that plays it");
        return;
    }
    if (!RebuildCurrentLevel(def, file))
        engine::Log::Info("Hot reload: " + file + " applies from the next attempt (the build phase is over)");
}

void HotReload::SnapshotLevel(engine::GameObject& root) {
    seenRoot_ = &root;
    seen_.clear();
    std::vector<Collectables*> parts;
    root.GetComponentsInChildren(parts, true);
    for (Collectables* c : parts) {
        // Parts on their way out (switched off and destroyed at the frame's end) are not the level's.
        if (Taken(*c) || !c->gameObject().activeInHierarchy()) continue;
        const glm::vec3 at = c->transform().localPosition();
        seen_.push_back(
            {engine::Ref<engine::GameObject>(c->gameObject()), {at.x, at.z}, ToInt(c->GetPartStage()) + 1});
    }
}

bool HotReload::RebuildCurrentLevel(const LevelDef& def, const std::string& file) {
    engine::GameObject* root = LevelSpawnManager::currentLevel.get();
    GameManager* gm = GameManager::instance;
    if (!root || !root->scene()) return false;
    if (gm && (gm->isArena || (LevelTimer::Instance && LevelTimer::Instance->timesup))) return false;
    if (root != seenRoot_.get()) SnapshotLevel(*root);

    // The parts the player has already taken (carried, flying, delivered): each keeps one part of
    // its stage out of the new template, the one lying nearest to where it lay (the same place
    // unless the designer moved it, or an inserted generator reshuffled the ones after it).
    std::vector<bool> skip(def.nodes.size(), false);
    for (const PartSeen& s : seen_) {
        const engine::GameObject* go = s.part.get();
        const Collectables* c = go ? go->GetComponent<Collectables>() : nullptr;
        if (c && !Taken(*c)) continue;
        const int stage = c ? ToInt(c->GetPartStage()) + 1 : s.stage;
        std::size_t best = def.nodes.size();
        float bestDistance = 0.0f;
        for (std::size_t i = 0; i < def.nodes.size(); ++i) {
            const NodeDef& n = def.nodes[i];
            if (skip[i] || n.templateName != kPartNode || n.part.stage != stage) continue;
            const float d = glm::distance(glm::vec2(n.at.x, n.at.z), s.at);
            if (best == def.nodes.size() || d < bestDistance) best = i, bestDistance = d;
        }
        if (best < def.nodes.size()) skip[best] = true;
    }

    // The template without those parts and without the markers (the car, the drop area and the robot
    // stand stay where the attempt put them).
    LevelDef fresh = def;
    fresh.nodes.clear();
    std::vector<int> remap(def.nodes.size(), -1);
    bool markersMoved = false;
    std::vector<engine::GameObject*> markers;
    for (engine::Transform* child : root->transform().children())
        if (IsMarker(child->gameObject())) markers.push_back(&child->gameObject());
    for (std::size_t i = 0; i < def.nodes.size(); ++i) {
        const NodeDef& n = def.nodes[i];
        if (IsMarkerNode(n)) {
            const bool same = std::any_of(markers.begin(), markers.end(), [&](engine::GameObject* m) {
                const glm::vec3 p = m->transform().localPosition();
                return std::abs(p.x - n.at.x) < kSamePlace && std::abs(p.z - n.at.z) < kSamePlace;
            });
            markersMoved = markersMoved || !same;
            continue;
        }
        if (skip[i]) continue;
        NodeDef copy = n;
        copy.parent = n.parent >= 0 ? remap[static_cast<std::size_t>(n.parent)] : -1;
        remap[i] = static_cast<int>(fresh.nodes.size());
        fresh.nodes.push_back(std::move(copy));
    }

    // Out with what the old template built, but for the markers and the parts the player has taken.
    std::vector<engine::GameObject*> doomed;
    std::vector<engine::Transform*> walk{&root->transform()};
    while (!walk.empty()) {
        engine::Transform* container = walk.back();
        walk.pop_back();
        for (engine::Transform* child : container->children()) {
            engine::GameObject& go = child->gameObject();
            if (go.name == kContainerName) {
                walk.push_back(child);
                continue;
            }
            if (IsMarker(go)) continue;
            if (const Collectables* c = go.GetComponent<Collectables>(); c && Taken(*c)) continue;
            doomed.push_back(&go);
        }
    }
    for (engine::GameObject* go : doomed) {
        std::vector<Collectables*> parts;
        go->GetComponentsInChildren(parts, true);
        for (Collectables* c : parts)
            if (gm && static_cast<const engine::Component*>(c)->started() && !Taken(*c))
                gm->RemoveStageCollectable(ToInt(c->GetPartStage()));
        go->SetActive(false);
        engine_.Destroy(*go);
    }

    // In with the new: built as a level of its own, then hung under the playing level so its parts'
    // home (where a delivered part goes back to) stays alive; the bounds move to the level's root.
    Diagnostics d;
    engine::GameObject& built = BuildLevel(*root->scene(), fresh, kContainerName, d, file);
    if (auto* bounds = built.GetComponent<LevelBounds>()) {
        if (auto* mine = root->GetComponent<LevelBounds>()) {
            mine->xClamp = bounds->xClamp;
            mine->zClamp = bounds->zClamp;
        }
        engine_.Destroy(*bounds);
    }
    built.transform().SetParent(&root->transform(), false);
    if (PlayerScript* car = PlayerScript::Instance)
        if (const auto* bounds = root->GetComponent<LevelBounds>()) {
            car->xClamp = bounds->xClamp;
            car->zClamp = bounds->zClamp;
        }

    SnapshotLevel(*root);
    if (gm && gm->gameStart) {
        std::array<int, GameManager::kStageCount> counts{};
        // The new parts count themselves at their first frame; the robot's target settles then.
        for (const NodeDef& n : fresh.nodes)
            if (n.templateName == kPartNode)
                ++counts[static_cast<std::size_t>(std::clamp(n.part.stage, 1, GameManager::kStageCount) - 1)];
        for (int i = 0; i < GameManager::kStageCount; ++i)
            counts[static_cast<std::size_t>(i)] += gm->StageCollectables(i);
        const int target = GameManager::NeededPartsFor(gm->TotalNeededParts, counts);
        if (target != gm->TotalNeededParts) {
            gm->TotalNeededParts = target;
            GameManager::robotSize.Raise();
        }
    }
    engine::Log::Info("Hot reload: " + file + " rebuilt in place (" + std::to_string(fresh.nodes.size()) +
                      " nodes; the car, its load and the delivered parts stay)" +
                      (markersMoved ? "; moved markers apply from the next attempt" : ""));
    return true;
}

// ---- tuning -----------------------------------------------------------------------------------------

void HotReload::HandleShop(const std::string& file) {
    Diagnostics d;
    ValidateShopCurves(engine_.resources(), d);
    if (!Accept(file, d)) return;
    // Live buttons take their new curves at once; the time bonus of a level is settled when it starts.
    int live = 0;
    if (engine::Scene* scene = engine_.scenes().activeScene()) {
        std::vector<UpgradeManager*> buttons;
        scene->FindObjectsOfType(buttons, true);
        for (UpgradeManager* b : buttons) {
            Diagnostics ignored;
            engine::AnimationCurve cost, gain;
            if (!LoadShopCurves(engine_.resources(), b->upgradeType, cost, gain, ignored)) continue;
            b->costCurve = std::move(cost);
            b->whatWeGetCurve = std::move(gain);
            if (b->started() && b->gameObject().activeInHierarchy() && !b->isTutorial) b->Refresh();
            ++live;
        }
    }
    engine::Log::Info("Hot reload: " + file + " applied to " + std::to_string(live) +
                      " shop buttons at once (prices and gains; the time bonus from the next attempt)");
}

void HotReload::HandleArenaData(const std::string& asset, const std::string& file) {
    const auto json = ReadAsset(asset, file);
    if (!json) return;
    Diagnostics d;
    std::vector<std::string> errors;
    if (asset == "SO_Weapon") {
        (void)SO_Weapon::FromJson(*json, file, errors);
    } else if (asset == "SO_PowerUP") {
        (void)SO_PowerUP::FromJson(*json, file, errors);
    } else {
        ArenaCast cast;
        ReadArenaCast(*json, file, cast, d);
        ValidateArenaCast(engine_, cast, d);
    }
    for (const std::string& e : errors) d.Error(file, "", e);
    if (!Accept(file, d)) return;
    engine::Scene* scene = engine_.scenes().activeScene();
    if (asset == "SO_Weapon") {
        SO_Weapon::ClearCache();
        const auto fresh = SO_Weapon::Load(engine_.resources());
        int live = 0;
        if (scene) {
            std::vector<Robot*> robots;
            scene->FindObjectsOfType(robots, true);
            for (Robot* r : robots) r->weapon = fresh, ++live;
            std::vector<Weapon*> pickups;
            scene->FindObjectsOfType(pickups, true);
            for (Weapon* w : pickups) w->SO_Weapon = fresh;
        }
        engine::Log::Info("Hot reload: " + file + " applied at once to " + std::to_string(live) + " robots");
    } else if (asset == "SO_PowerUP") {
        SO_PowerUP::ClearCache();
        const auto fresh = SO_PowerUP::Load(engine_.resources());
        int live = 0;
        if (scene) {
            std::vector<PowerUpHandler*> handlers;
            scene->FindObjectsOfType(handlers, true);
            for (PowerUpHandler* h : handlers) h->powerup = fresh, ++live;
        }
        engine::Log::Info("Hot reload: " + file + " applied at once to " + std::to_string(live) +
                          " power-up handlers (boosts already running keep their length)");
    } else {
        engine::Log::Info("Hot reload: " + file +
                          " applies from the next attempt (the arena is built with the level)");
    }
}

void HotReload::HandleSettings(const std::string& file) {
    const std::string asset = file.substr(0, file.size() - 5);
    const auto json = ReadAsset(asset, file);
    if (!json) return;
    Diagnostics d;
    if (!json->is_object()) {
        d.Error(file, "", "expected an object");
    } else if (asset == "SettingsData") {
        SettingsData check;
        std::vector<std::string> errors;
        SettingsDataFromJson(*json, file, check, errors);
        for (const std::string& e : errors) d.Error(file, "", e);
    }
    if (!Accept(file, d)) return;
    // The hub reads the settings and the text styles again; every component of the visible UI then
    // runs its design-time validation, which re-applies styles, safe areas and canvas scaling.
    TextSettingsData::OnValidate();
    int touched = 0;
    for (engine::Scene* scene : {engine_.scenes().activeScene(), &engine_.scenes().persistentScene()}) {
        if (!scene) continue;
        std::vector<engine::Component*> all;
        scene->FindObjectsOfType(all, true);
        for (engine::Component* c : all)
            if (c->awoken()) c->OnValidate(), ++touched;
    }
    engine::Log::Info("Hot reload: " + file + " re-applied to the visible UI (" + std::to_string(touched) +
                      " components)");
}

// ---- the overlay ------------------------------------------------------------------------------------

void HotReload::SetFaults(const std::string& file, const Diagnostics& d) {
    std::vector<std::string> lines;
    for (const Diagnostic& item : d.items)
        if (item.error) lines.push_back(item.ToString());
    if (lines.empty()) lines.push_back(file + ": cannot be read");
    for (const std::string& l : lines) engine::Log::Warning("Hot reload: " + l);
    faults_[file] = std::move(lines);
    overlayDirty_ = true;
}

bool HotReload::Accept(const std::string& file, const Diagnostics& d) {
    if (d.HasErrors()) {
        SetFaults(file, d);
        return false;
    }
    ClearFaults(file);
    ++applied_;
    return true;
}

void HotReload::ClearFaults(const std::string& file) {
    if (faults_.erase(file)) {
        engine::Log::Info("Hot reload: " + file + " is good again");
        overlayDirty_ = true;
    }
}

std::string HotReload::OverlayText() const {
    std::string text;
    std::size_t lines = 0, total = 0;
    for (const auto& [file, messages] : faults_) total += messages.size();
    for (const auto& [file, messages] : faults_)
        for (const std::string& m : messages) {
            if (lines == kOverlayLines) {
                text += "\n... " + std::to_string(total - lines) + " more (see the log)";
                return text;
            }
            if (!text.empty()) text += '\n';
            text += m.size() > kOverlayLineLength ? m.substr(0, kOverlayLineLength - 3) + "..." : m;
            ++lines;
        }
    return text;
}

bool HotReload::OverlayShown() const {
    const engine::GameObject* go = overlay_.get();
    return go && go->activeSelf();
}

void HotReload::UpdateOverlay() {
    overlayDirty_ = false;
    if (!overlay_) {
        if (faults_.empty()) return;
        // Kept across scene loads, above every panel, at the top of the screen: the level and the thumb's
        // half stay in view while the designer fixes the file.
        UiBuilder ui(engine_.scenes().persistentScene());
        engine::GameObject& canvas = ui.Canvas("HotReloadOverlay", 1000);
        engine::GameObject& card = ui.Rect(canvas, "Card", {0.5f, 1.0f}, {700.0f, 120.0f}, {0.0f, -10.0f});
        ui.AddImage(card, {0.08f, 0.06f, 0.10f, 0.9f});
        ui.Label(card, "Title", "ASSET CHECK FAILED: THE LAST GOOD DATA STAYS IN PLAY", 22, palette::kOrange,
                 {0.5f, 1.0f}, {670.0f, 40.0f}, {0.0f, -6.0f});
        engine::Text& text = ui.Label(card, "Faults", "", 19, palette::kWhite, {0.5f, 1.0f}, {670.0f, 60.0f},
                                      {0.0f, -46.0f}, engine::TextAnchor::UpperLeft, TextType::t4);
        overlayText_ = engine::Ref<engine::Text>(text);
        overlayCard_ = engine::Ref<engine::RectTransform>(*card.GetComponent<engine::RectTransform>());
        overlay_ = canvas;
    }
    engine::GameObject* canvas = overlay_.get();
    if (!canvas) return;
    const std::string text = OverlayText();
    const float lines = static_cast<float>(std::count(text.begin(), text.end(), '\n') + 1);
    if (engine::Text* t = overlayText_.get()) {
        t->SetText(text);
        if (auto* r = t->gameObject().GetComponent<engine::RectTransform>())
            r->SetSizeDelta({r->sizeDelta().x, lines * 26.0f});
    }
    if (engine::RectTransform* card = overlayCard_.get())
        card->SetSizeDelta({card->sizeDelta().x, 58.0f + lines * 26.0f});
    canvas->SetActive(!faults_.empty());
}

}  // namespace game::content
