// LevelSpawnManager: picks the level template of this attempt and instantiates it. Templates are
// numbered 1..levelCount and played in order once; afterwards the game cycles through the ones that
// are not tutorial levels. Also supplies level number, template number and loop count to analytics.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace game {

class LevelSpawnManager : public engine::Component {
public:
    static LevelSpawnManager* scr;
    static engine::Ref<engine::GameObject> currentLevel;  // the instantiated level; cleared at destroy

    int levelCount = 1;              // templates "Levels/Level 1".."Levels/Level <levelCount>"
    std::vector<int> tutorialLevels;  // template numbers played only in the first pass
    bool openThis = false;           // designer override: play openThisLevel instead
    std::string openThisLevel;       // resources path of the override ("Levels/Level 5")
    bool spawn = true;               // false: the scene brings its own level
    std::vector<int> lvlList;        // template numbers in play order
    bool looped = false;
    int levelNumber = 1;  // 1-based number of the level played
    int levelName = 1;    // template number chosen
    int loops = 0;        // full passes over the non-tutorial levels behind
    std::string obj;      // resources path of the template instantiated

    void SetValues();
    void SpawnLevel();
    // SetValues and SpawnLevel once per scene, whoever asks first (the first frame, or the director,
    // which must place the hologram where the level's robot marker stands).
    void EnsureSpawned();
    static void DisableCurrentLevel();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Loads and instantiates "Levels/Level <number>"; null (with a message) when missing or broken.
    engine::GameObject* Instantiate(int templateNumber, bool requireClean);
    bool spawned_ = false;
};

}  // namespace game
