#include "engine/core/Component.h"

#include <atomic>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

std::uint32_t detail::NextCastSlot() {
    static std::atomic<std::uint32_t> next{0};
    // Relaxed order is enough, since callers need distinct numbers and no other memory depends on
    // them.
    return next.fetch_add(1, std::memory_order_relaxed);
}

Component::~Component() = default;

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyRequested_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    GameObject::NoteStructureChange();
    if (!awoken_ || destroyRequested_) return;
    if (value && gameObject_->activeInHierarchy() && !enableNotified_)
        CallOnEnable();
    else if (!value && enableNotified_)
        CallOnDisable();
}

void Component::NotifyActivated() {
    if (destroyRequested_) return;
    if (!awoken_) {
        // Set before the call, so activation from inside Awake cannot run it twice.
        awoken_ = true;
        Awake();
    }
    // Awake may itself have disabled the component or deactivated its object, so everything is
    // checked afresh.
    if (enabled_ && !enableNotified_ && gameObject_->activeInHierarchy()) CallOnEnable();
}

void Component::NotifyDeactivated() {
    StopAllSequences();
    CancelInvoke();
    if (enableNotified_) CallOnDisable();
}

void Component::CallOnEnable() {
    enableNotified_ = true;
    if (!started_)
        engine().QueueStart(*this);
    else
        engine().JoinLoops(*this);
    OnEnable();
}

void Component::CallOnDisable() {
    enableNotified_ = false;
    engine().LeaveLoops(*this);
    OnDisable();
}

void Component::PauseUpdates() {
    if (!runsUpdate_) return;
    runsUpdate_ = false;  // the update loop and a later JoinLoops skip it
    if (inLoops_) engine().Leave(engine().updates_, *this);
}

void Component::ResumeUpdates() {
    if (runsUpdate_) return;
    runsUpdate_ = true;
    if (inLoops_) engine().Join(engine().updates_, *this);
}

SequenceHandle Component::StartSequence(Sequence sequence) { return engine().StartSequence(*this, std::move(sequence)); }
void Component::StopSequence(SequenceHandle handle) { engine().StopSequence(handle); }
void Component::StopAllSequences() { engine().StopSequencesOf(*this); }

void Component::Invoke(const std::string& name, float delay, std::function<void()> fn, float repeatRate) {
    engine().AddInvoke(*this, name, delay, repeatRate, std::move(fn));
}
void Component::CancelInvoke(const std::string& name) { engine().CancelInvokes(*this, name); }
void Component::CancelInvoke() { engine().CancelInvokes(*this); }
bool Component::IsInvoking(const std::string& name) const { return engine().IsInvoking(*this, name); }

}  // namespace engine
