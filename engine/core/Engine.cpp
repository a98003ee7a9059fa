#include "engine/core/Engine.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {

namespace {
// Waits compare against accumulated double time; a hair of slack keeps 15 × (1/60) at 0.25.
constexpr double kTimeSlack = 1e-7;
}  // namespace

Engine::Engine(Platform& platform, EngineConfig config)
    : platform_(&platform),
      config_(std::move(config)),
      random_(config_.seed),
      resources_((std::filesystem::path(config_.assetDir) / "Resources").string()),
      events_(std::make_unique<PlatformEvents>()),
      templates_(std::make_unique<Templates>(*this)),
      scenes_(std::make_unique<SceneManager>(*this)) {
    fixedUpdates_.runs = &Component::runsFixedUpdate_;
    updates_.runs = &Component::runsUpdate_;
    lateUpdates_.runs = &Component::runsLateUpdate_;
    for (ComponentLoop* loop : {&fixedUpdates_, &updates_, &lateUpdates_}) loop->entries.reserve(4096);
    pendingStarts_.reserve(1024);
    startScratch_.reserve(1024);
    sequences_.reserve(256);
    invokes_.reserve(256);
    destroys_.reserve(256);
    destroyStack_.reserve(64);
    lastNow_ = platform_->Now();
}

Engine::~Engine() {
    // Scenes first: their components may still talk to systems and sequences. They are unloaded
    // while the scene manager still stands (OnDestroy may use it).
    for (auto& s : sequences_)
        if (s.handle) s.handle.destroy();
    sequences_.clear();
    scenes_->UnloadAll();
    scenes_.reset();
    for (auto& s : sequences_)
        if (s.handle) s.handle.destroy();
    sequences_.clear();
    systemOrder_.clear();
    systems_.clear();
}

Scene& Engine::activeScene() {
    Scene* s = scenes_->activeScene();
    return s ? *s : scenes_->persistentScene();
}

void Engine::RegisterComponent(Component& c) { c.loopOrder_ = ++nextComponentOrder_; }

void Engine::UnregisterComponent(Component& c) {
    StopSequencesOf(c);
    CancelInvokes(c);
    LeaveLoops(c);
}

void Engine::Join(ComponentLoop& loop, Component& c) {
    if (!(c.*loop.runs)) return;  // known not to have the notification
    auto& entries = loop.entries;
    const auto at = std::lower_bound(entries.begin(), entries.end(), c.loopOrder_,
                                     [](const LoopEntry& e, std::uint64_t order) { return e.order < order; });
    if (at != entries.end() && at->order == c.loopOrder_) {
        at->component = &c;  // its slot is still there
        return;
    }
    const auto index = static_cast<std::size_t>(at - entries.begin());
    entries.insert(at, {c.loopOrder_, &c});
    // Joining ahead of the running loop's position: the loop goes on with the same component.
    if (loop.cursor != kNotRunning && index <= loop.cursor) ++loop.cursor;
}

void Engine::Leave(ComponentLoop& loop, Component& c) {
    auto& entries = loop.entries;
    const auto at = std::lower_bound(entries.begin(), entries.end(), c.loopOrder_,
                                     [](const LoopEntry& e, std::uint64_t order) { return e.order < order; });
    if (at != entries.end() && at->order == c.loopOrder_ && at->component == &c) {
        at->component = nullptr;
        componentsDirty_ = true;
    }
}

void Engine::JoinLoops(Component& c) {
    if (c.inLoops_ || c.destroyRequested_) return;
    c.inLoops_ = true;
    for (ComponentLoop* loop : {&fixedUpdates_, &updates_, &lateUpdates_}) Join(*loop, c);
}

void Engine::LeaveLoops(Component& c) {
    if (!c.inLoops_) return;
    c.inLoops_ = false;
    for (ComponentLoop* loop : {&fixedUpdates_, &updates_, &lateUpdates_}) Leave(*loop, c);
}

void Engine::CompactComponents() {
    if (!componentsDirty_) return;
    for (ComponentLoop* loop : {&fixedUpdates_, &updates_, &lateUpdates_})
        loop->entries.erase(std::remove_if(loop->entries.begin(), loop->entries.end(),
                                           [](const LoopEntry& e) { return !e.component; }),
                            loop->entries.end());
    componentsDirty_ = false;
}

