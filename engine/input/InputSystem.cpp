/*
 * Turns each batch of platform events into key states and finger slots, then notifies events and
 * listeners. Pointer events are handled in order through Press, a move or Lift, each updating the
 * slot before Dispatch reports it. order_ lists the slots of held fingers in press order, while
 * serials tell touches apart when the platform reuses an id. Input is meant to run once per frame,
 * because it begins by clearing the previous call's edges and freeing lifted slots.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

InputSystem::InputSystem(Engine& engine) : engine_(&engine) {
    order_.reserve(kMaxFingers);
    listeners_.reserve(64);
    text_.reserve(64);
}

InputSystem& InputSystem::Install(Engine& engine) {
    // Returns the system already on the engine, so repeated calls do not add a second one.
    if (auto* existing = engine.FindSystem<InputSystem>()) return *existing;
    return engine.AddSystem<InputSystem>(engine);
}

void InputSystem::Input(const PlatformEvents& events) {
    // Frame edges: what went down or up last frame is history now.
    primaryDown_ = primaryUp_ = false;
    pressed_.reset();
    released_.reset();
    for (int i = 0; i < kMaxFingers; ++i) {
        // A lifted finger keeps its slot until the next call, so its last position and cancelled
        // flag stay readable for the rest of the frame.
        if (liftedThisFrame_[i]) {
            slots_[i] = Finger{};
            liftedThisFrame_[i] = false;
        }
        // Taken once per call, before the moves, so the difference to screenPosition covers all of
        // this frame's moves together.
        if (slots_[i].isDown) slots_[i].lastScreenPosition = slots_[i].screenPosition;
    }
    text_ = events.text;

    for (const KeyEvent& k : events.keys) {
        if (!InRange(k.key)) continue;
        if (k.down) {
            // Repeated downs of a held key do not count as new presses. A down and an up in one
            // batch leave the key both pressed and released, but not held.
            if (!held_[k.key]) pressed_[k.key] = true;
            held_[k.key] = true;
        } else if (held_[k.key]) {
            held_[k.key] = false;
            released_[k.key] = true;
        }
    }

    for (const PointerEvent& e : events.pointers) {
        const int slot = SlotOf(e.fingerId);
        switch (e.phase) {
            case PointerEvent::Phase::Down:
                // A second down for a held id means its release was lost: end the old touch first.
                if (slot >= 0) Lift(slot, slots_[slot].screenPosition, true);
                Press(e);
                break;
            case PointerEvent::Phase::Move:
                if (slot < 0) break;
                slots_[slot].screenPosition = e.position;
                // The pointer follows the primary finger only; moves of other fingers leave it
                // alone.
                if (slots_[slot].serial == primarySerial_) mousePosition_ = e.position;
                Dispatch(Notify::Move, slots_[slot]);
                break;
            case PointerEvent::Phase::Up:
            case PointerEvent::Phase::Cancel:
                if (slot >= 0) Lift(slot, e.position, e.phase == PointerEvent::Phase::Cancel);
                break;
        }
    }
}

int InputSystem::SlotOf(int id) const {
    for (int slot : order_)
        if (slots_[slot].id == id) return slot;
    return -1;
}

void InputSystem::Press(const PointerEvent& e) {
    int slot = -1;
    // A slot lifted in this frame is not reused yet, as that would overwrite the data of the
    // finger that just went up. When no slot is left the touch is ignored, and its later moves and
    // release find no slot either.
    for (int i = 0; i < kMaxFingers && slot < 0; ++i)
        if (!slots_[i].isDown && !liftedThisFrame_[i]) slot = i;
    if (slot < 0) return;  // more fingers than anyone can use

    // Serial 0 means no finger, so it is skipped when the counter wraps.
    if (++lastSerial_ == 0) lastSerial_ = 1;
    Finger& f = slots_[slot];
    f = Finger{};
    f.id = e.fingerId;
    f.serial = lastSerial_;
    f.screenPosition = f.startScreenPosition = f.lastScreenPosition = e.position;
    f.downTime = engine_->time().unscaledTime();
    f.isDown = true;
    const bool first = order_.empty();
    order_.push_back(slot);
    // Only a finger that goes down while no other is held becomes primary. If A and then B go down
    // and A lifts, B does not take over, nor does a new finger C while B is still held.
    if (first && primarySerial_ == 0) {
        primarySerial_ = f.serial;
        primaryDown_ = true;
        mousePosition_ = e.position;
    }
    Dispatch(Notify::Down, f);
}

void InputSystem::Lift(int slot, glm::vec2 position, bool cancelled) {
    Finger& f = slots_[slot];
    f.screenPosition = position;
    f.isDown = false;
    f.cancelled = cancelled;
    liftedThisFrame_[slot] = true;
    // The slot must be in order_, or erase would get the end iterator; both calls in Input pass a
    // slot found by SlotOf.
    order_.erase(std::find(order_.begin(), order_.end(), slot));
    if (f.serial == primarySerial_) {
        primarySerial_ = 0;
        primaryUp_ = true;
        mousePosition_ = position;
    }
    // By now the finger is out of order_ and no longer primary, so handlers see the state after
    // the release.
    Dispatch(Notify::Up, f);
}

const Finger& InputSystem::GetTouch(int index) const {
    static const Finger kNone{};
    if (index < 0 || index >= touchCount()) return kNone;
    return slots_[order_[static_cast<std::size_t>(index)]];
}

const Finger* InputSystem::FindFinger(int id) const {
    const Finger* lifted = nullptr;
    for (int i = 0; i < kMaxFingers; ++i) {
        if (slots_[i].id != id || slots_[i].serial == 0) continue;
        // An id may match two slots when it was released and pressed again in one frame; the held
        // finger wins over the lifted one.
        if (slots_[i].isDown) return &slots_[i];
        if (liftedThisFrame_[i]) lifted = &slots_[i];
    }
    return lifted;
}

const Finger* InputSystem::FindFingerBySerial(std::uint32_t serial) const {
    if (serial == 0) return nullptr;
    // Also finds a lifted finger until the next Input call clears its slot, after which the serial
    // matches nothing.
    for (const Finger& f : slots_)
        if (f.serial == serial) return &f;
    return nullptr;
}

void InputSystem::Dispatch(Notify kind, const Finger& finger) {
    if (fingerEventUsers_ > 0) {
        switch (kind) {
            case Notify::Down:
                onFingerDown.Raise(finger);
                break;
            case Notify::Move:
                onFingerMove.Raise(finger);
                break;
            case Notify::Up:
                onFingerUp.Raise(finger);
                break;
        }
    }
    // Counts nested dispatches. While it is above 0, entries are blanked instead of erased, so the
    // positions used by the running loops stay valid.
    ++dispatching_;
    // Listeners added during the dispatch hear from the next finger event on.
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Looking the listener up by id makes one that no longer exists come back as null; its
        // entry is then blanked. Indexing, rather than iterators, lets a handler add listeners
        // even if the vector reallocates.
        auto* listener = static_cast<FingerListener*>(Object::Find(listeners_[i]));
        if (!listener || !listener->listening()) {
            listeners_[i] = {};
            listenersDirty_ = true;
            continue;
        }
        if (listener->destroyed()) continue;
        switch (kind) {
            case Notify::Down:
                listener->OnFingerDown(finger);
                break;
            case Notify::Move:
                listener->OnFingerMove(finger);
                break;
            case Notify::Up:
                listener->OnFingerUp(finger);
                break;
        }
    }
    // Only the outermost dispatch removes the blanked entries, when no loop is using the list any
    // more.
    if (--dispatching_ == 0 && listenersDirty_) {
        std::erase_if(listeners_, [](ObjectId id) { return !id; });
        listenersDirty_ = false;
    }
}

void InputSystem::AddListener(FingerListener& listener) {
    // Listing a listener twice would deliver each finger event to it twice.
    if (std::find(listeners_.begin(), listeners_.end(), listener.id()) != listeners_.end()) return;
    listeners_.push_back(listener.id());
}

void InputSystem::RemoveListener(FingerListener& listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener.id());
    if (it == listeners_.end()) return;
    if (dispatching_ > 0) {
        *it = {};
        listenersDirty_ = true;
    } else {
        listeners_.erase(it);
    }
}

std::size_t InputSystem::listenerCount() const {
    return static_cast<std::size_t>(std::count_if(listeners_.begin(), listeners_.end(), [](ObjectId id) {
        auto* l = static_cast<FingerListener*>(Object::Find(id));
        // Entries that are blanked, gone or no longer listening are left out, so the count can be
        // lower than the list size.
        return l && l->listening();
    }));
}

void FingerListener::SetListening(bool listening) {
    if (listening == listening_) return;
    InputSystem* input = engine().FindSystem<InputSystem>();
    if (listening) {
        if (!input) {
            Log::Warning("FingerListener on \"" + gameObject().name +
                         "\": no InputSystem on the engine, so no finger events will arrive");
            // listening_ stays false here, so a later call can try again once an InputSystem is
            // installed.
            return;
        }
        input->AddListener(*this);
        listening_ = true;
    } else {
        // Cleared even without an InputSystem, so the listener can always be switched off.
        listening_ = false;
        if (input) input->RemoveListener(*this);
    }
}

}  // namespace engine
