// Component: behaviour attached to a GameObject. Override only the notifications you need.
//
// Lifecycle (tested in tests/engine/core):
//  - Awake once, when the object is first active in the hierarchy (also when the component is disabled).
//  - OnEnable after Awake and on every re-activation or re-enable; OnDisable on the way back.
//  - Start once, before the component's first FixedUpdate or Update, only while enabled.
//  - Deactivating the object stops the component's sequences and invokes and calls OnDisable.
//  - Destroy takes effect at the end of the frame: OnDisable (if enabled), then OnDestroy (if awoken).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine {

class GameObject;
class Transform;
class Engine;
class Collider;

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

    template <class T>
    T* GetComponent() const;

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
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    // Design-time validation: runs when an asset this component depends on is reloaded.
    virtual void OnValidate() {}

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool destroyed() const { return destroyRequested_; }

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
};

}  // namespace engine
