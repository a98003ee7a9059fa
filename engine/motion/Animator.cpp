#include "engine/motion/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Lengths are raised to at least this, because normalizedTime divides by the length and the wrap
// loop in Advance subtracts it.
constexpr float kMinClipLength = 1e-4f;
// A looping clip much shorter than a frame still fires each event at most this many times per step.
constexpr int kMaxWrapsPerStep = 8;
}  // namespace

// ---- receivers -----------------------------------------------------------------------------------

void AnimationEventReceiver::RegisterAnimationEvent(std::string name, std::function<void()> handler) {
    for (auto& [n, h] : handlers_) {
        // Reusing the entry keeps names unique and also revives one that UnregisterAnimationEvent
        // has cleared.
        if (n == name) {
            h = std::move(handler);
            return;
        }
    }
    handlers_.emplace_back(std::move(name), std::move(handler));
}

void AnimationEventReceiver::UnregisterAnimationEvent(std::string_view name) {
    // Cleared in place, never erased: a handler may unregister itself while it runs.
    for (auto& [n, h] : handlers_)
        if (n == name) h = nullptr;
}

bool AnimationEventReceiver::HandleAnimationEvent(std::string_view name) {
    for (std::size_t i = 0; i < handlers_.size(); ++i) {
        // An unregistered entry keeps its name but holds an empty function, and calling that would
        // throw.
        if (handlers_[i].first != name || !handlers_[i].second) continue;
        // A copy runs, so the handler may register or unregister handlers (even itself) meanwhile.
        const std::function<void()> handler = handlers_[i].second;
        handler();
        return true;
    }
    return false;
}

// ---- parameters ----------------------------------------------------------------------------------

namespace {
// Names are compared length and first letter first: the parameters of one animator mostly differ
// there, and the library compare is a call.
bool SameName(const std::string& own, std::string_view name) {
    return own.size() == name.size() && (name.empty() || (own[0] == name[0] && std::string_view(own) == name));
}
}  // namespace

Animator::Parameter* Animator::FindParameter(std::string_view name) {
    for (Parameter& p : parameters_)
        if (SameName(p.name, name)) return &p;
    return nullptr;
}

const Animator::Parameter* Animator::FindParameter(std::string_view name) const {
    for (const Parameter& p : parameters_)
        if (SameName(p.name, name)) return &p;
    return nullptr;
}

void Animator::WarnOnce(std::string_view kind, std::string_view name) const {
    // Keys are "kind:name"; compared piecewise so a repeated warning costs no allocation.
    for (const std::string& w : warned_)
        if (w.size() == kind.size() + 1 + name.size() && w.starts_with(kind) && w[kind.size()] == ':' &&
            std::string_view(w).substr(kind.size() + 1) == name)
            return;
    // TryTransition can look up the same missing name on every step; this record keeps that to one
    // log line.
    warned_.push_back(std::string(kind) + ":" + std::string(name));
    const std::string owner = gameObject().name;
    if (kind == "parameter")
        Log::Warning("Animator on \"" + owner + "\": no parameter \"" + std::string(name) + "\"");
    else if (kind == "state")
        Log::Warning("Animator on \"" + owner + "\": no state \"" + std::string(name) + "\"");
    else if (kind == "event")
        Log::Warning("Animator on \"" + owner + "\": animation event \"" + std::string(name) +
                     "\" has no receiver");
    else
        Log::Warning("Animator on \"" + owner + "\": " + std::string(kind) + " \"" + std::string(name) +
                     "\"");
}

void Animator::AddBool(std::string name, bool defaultValue) {
    if (Parameter* p = FindParameter(name)) {
        p->value = defaultValue;
        return;
    }
    parameters_.push_back({std::move(name), defaultValue});
    resolved_ = false;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Parameter* p = FindParameter(name))
        p->value = value;
    else
        WarnOnce("parameter", name);
}

bool Animator::GetBool(std::string_view name) const {
    if (const Parameter* p = FindParameter(name)) return p->value;
    WarnOnce("parameter", name);
    return false;
}

bool Animator::HasParameter(std::string_view name) const {
    return FindParameter(name) != nullptr;
}

int Animator::ParameterIndex(std::string_view name) const {
    const Parameter* p = FindParameter(name);
    return p ? static_cast<int>(p - parameters_.data()) : -1;
}

// ---- states --------------------------------------------------------------------------------------

int Animator::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

void Animator::AddState(std::string name, AnimationClip clip) {
    if (!(clip.length >= kMinClipLength)) {
        Log::Warning("Animator on \"" + gameObject().name + "\": state \"" + name +
                     "\" has no length; using " + std::to_string(kMinClipLength) + " s");
        clip.length = kMinClipLength;
    }
    if (const int existing = FindState(name); existing >= 0) {
        State& s = states_[static_cast<std::size_t>(existing)];
        s.clip = std::move(clip);
        s.isBound = false;
        return;
    }
    states_.push_back({std::move(name), std::move(clip), {}, false, {}});
    if (defaultState_ < 0) defaultState_ = 0;
    resolved_ = false;
}

