// SceneManager: scenes by build index, loaded at the end of the frame (directly) or in the background
// with progress 0..0.9 until activation is allowed; plus the persistent scene for DontDestroyOnLoad.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Scene.h"

namespace engine {

using SceneBuilder = std::function<void(Scene&)>;

// Handle of a background scene load. progress climbs to 0.9 while loading and stays there until
// allowSceneActivation is true; the scene then replaces the active one at the end of that frame,
// progress becomes 1 and isDone true.
struct AsyncOperation {
    float progress = 0.0f;
    bool isDone = false;
    bool allowSceneActivation = true;
    int buildIndex = -1;
};

class SceneManager {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void Register(int buildIndex, std::string name, SceneBuilder builder);
    int sceneCountInBuildSettings() const { return static_cast<int>(builders_.size()); }
    bool HasScene(int buildIndex) const;

    Scene* activeScene() const { return active_.get(); }
    Scene& persistentScene() { return *persistent_; }

    // Replaces the active scene at the end of the current frame. An unknown index logs an error.
    void LoadScene(int buildIndex);
    // Starts a background load; the returned handle reports progress. Null for an unknown index.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    bool loadPending() const { return pendingIndex_ >= 0; }

    // Frames a background load takes to reach 0.9 (the headless stand-in for reading assets).
    int asyncLoadFrames = 4;

    // Raised after a scene became active and its objects were woken.
    Event<Scene&> sceneLoaded;

    // Moves a root object (and its children) into the persistent scene.
    void DontDestroyOnLoad(GameObject& go);

private:
    friend class Engine;
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    // End-of-frame work: advances background loads and performs a pending switch.
    void EndOfFrame();
    // The direct load requested with LoadScene, if any, now.
    void PerformPendingLoad();
    void Activate(int buildIndex);
    void UnloadActive();
    void UnloadAll();

    Engine& engine_;
    std::vector<Entry> builders_;  // by build index
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int pendingIndex_ = -1;
    std::shared_ptr<AsyncOperation> async_;
    int asyncFramesDone_ = 0;
};

}  // namespace engine
