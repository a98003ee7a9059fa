// Animator: an animation state machine with bool parameters, named states whose procedural clips pose
// child transforms, transitions, Play(state), and events calling methods registered by name.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

// A procedural clip. `sample` poses the targets for a time in 0..length; it gets the transforms named
// in `targets`, in that order ("" is the animator's own transform; "Body/ArmL" a path of child names).
// A target that is missing or was destroyed arrives as null.
struct AnimationClip {
    float length = 1.0f;  // seconds, > 0
    bool loop = false;    // loop: time wraps; otherwise it holds at the end
    std::vector<std::string> targets;
    std::function<void(float time, std::span<Transform* const> targets)> sample;
};

struct AnimatorCondition {
    std::string parameter;
    bool value = true;
};

// From a state (or any state, for an empty `from`) to another when every condition holds and, with an
// exit time, once that fraction of the source clip has played (1 = its end).
struct AnimatorTransition {
    std::string from;
    std::string to;
    std::vector<AnimatorCondition> conditions;
    float exitTime = -1.0f;  // < 0: none
};

// Mix this into a component (class Robot : public Component, public AnimationEventReceiver) to receive
// animation events by name: RegisterAnimationEvent("Hit", [this] { ... }).
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    void RegisterAnimationEvent(std::string name, std::function<void()> handler);
    void UnregisterAnimationEvent(std::string_view name);
    // Runs the handler of that name; false if there is none.
    bool HandleAnimationEvent(std::string_view name);

private:
    std::vector<std::pair<std::string, std::function<void()>>> handlers_;
};

class Animator : public Component {
public:
    // Playback rate; 0 freezes the current pose.
    float speed = 1.0f;
    // true: advances with real time (runs while the game is paused).
    bool unscaledTime = false;

    // Parameters. Setting or reading an undeclared one logs a warning once per name and does nothing.
    void AddBool(std::string name, bool defaultValue = false);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool HasParameter(std::string_view name) const;
    // The place of a bool parameter, -1 without one. Parameters are only ever added (adding a name
    // again changes its value in place), so a place stays the parameter's for the animator's life;
    // parameterCount() tells when a name missing before may have arrived.
    int ParameterIndex(std::string_view name) const;
    std::size_t parameterCount() const { return parameters_.size(); }
    // SetBool for the parameter at a place from ParameterIndex (another place does nothing).
    void SetBoolAt(int index, bool value) {
        if (index >= 0 && static_cast<std::size_t>(index) < parameters_.size())
            parameters_[static_cast<std::size_t>(index)].value = value;
    }

    // States. The first state added is the default (entered when the animator first runs).
    void AddState(std::string name, AnimationClip clip);
    void SetDefaultState(std::string_view name);
    void AddTransition(AnimatorTransition transition);
    // Calls `method` on the receivers of this object when the state's time passes `time` (seconds).
    void AddEvent(std::string_view state, float time, std::string method);

    // Starts the state from its beginning (also when it is already playing). Unknown names warn.
    void Play(std::string_view state);
    bool IsInState(std::string_view state) const;
    // Empty before the first state starts.
    std::string_view currentStateName() const;
    float stateTime() const { return time_; }
    // Time over the clip length: 0 at the start, 1 at the end (more when a loop has come round).
    float normalizedTime() const;

    // Looks the clips' target names up again (after the hierarchy changed).
    void Rebind();
    // One step: transitions, time, pose, events. Update calls it with the frame's delta; tests and
    // tools may call it directly.
    void Advance(float deltaSeconds);

protected:
    void Update() override;

private:
    struct Event {
        float time;
        std::string method;
    };
    struct State {
        std::string name;
        AnimationClip clip;
        std::vector<Ref<Transform>> bound;
        bool isBound = false;
        std::vector<Event> events;  // by time
    };
    struct Parameter {
        std::string name;
        bool value = false;
    };

    int FindState(std::string_view name) const;
    Parameter* FindParameter(std::string_view name);
    const Parameter* FindParameter(std::string_view name) const;
    void WarnOnce(std::string_view kind, std::string_view name) const;
    void Enter(int state);
    bool TryTransition();
    void Resolve();
    void Bind(State& state);
    void Sample(State& state);
    // Fires the events of the current state with times in (from, to]; from < 0 includes time 0.
    // Returns false if an event changed the state (the rest of the window is dropped).
    bool FireEvents(float from, float to);
    void Fire(const std::string& method);

    std::vector<Parameter> parameters_;
    std::vector<State> states_;
    std::vector<AnimatorTransition> transitions_;
    // Each transition's states and conditions' parameters by index (-1: no such name), worked out
    // again after any state, parameter or transition is added.
    struct ResolvedTransition {
        int from = -1;
        int to = -1;
        std::size_t firstCondition = 0;  // into resolvedConditions_
    };
    std::vector<ResolvedTransition> resolvedTransitions_;
    std::vector<int> resolvedConditions_;
    bool resolved_ = false;
    std::vector<Transform*> scratch_;
    std::string firing_;
    mutable std::vector<std::string> warned_;
    int defaultState_ = -1;
    int current_ = -1;
    float time_ = 0.0f;
    float previousTime_ = -1.0f;  // < 0: the state has just started and events at 0 are still due
    float loops_ = 0.0f;          // completed loops of the current state
    std::uint64_t entries_ = 0;   // counts state entries, so events can see a Play they caused
};

}  // namespace engine
