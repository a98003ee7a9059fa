// Engine: owns the scenes, time, random source, resources, templates, sequences and invokes, and runs
// one frame at a time on the platform it was given.
//
// Frame order (Tick):
//   1. platform events            (Platform::PollEvents; EngineSystem::Input)
//      While the platform reports the game suspended (minimised, in the background) the frame stops
//      after the input systems and only renders: no time passes, nothing updates, and play resumes
//      where it was (the frame after resuming has a normal delta).
//   2. fixed steps                 for the accumulated scaled time, each: pending Starts, FixedUpdate,
//                                  SceneSystem::FixedStep (physics step, trigger notifications after it)
//   3. Update                      (pending Starts first)
//   4. sequences                   (resumed when their wait is over)
//   5. invokes
//   6. tweens                      (EngineSystem::Tweens)
//   7. LateUpdate                  (then SceneSystem::LateFrame)
//   8. camera rig                  (EngineSystem::CameraRig)
//   9. render                      (EngineSystem::Render; Platform::EndFrame presents)
//  10. deferred destroys
//  11. pending scene load
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Sequence.h"
#include "engine/core/Templates.h"
#include "engine/core/Time.h"

namespace engine {

class Platform;
struct PlatformEvents;

// A process-wide service hooked into the frame (input, tweens, camera rig, renderer, UI).
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void Input(const PlatformEvents& /*events*/) {}
    virtual void Tweens() {}
    virtual void CameraRig() {}
    virtual void Render() {}
    // After deferred destroys and the scene switch of the frame.
    virtual void FrameEnd() {}
};

struct EngineConfig {
    std::string assetDir;  // the folder holding Resources/ (and sprites)
    std::uint64_t seed = 0x5EEDu;
};

class Engine {
public:
    Engine(Platform& platform, EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Platform& platform() const { return *platform_; }
    // Components made in this engine so far (only grows): who keeps something worked out from
    // components' lists knows when one may have joined.
    std::uint64_t componentsMade() const { return nextComponentOrder_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    SceneManager& scenes() { return *scenes_; }
    Templates& templates() { return *templates_; }
    Resources& resources() { return resources_; }
    const EngineConfig& config() const { return config_; }
    const PlatformEvents& events() const { return *events_; }

    // The scene new objects go to: the active scene, or the persistent one before any load.
    Scene& activeScene();

    // Adding a second system of the same type replaces the first (in the same frame position).
    template <class T, class... Args>
    T& AddSystem(Args&&... args) {
        auto sys = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *sys;
        std::unique_ptr<EngineSystem>& slot = systems_[typeid(T)];
        auto pos = std::find(systemOrder_.begin(), systemOrder_.end(), slot.get());
        if (slot && pos != systemOrder_.end())
            *pos = sys.get();
        else
            systemOrder_.push_back(sys.get());
        slot = std::move(sys);
        return ref;
    }
    template <class T>
    T* FindSystem() const {
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    // One frame (see the order above).
    void Tick();
    // Performs a LoadScene requested since the last frame, then runs frames until Quit, the platform's
    // quit event, or `seconds` more of unscaled time from this call (< 0: no limit; 0: no frame).
    void Run(double seconds = -1.0);
    void Quit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    // True during frames the platform reported suspended (see the frame order above).
    bool paused() const { return paused_; }

    // Deferred to the end of the frame (or `delay` seconds of game time later).
    void Destroy(GameObject& go, float delay = 0.0f);
    void Destroy(Component& component);
    // Called whenever the frame's components should run Start (before fixed steps and Update).
    void RunPendingStarts();

    // Sequences and invokes; components call these through their own methods.
    SequenceHandle StartSequence(Component& owner, Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopSequencesOf(const Component& owner);
    void AddInvoke(const Component& owner, std::string name, float delay, float repeat, std::function<void()> fn);
    void CancelInvokes(const Component& owner, std::string_view name);
    void CancelInvokes(const Component& owner);
    bool IsInvoking(const Component& owner, std::string_view name) const;
    std::size_t runningSequenceCount() const;

private:
    friend class GameObject;
    friend class Component;
    friend class Scene;
    friend class SceneManager;

    void RegisterComponent(Component& c);
    void UnregisterComponent(Component& c);
    // The frame loops hold only components that started and are enabled and active (OnEnable ran and
    // OnDisable is not owed): they join there when both hold, and leave on OnDisable or destroy.
    void JoinLoops(Component& c);
    void LeaveLoops(Component& c);
    void QueueStart(Component& c);
    void FixedStep();
    void AdvanceSequences();
    void RunInvokes();
    void ProcessDestroys();
    void CompactComponents();
    // Runs Update / FixedUpdate / LateUpdate (by `call`) over one list.
    // One frame loop: its members in creation order (`order`); a member that leaves is nulled in
    // place (compacted at the frame's end), so one that comes back finds its slot again.
    struct LoopEntry {
        std::uint64_t order = 0;
        Component* component = nullptr;
    };
    struct ComponentLoop {
        std::vector<LoopEntry> entries;
        std::size_t cursor = kNotRunning;  // index being called while the loop runs
        bool Component::*runs = nullptr;   // the component's flag for having this notification
    };
    static constexpr std::size_t kNotRunning = static_cast<std::size_t>(-1);
    void Join(ComponentLoop& loop, Component& c);
    void Leave(ComponentLoop& loop, Component& c);
    // Runs Update / FixedUpdate / LateUpdate (by `call`) over one loop.
    template <class Call>
    void RunComponentLoop(ComponentLoop& loop, Call call);

    struct RunningSequence {
        std::uint64_t id = 0;
        ObjectId owner;
        Sequence::Handle handle;
        bool running = false;        // being resumed right now
        bool stopRequested = false;  // stop once the current resume returns
    };
    struct PendingInvoke {
        ObjectId owner;
        std::string name;
        double due = 0.0;
        float repeat = 0.0f;
        std::function<void()> fn;
        bool cancelled = false;
    };
    struct PendingDestroy {
        ObjectId target;
        double due = 0.0;  // scaled time; 0 = end of this frame
    };

    bool Step(Sequence::Handle h);
    void ResumeEntry(std::size_t index);

    Platform* platform_;
    EngineConfig config_;
    Time time_;
    Random random_;
    Resources resources_;
    std::unique_ptr<PlatformEvents> events_;
    std::unique_ptr<Templates> templates_;
    std::unique_ptr<SceneManager> scenes_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineSystem>> systems_;
    std::vector<EngineSystem*> systemOrder_;

    // The components each frame loop calls (see JoinLoops), in creation order.
    ComponentLoop fixedUpdates_, updates_, lateUpdates_;
    std::uint64_t nextComponentOrder_ = 0;
    bool componentsDirty_ = false;
    std::vector<ObjectId> pendingStarts_, startScratch_;
    std::vector<RunningSequence> sequences_;
    std::uint64_t lastSequenceId_ = 0;
    std::vector<PendingInvoke> invokes_;
    std::vector<PendingDestroy> destroys_;
    std::vector<GameObject*> destroyStack_;  // scratch of ProcessDestroys
    double lastNow_ = 0.0;
    double fixedAccumulator_ = 0.0;
    bool firstFrame_ = true;
    bool quit_ = false;
    bool paused_ = false;
};

}  // namespace engine