template <class Call>
void Engine::RunComponentLoop(ComponentLoop& loop, Call call) {
    // Index loop: a notification may add members (those created later run in this pass, as they
    // come after the running one) or take them out (nulled in place).
    const std::size_t outer = loop.cursor;  // a loop run from inside itself resumes afterwards
    for (loop.cursor = 0; loop.cursor < loop.entries.size(); ++loop.cursor) {
        Component* c = loop.entries[loop.cursor].component;
        if (!c) continue;
        if (!(c->*loop.runs)) {
            // It has no such notification: leave the loop for good.
            loop.entries[loop.cursor].component = nullptr;
            componentsDirty_ = true;
            continue;
        }
        if (c->started_ && c->enabled_ && !c->destroyRequested_ && c->gameObject_->activeInHierarchy()) call(*c);
    }
    loop.cursor = outer;
}

void Engine::QueueStart(Component& c) { pendingStarts_.push_back(c.id()); }

void Engine::RunPendingStarts() {
    while (!pendingStarts_.empty()) {
        startScratch_.clear();
        std::swap(startScratch_, pendingStarts_);
        for (ObjectId id : startScratch_) {
            auto* c = static_cast<Component*>(Object::Find(id));
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            if (c->enableNotified_) JoinLoops(*c);
            c->Start();
        }
    }
}

void Engine::FixedStep() {
    RunPendingStarts();  // outside the step, so Start sees the frame's time
    time_.inFixedStep_ = true;
    RunComponentLoop(fixedUpdates_, [](Component& c) { c.FixedUpdate(); });
    // Index loops: a hook may create another system.
    if (Scene* s = scenes_->activeScene())
        for (std::size_t i = 0; i < s->systems().size(); ++i) s->systems()[i]->FixedStep(time_.fixedDeltaTime);
    Scene& persistent = scenes_->persistentScene();
    for (std::size_t i = 0; i < persistent.systems().size(); ++i)
        persistent.systems()[i]->FixedStep(time_.fixedDeltaTime);
    time_.fixedTime_ += time_.fixedDeltaTime;
    time_.inFixedStep_ = false;
}

void Engine::Tick() {
    platform_->PollEvents(*events_);
    if (events_->quit) quit_ = true;

    const double now = platform_->Now();
    double unscaled = std::max(0.0, now - lastNow_);
    lastNow_ = now;
    paused_ = events_->suspended;
    if (paused_) {
        // Suspended: the clock stands still (the time spent away is dropped, never caught up), input
        // systems still see the events (a finger cancelled as the window lost the focus), and the
        // window is redrawn as it was.
        time_.unscaledDeltaTime_ = 0.0f;
        time_.deltaTime_ = 0.0f;
        for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->Input(*events_);
        for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->Render();
        platform_->EndFrame();
        return;
    }
    if (!platform_->headless()) unscaled = std::min(unscaled, static_cast<double>(time_.maximumDeltaTime));
    time_.unscaledDeltaTime_ = static_cast<float>(unscaled);
    time_.unscaledTime_ += unscaled;
    time_.deltaTime_ = std::min(static_cast<float>(unscaled), time_.maximumDeltaTime) * std::max(0.0f, time_.timeScale);
    time_.time_ += time_.deltaTime_;
    ++time_.frameCount_;

    for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->Input(*events_);

    // Fixed steps catch game time up with the scaled clock. With no step size there are no steps,
    // and nothing piles up to burst out once a step size is set again.
    if (time_.fixedDeltaTime > 0.0f)
        fixedAccumulator_ += time_.deltaTime_;
    else
        fixedAccumulator_ = 0.0;
    const int maxSteps = std::max(1, time_.maximumFixedStepsPerFrame);
    int steps = 0;
    while (fixedAccumulator_ + kTimeSlack >= time_.fixedDeltaTime && time_.fixedDeltaTime > 0.0f) {
        if (steps >= maxSteps) {
            fixedAccumulator_ = 0.0;  // more than a frame may do: let game time fall behind
            break;
        }
        fixedAccumulator_ -= time_.fixedDeltaTime;
        FixedStep();
        ++steps;
    }

    RunPendingStarts();
    RunComponentLoop(updates_, [](Component& c) { c.Update(); });
    AdvanceSequences();
    RunInvokes();
    for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->Tweens();
    RunComponentLoop(lateUpdates_, [](Component& c) { c.LateUpdate(); });
    if (Scene* s = scenes_->activeScene())
        for (std::size_t i = 0; i < s->systems().size(); ++i) s->systems()[i]->LateFrame();
    Scene& persistent = scenes_->persistentScene();
    for (std::size_t i = 0; i < persistent.systems().size(); ++i) persistent.systems()[i]->LateFrame();
    for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->CameraRig();
    for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->Render();
    platform_->EndFrame();

    ProcessDestroys();
    scenes_->EndOfFrame();
    CompactComponents();
    for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->FrameEnd();
}

