#include "game/buildphase/LevelSpawnManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/levels/LevelLoader.h"
#include "game/frame/SA.h"
#include "game/util/Saturating.h"

namespace game {

LevelSpawnManager* LevelSpawnManager::scr = nullptr;
engine::Ref<engine::GameObject> LevelSpawnManager::currentLevel;

namespace {

int NonNegativeRemainder(int value, int count) {
    if (count <= 0) return 0;
    const int r = value % count;
    return r < 0 ? r + count : r;
}

std::string TemplatePath(int number) { return "Levels/Level " + std::to_string(number); }

}  // namespace

void LevelSpawnManager::Awake() { scr = this; }

void LevelSpawnManager::Start() { EnsureSpawned(); }

void LevelSpawnManager::EnsureSpawned() {
    if (spawned_) return;
    spawned_ = true;
    SetValues();
    SpawnLevel();
}

void LevelSpawnManager::OnDestroy() {
    currentLevel.reset();
    if (scr == this) scr = nullptr;
}

void LevelSpawnManager::SetValues() {
    if (levelCount < 1) levelCount = 1;
    const int L = SA::GetLevel();
    levelNumber = SaturatingAdd(L, 1);
    lvlList.clear();
    for (int i = 1; i <= levelCount; ++i) lvlList.push_back(i);
    const int tutorials = static_cast<int>(tutorialLevels.size());
    if (L >= static_cast<int>(lvlList.size())) {
        std::vector<int> cycle = lvlList;
        for (int t : tutorialLevels) {
            auto it = std::find(cycle.begin(), cycle.end(), t);
            if (it != cycle.end()) cycle.erase(it);
        }
        if (cycle.empty()) {
            // Nothing would be left to cycle through (and the loop count would divide by zero): keep
            // every template in the cycle instead.
            engine::Log::Error("LevelSpawnManager: every level template (1.." + std::to_string(levelCount) +
                               ") is listed in tutorialLevels; after the first pass all of them are played");
        } else {
            lvlList = std::move(cycle);
        }
        looped = true;
        loops = SaturatingAdd(L, -tutorials) / static_cast<int>(lvlList.size());
    } else if (looped) {
        loops = SaturatingAdd(L, -tutorials) / static_cast<int>(lvlList.size());
    }
}

engine::GameObject* LevelSpawnManager::Instantiate(int number, bool requireClean) {
    const std::string path = TemplatePath(number);
    const std::string file = path + ".json";
    std::string error;
    std::optional<nlohmann::json> json = engine().resources().LoadJson(path, &error);
    if (!json) {
        engine::Log::Error("LevelSpawnManager: level template \"" + path + "\" cannot be loaded: " + error);
        return nullptr;
    }
    content::Diagnostics diagnostics;
    content::LevelDef def;
    content::ReadLevel(*json, file, def, diagnostics, &engine().templates());
    content::ValidateLevel(def, file, diagnostics);
    if (requireClean && diagnostics.HasErrors()) {
        engine::Log::Error("LevelSpawnManager: level template \"" + path + "\" is broken:\n" + diagnostics.ToString());
        return nullptr;
    }
    diagnostics.Log();
    engine::Scene& scene = gameObject().scene() ? *gameObject().scene() : engine().activeScene();
    return &content::BuildLevel(scene, def, "Level " + std::to_string(number), diagnostics, file);
}

void LevelSpawnManager::SpawnLevel() {
    if (!spawn) return;
    if (openThis && !openThisLevel.empty()) {
        obj = openThisLevel;
        content::Diagnostics diagnostics;
        engine::Scene& scene = gameObject().scene() ? *gameObject().scene() : engine().activeScene();
        engine::GameObject* level = content::InstantiateLevelAsset(scene, openThisLevel, diagnostics);
        diagnostics.Log();
        if (level) {
            currentLevel = level;
            return;
        }
        engine::Log::Error("LevelSpawnManager: override level \"" + openThisLevel + "\" cannot be loaded; "
                           "playing the level's own template");
    }
    int L = SA::GetLevel();
    if (looped) L = SaturatingAdd(L, -static_cast<int>(tutorialLevels.size()));
    const int n = static_cast<int>(lvlList.size());
    if (n == 0) return;
    const int index = NonNegativeRemainder(L, n);
    levelName = lvlList[static_cast<std::size_t>(index)];
    obj = TemplatePath(levelName);
    engine::GameObject* level = Instantiate(levelName, true);
    if (!level) {
        // A missing or broken template would leave an attempt without parts, lost at once: play the
        // next template of the list that loads cleanly instead (the level number stays).
        for (int step = 1; step < n && !level; ++step) {
            const int candidate = lvlList[static_cast<std::size_t>((index + step) % n)];
            level = Instantiate(candidate, true);
            if (level) {
                engine::Log::Warning("LevelSpawnManager: playing \"" + TemplatePath(candidate) + "\" instead of \"" +
                                     obj + "\"");
                levelName = candidate;
                obj = TemplatePath(candidate);
            }
        }
        if (!level) level = Instantiate(levelName, false);  // build what can be read rather than nothing
    }
    currentLevel = level;
}

void LevelSpawnManager::DisableCurrentLevel() {
    if (engine::GameObject* level = currentLevel.get()) level->SetActive(false);
}

}  // namespace game