void Animator::SetDefaultState(std::string_view name) {
    const int i = FindState(name);
    if (i < 0) {
        WarnOnce("state", name);
        return;
    }
    defaultState_ = i;
}

void Animator::AddTransition(AnimatorTransition transition) {
    transitions_.push_back(std::move(transition));
    resolved_ = false;
}

void Animator::AddEvent(std::string_view state, float time, std::string method) {
    const int i = FindState(state);
    if (i < 0) {
        WarnOnce("state", state);
        return;
    }
    State& s = states_[static_cast<std::size_t>(i)];
    // A non-finite time would spoil the sorted order. In a looping clip of 2 s, 2.5 becomes 0.5,
    // -0.5 becomes 1.5 and 2 becomes 0; a clip that does not loop clamps them to 2, 0 and 2.
    if (!std::isfinite(time)) time = 0.0f;
    // Looping clips have no end moment (it is the next start); others clamp into the clip.
    time = s.clip.loop ? std::fmod(std::fmod(time, s.clip.length) + s.clip.length, s.clip.length)
                       : std::clamp(time, 0.0f, s.clip.length);
    // upper_bound puts an event after those with the same time, so equal times fire in the order
    // they were added.
    auto at = std::upper_bound(s.events.begin(), s.events.end(), time,
                               [](float t, const Event& e) { return t < e.time; });
    s.events.insert(at, Event{time, std::move(method)});
}

void Animator::Play(std::string_view state) {
    const int i = FindState(state);
    if (i < 0) {
        WarnOnce("state", state);
        return;
    }
    Enter(i);
}

void Animator::Enter(int state) {
    current_ = state;
    time_ = 0.0f;
    // Negative marks a fresh entry: Advance then opens its event window at -1, so that an event at
    // time 0 still fires.
    previousTime_ = -1.0f;
    loops_ = 0.0f;
    // Re-entering the same state counts as well, which a comparison of current_ would miss.
    ++entries_;
}

bool Animator::IsInState(std::string_view state) const {
    return current_ >= 0 && states_[static_cast<std::size_t>(current_)].name == state;
}

std::string_view Animator::currentStateName() const {
    return current_ >= 0 ? std::string_view(states_[static_cast<std::size_t>(current_)].name)
                         : std::string_view{};
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0.0f;
    // Whole loops plus the fraction of this one: two loops and 0.5 s into a 2 s clip give 2.25.
    return loops_ + time_ / states_[static_cast<std::size_t>(current_)].clip.length;
}

void Animator::Resolve() {
    // State and parameter names are unique (adding one again replaces it in place) and never change,
    // so a name matches the current state exactly when its index is the current index, and -1 (no
    // such state) matches none.
    resolvedTransitions_.clear();
    resolvedConditions_.clear();
    for (const AnimatorTransition& t : transitions_) {
        resolvedTransitions_.push_back({t.from.empty() ? -1 : FindState(t.from), FindState(t.to),
                                        resolvedConditions_.size()});
        for (const AnimatorCondition& c : t.conditions) {
            const Parameter* p = FindParameter(c.parameter);
            resolvedConditions_.push_back(p ? static_cast<int>(p - parameters_.data()) : -1);
        }
    }
    resolved_ = true;
}

bool Animator::TryTransition() {
    // Called with a current state (Advance enters one first).
    if (!resolved_) Resolve();
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
        const AnimatorTransition& t = transitions_[i];
        const ResolvedTransition& r = resolvedTransitions_[i];
        // An any-state transition never restarts its own target; the others leave only their state.
        if (t.from.empty() ? r.to == current_ : r.from != current_) continue;
        bool ok = true;
        for (std::size_t k = 0; k < t.conditions.size(); ++k) {
            const AnimatorCondition& c = t.conditions[k];
            const int index = resolvedConditions_[r.firstCondition + k];
            if (index < 0) WarnOnce("parameter", c.parameter);
            if (index < 0 || parameters_[static_cast<std::size_t>(index)].value != c.value) {
                ok = false;
                break;
            }
        }
        if (!ok || (t.exitTime >= 0.0f && normalizedTime() < t.exitTime)) continue;
        if (r.to < 0) {
            WarnOnce("state", t.to);
            continue;
        }
        Enter(r.to);
        return true;
    }
    return false;
}

// ---- playback ------------------------------------------------------------------------------------

void Animator::Update() {
    const Time& time = engine().time();
    Advance(unscaledTime ? time.unscaledDeltaTime() : time.deltaTime());
}