void Engine::Run(double seconds) {
    // A load requested between frames happens at once (as at the end of the frame before), so the
    // first scene wakes at time 0 and Run(0) after LoadScene switches scenes without a frame.
    scenes_->PerformPendingLoad();
    const double end = time_.unscaledTime() + seconds;
    while (!quit_ && (seconds < 0.0 || time_.unscaledTime() + kTimeSlack < end)) Tick();
}

// ---- destroy -------------------------------------------------------------------------------------

void Engine::Destroy(GameObject& go, float delay) {
    if (delay <= 0.0f) go.destroyRequested_ = true;
    GameObject::NoteStructureChange();
    destroys_.push_back({go.id(), delay > 0.0f ? time_.time() + delay : 0.0});
}

void Engine::Destroy(Component& component) {
    component.destroyRequested_ = true;
    GameObject::NoteStructureChange();
    destroys_.push_back({component.id(), 0.0});
}

void Engine::ProcessDestroys() {
    // Destroy notifications may queue more destroys; those run in this same pass.
    for (std::size_t i = 0; i < destroys_.size(); ++i) {
        const PendingDestroy d = destroys_[i];
        if (d.due > 0.0 && time_.time() + kTimeSlack < d.due) continue;
        destroys_[i].target = {};
        Object* o = Object::Find(d.target);
        if (!o) continue;
        GameObject::NoteStructureChange();
        if (auto* go = dynamic_cast<GameObject*>(o)) {
            go->destroyRequested_ = true;
            if (go->activeInHierarchy()) go->PropagateDeactivation();
            // OnDestroy for the whole subtree, then free it. (Not re-entered: Destroy only queues.)
            std::vector<GameObject*>& stack = destroyStack_;
            stack.clear();
            stack.push_back(go);
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                g->destroyRequested_ = true;
                for (std::size_t k = 0; k < g->components_.size(); ++k) {
                    Component& c = *g->components_[k];
                    c.destroyRequested_ = true;
                    if (c.awoken_ && !c.destroyNotified_) {
                        c.destroyNotified_ = true;
                        c.OnDestroy();
                    }
                }
                for (Transform* t : g->transform_.children_) stack.push_back(&t->gameObject());
            }
            if (Object::Find(d.target)) go->scene()->FreeObject(*go);
        } else if (auto* c = dynamic_cast<Component*>(o)) {
            c->destroyRequested_ = true;
            StopSequencesOf(*c);
            CancelInvokes(*c);
            if (c->enableNotified_) c->CallOnDisable();
            if (c->awoken_ && !c->destroyNotified_) {
                c->destroyNotified_ = true;
                c->OnDestroy();
            }
            if (!Object::Find(d.target)) continue;
            GameObject& owner = c->gameObject();
            auto& list = owner.components_;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->get() == c) {
                    std::unique_ptr<Component> owned = std::move(*it);
                    list.erase(it);
                    UnregisterComponent(*owned);
                    break;
                }
            }
        }
    }
    destroys_.erase(std::remove_if(destroys_.begin(), destroys_.end(),
                                   [](const PendingDestroy& d) { return !d.target; }),
                    destroys_.end());
}

// ---- sequences ------------------------------------------------------------------------------------

SequenceHandle Engine::StartSequence(Component& owner, Sequence sequence) {
    if (!sequence.valid() || sequence.done()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        Log::Warning("Sequence not started: \"" + owner.gameObject().name + "\" is inactive");
        return {};
    }
    RunningSequence entry;
    entry.id = ++lastSequenceId_;
    entry.owner = owner.id();
    entry.handle = sequence.Release();
    entry.handle.promise().engine = this;
    sequences_.push_back(entry);
    ResumeEntry(sequences_.size() - 1);
    return {entry.id};
}

void Engine::ResumeEntry(std::size_t index) {
    sequences_[index].running = true;
    Sequence::Handle h = sequences_[index].handle;
    h.resume();
    // The vector may have grown meanwhile; find the entry again by position (it never moves down
    // during a frame: compaction happens only in AdvanceSequences after the loop).
    RunningSequence& e = sequences_[index];
    e.running = false;
    if (e.stopRequested || h.done()) {
        h.destroy();
        e.handle = {};
    }
}

