#include "game/frame/LoadScript.h"

#include "game/analytics/EventScript.h"
#include "game/frame/FadeScript.h"
#include "game/frame/SA.h"

namespace game {

LoadScript* LoadScript::loadScript = nullptr;
float LoadScript::loadProgress = 0.0f;
int LoadScript::_loadOperation = 0;

void LoadScript::ResetProcess() {
    loadScript = nullptr;
    loadProgress = 0.0f;
    _loadOperation = 0;
}

void LoadScript::Awake() {
    loadScript = this;
    AddLoadOperation(true, "Init");
}

void LoadScript::Start() {
    // The loader belongs to the boot scene and goes with it.
    engine::Scene& scene = engine().activeScene();
    const bool async = SA::Settings && SA::Settings->loadSettings.loadingType == SettingsData::LoadSettings::LoadingType::async;
    if (async)
        scene.CreateGameObject("AsyncLoad").AddComponent<AsyncLoad>();
    else
        scene.CreateGameObject("DirectlyLoad").AddComponent<DirectlyLoad>();
}

void LoadScript::OnDestroy() {
    if (loadScript == this) loadScript = nullptr;
}

void LoadScript::AddLoadOperation(bool add, const std::string& /*debug*/) {
    _loadOperation += add ? 1 : -1;
    if (loadScript) loadScript->CheckLoadOperations();
}

void LoadScript::CheckLoadOperations() {
    if (_loadOperation > 0) return;
    loadEnd.Raise();
}

// ---- DirectlyLoad -----------------------------------------------------------------------------

void LoadScript::DirectlyLoad::Awake() {
    if (loadScript) token_ = loadScript->loadEnd.Subscribe([this] { Load(); });
    loadProgress = 1.0f;
}

void LoadScript::DirectlyLoad::Start() { FadeScript::StartFade(false, nullptr); }

// The gate outlives the loader (the boot scene goes away): leave no action behind that would call
// into a destroyed loader when the counter returns to zero later.
void LoadScript::DirectlyLoad::OnDestroy() {
    if (loadScript) loadScript->loadEnd.Unsubscribe(token_);
}

void LoadScript::DirectlyLoad::Load() {
    FadeScript::StartFade(true, [] {
        SA::LoadScene(1);
        EventScript::LoadSceneFinished();
    });
}

// ---- AsyncLoad --------------------------------------------------------------------------------

void LoadScript::AsyncLoad::Awake() {
    engine::Log::Info("SA: Loading async");
    if (loadScript) token_ = loadScript->loadEnd.Subscribe([this] { Load(); });
}

void LoadScript::AsyncLoad::Start() {
    engine::Ref<AsyncLoad> self(this);
    FadeScript::StartFade(false, [self] {
        if (AsyncLoad* loader = self.get()) loader->StartSequence(loader->LoadYourAsyncScene(false));
    });
}

void LoadScript::AsyncLoad::OnDestroy() {
    if (loadScript) loadScript->loadEnd.Unsubscribe(token_);
}

engine::Sequence LoadScript::AsyncLoad::LoadYourAsyncScene(bool allowActivation) {
    asyncLoad = engine().scenes().LoadSceneAsync(1);
    if (!asyncLoad) co_return;
    asyncLoad->allowSceneActivation = allowActivation;
    std::shared_ptr<engine::AsyncOperation> op = asyncLoad;
    while (!op->isDone) co_await engine::NextFrame{};
}

void LoadScript::AsyncLoad::LateUpdate() {
    // The background load stops at 0.9 until activation is allowed: a ready scene reports 1.
    if (asyncLoad) loadProgress = asyncLoad->progress / 0.9f;
}

void LoadScript::AsyncLoad::Load() {
    engine::Ref<AsyncLoad> self(this);
    FadeScript::StartFade(true, [self] {
        AsyncLoad* loader = self.get();
        if (!loader) return;
        if (loader->asyncLoad) {
            loader->asyncLoad->allowSceneActivation = true;
        } else {
            // The gate opened before the opening fade-in ended, so that fade's action (which starts
            // the background load) was dropped: start the load now, allowed to activate at once.
            loader->StartSequence(loader->LoadYourAsyncScene(true));
        }
        EventScript::LoadSceneFinished();
    });
}

}  // namespace game
