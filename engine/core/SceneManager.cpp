/*
 * Keeps one active scene beside a persistent one and swaps the active one through Activate. The
 * load calls only record an index or a handle; EndOfFrame advances the background load and, when
 * that is not activated, performs the direct request. Activate unloads the old scene before the
 * builder fills the new one, and raises sceneLoaded last. A scene must be registered before its
 * load is requested.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

SceneManager::SceneManager(Engine& engine)
    : engine_(engine), persistent_(std::make_unique<Scene>(engine, -1, "DontDestroyOnLoad")) {}

SceneManager::~SceneManager() { UnloadAll(); }

void SceneManager::UnloadAll() {
    // Unload while both scenes are still reachable: OnDestroy may ask for the active scene or
    // unsubscribe from sceneLoaded.
    UnloadActive();
    if (persistent_) persistent_->Unload();
}

void SceneManager::Register(int buildIndex, std::string name, SceneBuilder builder) {
    if (buildIndex < 0) return;
    // The build index is the position in the vector, so gaps hold entries without a builder:
    // registering 3 first gives size 4, and HasScene(0) stays false.
    if (static_cast<std::size_t>(buildIndex) >= builders_.size()) builders_.resize(buildIndex + 1);
    builders_[buildIndex] = {std::move(name), std::move(builder)};
}

bool SceneManager::HasScene(int buildIndex) const {
    return buildIndex >= 0 && static_cast<std::size_t>(buildIndex) < builders_.size() &&
           static_cast<bool>(builders_[buildIndex].builder);
}

void SceneManager::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    pendingIndex_ = buildIndex;
    async_.reset();  // a direct load supersedes a background one
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not in the build");
        return nullptr;
    }
    // The handle of an unfinished earlier load is dropped here and gets no further progress.
    async_ = std::make_shared<AsyncOperation>();
    async_->buildIndex = buildIndex;
    asyncFramesDone_ = 0;
    return async_;
}

void SceneManager::DontDestroyOnLoad(GameObject& go) {
    GameObject& root = go.transform().root().gameObject();
    if (root.scene() == persistent_.get()) return;
    // This must come before MoveToScene, while scene() still names the scene that lists the root.
    root.scene()->RemoveRoot(root);
    root.MoveToScene(*persistent_);
    persistent_->AddRoot(root);
}

void SceneManager::EndOfFrame() {
    if (async_ && !async_->isDone) {
        if (asyncFramesDone_ < asyncLoadFrames) {
            ++asyncFramesDone_;
            // With 4 frames progress reads 0.225, 0.45, 0.675, 0.9; the call that reaches 0.9 may
            // also activate.
            async_->progress = 0.9f * static_cast<float>(asyncFramesDone_) / static_cast<float>(asyncLoadFrames);
        }
        if (asyncFramesDone_ >= asyncLoadFrames && async_->allowSceneActivation && pendingIndex_ < 0) {
            // Code run by Activate may request another load and so replace async_; the copy keeps
            // this handle alive, and the comparison below spares the newer one.
            std::shared_ptr<AsyncOperation> op = async_;
            Activate(op->buildIndex);
            op->progress = 1.0f;
            op->isDone = true;
            if (async_ == op) async_.reset();
            return;
        }
    }
    PerformPendingLoad();
}

void SceneManager::PerformPendingLoad() {
    if (pendingIndex_ < 0) return;
    const int index = pendingIndex_;
    // Cleared before Activate, so a LoadScene called during the switch stays pending instead of
    // being wiped.
    pendingIndex_ = -1;
    Activate(index);
}

void SceneManager::UnloadActive() {
    if (!active_) return;
    // The dying scene stays the active one during its OnDestroy calls, so objects made there die
    // with it instead of landing in the persistent scene.
    active_->Unload();
    active_.reset();
}

void SceneManager::Activate(int buildIndex) {
    UnloadActive();
    active_ = std::make_unique<Scene>(engine_, buildIndex, builders_[buildIndex].name);
    Scene& scene = *active_;
    scene.BeginBuild();
    builders_[buildIndex].builder(scene);
    scene.EndBuild();
    sceneLoaded.Raise(scene);
}

}  // namespace engine