bool Engine::Step(Sequence::Handle h) {
    auto& p = h.promise();
    if (p.wait != Sequence::WaitKind::Child && p.wait != Sequence::WaitKind::None && time_.frameCount() <= p.frame)
        return false;  // never resume in the frame the wait began
    switch (p.wait) {
        case Sequence::WaitKind::Child:
            if (p.child && !p.child.done()) return Step(p.child);
            return true;
        case Sequence::WaitKind::Seconds: return time_.time() + kTimeSlack >= p.until;
        case Sequence::WaitKind::Realtime: return time_.unscaledTime() + kTimeSlack >= p.until;
        case Sequence::WaitKind::NextFrame: return time_.frameCount() > p.frame;
        case Sequence::WaitKind::Until: return !p.predicate || p.predicate();
        case Sequence::WaitKind::None: return true;
    }
    return true;
}

void Engine::AdvanceSequences() {
    const std::size_t count = sequences_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RunningSequence& e = sequences_[i];
        if (!e.handle || e.running) continue;
        auto* owner = static_cast<Component*>(Object::Find(e.owner));
        if (!owner || owner->destroyRequested_ || !owner->gameObject().activeInHierarchy()) {
            e.handle.destroy();
            e.handle = {};
            continue;
        }
        // Find the innermost waiting sequence: that is the one to resume.
        Sequence::Handle leaf = e.handle;
        while (leaf.promise().wait == Sequence::WaitKind::Child && leaf.promise().child &&
               !leaf.promise().child.done())
            leaf = leaf.promise().child;
        if (!Step(leaf)) continue;
        leaf.promise().wait = Sequence::WaitKind::None;
        sequences_[i].running = true;
        leaf.resume();  // a finished child hands over to its parent (symmetric transfer)
        RunningSequence& after = sequences_[i];
        after.running = false;
        if (after.stopRequested || after.handle.done()) {
            after.handle.destroy();
            after.handle = {};
        }
    }
    sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(),
                                    [](const RunningSequence& s) { return !s.handle; }),
                     sequences_.end());
}

void Engine::StopSequence(SequenceHandle handle) {
    for (auto& e : sequences_) {
        if (e.id != handle.id || !e.handle) continue;
        if (e.running) {
            e.stopRequested = true;
        } else {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

void Engine::StopSequencesOf(const Component& owner) {
    for (auto& e : sequences_) {
        if (e.owner != owner.id() || !e.handle) continue;
        if (e.running) {
            e.stopRequested = true;
        } else {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

std::size_t Engine::runningSequenceCount() const {
    std::size_t n = 0;
    for (const auto& e : sequences_)
        if (e.handle && !e.stopRequested) ++n;
    return n;
}

// ---- invokes --------------------------------------------------------------------------------------

void Engine::AddInvoke(const Component& owner, std::string name, float delay, float repeat, std::function<void()> fn) {
    invokes_.push_back({owner.id(), std::move(name), time_.time() + std::max(0.0f, delay), repeat, std::move(fn), false});
}

void Engine::CancelInvokes(const Component& owner, std::string_view name) {
    for (auto& inv : invokes_)
        if (inv.owner == owner.id() && inv.name == name) inv.cancelled = true;
}

void Engine::CancelInvokes(const Component& owner) {
    for (auto& inv : invokes_)
        if (inv.owner == owner.id()) inv.cancelled = true;
}

bool Engine::IsInvoking(const Component& owner, std::string_view name) const {
    for (const auto& inv : invokes_)
        if (!inv.cancelled && inv.owner == owner.id() && inv.name == name) return true;
    return false;
}

void Engine::RunInvokes() {
    const std::size_t count = invokes_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (invokes_[i].cancelled || time_.time() + kTimeSlack < invokes_[i].due) continue;
        auto* owner = static_cast<Component*>(Object::Find(invokes_[i].owner));
        if (!owner || owner->destroyRequested_) {
            invokes_[i].cancelled = true;
            continue;
        }
        // Move the callable out (no copy, no allocation): the call may add invokes and move the
        // vector. Indices stay valid until the erase below; a repeating call gets it back.
        std::function<void()> fn = std::move(invokes_[i].fn);
        const bool repeats = invokes_[i].repeat > 0.0f;
        if (repeats)
            invokes_[i].due += invokes_[i].repeat;
        else
            invokes_[i].cancelled = true;
        if (fn) fn();
        if (repeats && !invokes_[i].cancelled) invokes_[i].fn = std::move(fn);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const PendingInvoke& p) { return p.cancelled; }),
                   invokes_.end());
}

}  // namespace engine
