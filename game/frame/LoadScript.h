// LoadScript: the load gate. It counts running load operations; when the count comes down to zero
// (or below) its completion actions run and a loader brings up the game scene, directly or in the
// background.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Core.h"

namespace game {

class LoadScript : public engine::Component {
public:
    static LoadScript* loadScript;
    static float loadProgress;    // 0..1, as the loaders report it
    static int _loadOperation;    // operations still running; may go negative

    // Run each time the counter comes down to zero or below.
    engine::Event<> loadEnd;

    static void AddLoadOperation(bool add, const std::string& debug);
    static float GetLoadProgress() { return loadProgress; }
    void CheckLoadOperations();

    // Forgets the process-wide gate state (tests).
    static void ResetProcess();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Loads the game scene once the gate opens, without a background load.
    class DirectlyLoad : public engine::Component {
    public:
        void Awake() override;
        void Start() override;
        void OnDestroy() override;
        void Load();

    private:
        engine::EventToken token_;
    };

    // Prepares the game scene in the background while the loading screen shows, and activates it
    // once the gate opens.
    class AsyncLoad : public engine::Component {
    public:
        std::shared_ptr<engine::AsyncOperation> asyncLoad;

        void Awake() override;
        void Start() override;
        void LateUpdate() override;
        void OnDestroy() override;
        void Load();

    private:
        engine::Sequence LoadYourAsyncScene(bool allowActivation);
        engine::EventToken token_;
    };
};

}  // namespace game
