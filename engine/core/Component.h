// Component: behaviour attached to a GameObject. Override only the notifications you need.
//
// Lifecycle (tested in tests/engine/core):
//  - Awake once, when the object is first active in the hierarchy (also when the component is disabled).
//  - OnEnable after Awake and on every re-activation or re-enable; OnDisable on the way back.
//  - Start once, before the component's first FixedUpdate or Update, only while enabled.
//  - Deactivating the object stops the component's sequences and invokes and calls OnDisable.
//  - Destroy takes effect at the end of the frame: OnDisable (if enabled), then OnDestroy (if awoken).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
class Collider;

namespace detail {
// Numbers the component types asked for through Component::As (0, 1, 2 ... in order of first use).
std::uint32_t NextCastSlot();
template <class T>
std::uint32_t CastSlot() {
    static const std::uint32_t slot = NextCastSlot();
    return slot;
}
// Where the interface T lies inside objects of a given dynamic type, for the first few types that
// turned out to implement it: the offset from an object's Component part to its T part is the same
// for every object of one most-derived type, so a cross-cast known to succeed needs no type walk.
template <class T>
struct CrossCastOffsets {
    static constexpr int kTypes = 16;
    static inline const std::type_info* types[kTypes] = {};
    static inline std::ptrdiff_t offsets[kTypes] = {};
    static inline int count = 0;
};
}  // namespace detail

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Engine& engine() const;

    // The component's own switch; it runs only when enabled and its object is active in the hierarchy.
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    // False once the empty default OnTriggerStay ran: the physics world stops calling it every step.
    bool hearsTriggerStay() const { return hearsTriggerStay_; }

    template <class T>
    T* GetComponent() const;

    // dynamic_cast<T*>(this), remembered per component for the first 64 types asked about: the
    // frame asks the same questions every frame, and a failing dynamic_cast compares type names.
    template <class T>
    T* As() const {
        using Target = std::remove_const_t<T>;
        const std::uint32_t slot = detail::CastSlot<Target>();
        if (slot >= 64) return dynamic_cast<T*>(const_cast<Component*>(this));
        const std::uint64_t bit = std::uint64_t{1} << slot;
        if (castKnown_ & bit) {
            if (!(castIs_ & bit)) return nullptr;
            if constexpr (std::is_base_of_v<Component, Target>)
                return static_cast<T*>(const_cast<Component*>(this));
            else
                return CrossCast<T>();  // to an interface the component is known to implement
        }
        T* t = dynamic_cast<T*>(const_cast<Component*>(this));
        castKnown_ |= bit;
        if (t) castIs_ |= bit;
        return t;
    }

    // dynamic_cast<T*>(this) for an interface T this component implements, through the offset
    // remembered for its dynamic type.
    template <class T>
    T* CrossCast() const {
        using Offsets = detail::CrossCastOffsets<std::remove_const_t<T>>;
        auto* self = const_cast<Component*>(this);
        const std::type_info* type = &typeid(*this);
        for (int i = 0; i < Offsets::count; ++i)
            if (Offsets::types[i] == type) return reinterpret_cast<T*>(reinterpret_cast<char*>(self) + Offsets::offsets[i]);
        T* t = dynamic_cast<T*>(self);
        if (t && Offsets::count < Offsets::kTypes) {
            Offsets::types[Offsets::count] = type;
            Offsets::offsets[Offsets::count] = reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(self);
            ++Offsets::count;
        }
        return t;
    }

    // Timed sequences owned by this component; they stop when it is destroyed or its object deactivates.
    // The sequence runs at once up to its first wait.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    // Delayed calls by name, in scaled game time. A repeat rate above 0 repeats the call.
    void Invoke(const std::string& name, float delay, std::function<void()> fn, float repeatRate = 0.0f);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

    // Notifications.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The empty defaults mark the component as not having the notification, so the frame loops drop
    // it from their lists after the first call (an override never reaches these bodies).
    virtual void FixedUpdate() { runsFixedUpdate_ = false; }
    virtual void Update() { runsUpdate_ = false; }
    virtual void LateUpdate() { runsLateUpdate_ = false; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) { hearsTriggerStay_ = false; }
    virtual void OnTriggerExit(Collider&) {}
    // Design-time validation: runs when an asset this component depends on is reloaded.
    virtual void OnValidate() {}

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool destroyed() const { return destroyRequested_; }

protected:
    // A component whose Update has nothing to do for a while can leave the update loop and come back
    // when it has work again (in its creation-order place, so the frame's order is unchanged). While
    // out, Update is not called; enabling and disabling keep the choice.
    void PauseUpdates();
    void ResumeUpdates();
    bool updatesPaused() const { return !runsUpdate_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Scene;

    void NotifyActivated();    // object became active in the hierarchy
    void NotifyDeactivated();  // object stopped being active in the hierarchy
    void CallOnEnable();
    void CallOnDisable();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable ran and OnDisable is owed
    bool destroyRequested_ = false;
    bool destroyNotified_ = false;  // OnDestroy ran
    bool runsFixedUpdate_ = true;   // false once the empty FixedUpdate above ran
    bool runsUpdate_ = true;
    bool runsLateUpdate_ = true;
    bool hearsTriggerStay_ = true;  // false once the empty OnTriggerStay above ran
    std::uint64_t loopOrder_ = 0;   // creation order in its engine (the frame loops' order)
    bool inLoops_ = false;          // a member of the frame loops (Engine::JoinLoops)
    mutable std::uint64_t castKnown_ = 0, castIs_ = 0;  // As<T>: asked / answered yes, by slot
};

}  // namespace engine