void Animator::Advance(float deltaSeconds) {
    if (states_.empty()) return;
    if (current_ < 0) Enter(defaultState_ >= 0 ? defaultState_ : 0);
    // Runs before the time moves, so a newly entered state is advanced and sampled within this
    // same step.
    TryTransition();  // at most one per step

    State& state = states_[static_cast<std::size_t>(current_)];
    const float length = state.clip.length;
    const bool loop = state.clip.loop;
    const float scaled = deltaSeconds * speed;
    // A negative or non-finite step counts as zero: time does not run backwards, and the pose is
    // still sampled.
    const float step = std::isfinite(scaled) ? std::max(0.0f, scaled) : 0.0f;
    // The window excludes its start, so an event that fired exactly at the last step's time does
    // not fire again.
    const float from = previousTime_ < 0.0f ? -1.0f : time_;

    float t = time_ + step;
    int wraps = 0;
    // A 1 s clip at 0.8 with a step of 2.5 reaches 3.3: three wraps and t = 0.3. The windows below
    // are then 0.8 to 1, two whole cycles, and the start up to 0.3.
    if (loop) {
        while (t >= length && wraps < kMaxWrapsPerStep) {
            t -= length;
            ++wraps;
        }
        // Whole loops beyond the cap are left out of loops_ and fire no events; only the position
        // in the clip is kept.
        if (t >= length) t = std::fmod(t, length);
    } else {
        // A finished clip stays at its length. Later windows start and end there, so its end
        // events fire once.
        t = std::min(t, length);
    }
    time_ = t;
    previousTime_ = t;
    loops_ += static_cast<float>(wraps);
    // Sampling first lets handlers see this step's pose. Do not use state after this point: a
    // handler may add states and move the vector it refers to.
    Sample(state);

    // Event windows: the rest of this cycle, whole cycles, then the start of the last one.
    if (wraps == 0) {
        FireEvents(from, t);
        return;
    }
    if (!FireEvents(from, length)) return;
    for (int i = 1; i < wraps; ++i)
        if (!FireEvents(-1.0f, length)) return;
    FireEvents(-1.0f, t);
}

void Animator::Rebind() {
    for (State& s : states_) s.isBound = false;
}

void Animator::Bind(State& state) {
    state.bound.clear();
    for (const std::string& path : state.clip.targets) {
        // An empty path means the animator's own transform. Empty parts are skipped, so
        // "arm//hand" finds "arm" and then "hand".
        Transform* t = &transform();
        std::size_t start = 0;
        while (t && start < path.size()) {
            const std::size_t slash = path.find('/', start);
            const std::string part =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            if (!part.empty()) t = t->Find(part);
            start = slash == std::string::npos ? path.size() : slash + 1;
        }
        if (!t)
            Log::Warning("Animator on \"" + gameObject().name + "\": state \"" + state.name +
                         "\" animates \"" + path + "\", which is not below it");
        // A missing target is stored as null to keep positions in step with clip.targets, so the
        // sample function must expect null entries.
        state.bound.emplace_back(t);
    }
    state.isBound = true;
    scratch_.reserve(state.bound.size());
}

void Animator::Sample(State& state) {
    if (!state.clip.sample) return;
    if (!state.isBound) Bind(state);
    scratch_.clear();
    for (const Ref<Transform>& r : state.bound) scratch_.push_back(r.get());
    state.clip.sample(time_, std::span<Transform* const>(scratch_.data(), scratch_.size()));
}

bool Animator::FireEvents(float from, float to) {
    const std::uint64_t entry = entries_;
    const int state = current_;
    // Indexed afresh on each pass, since a handler may add events or states and so reallocate
    // either vector.
    for (std::size_t i = 0; i < states_[static_cast<std::size_t>(state)].events.size(); ++i) {
        const Event& e = states_[static_cast<std::size_t>(state)].events[i];
        if (e.time <= from || e.time > to) continue;
        firing_ = e.method;  // a handler may add events to this state; the copy reuses its capacity
        Fire(firing_);
        // False makes Advance drop its remaining windows, which belong to the state just left.
        if (entries_ != entry) return false;  // a handler played another state
    }
    return true;
}

void Animator::Fire(const std::string& method) {
    bool handled = false;
    GameObject& go = gameObject();
    // Every receiver on the object, enabled or not, as a message to the object would reach them.
    for (std::size_t i = 0; i < go.components().size(); ++i) {
        Component* c = go.components()[i].get();
        if (c->destroyed()) continue;
        if (auto* receiver = c->As<AnimationEventReceiver>())
            handled = receiver->HandleAnimationEvent(method) || handled;
    }
    if (!handled) WarnOnce("event", method);
}

}  // namespace engine
