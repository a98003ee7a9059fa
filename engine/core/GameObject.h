// GameObject: a named scene object with a tag, a layer, an active flag, a Transform and components.
// Owned by its Scene; create with Scene::CreateGameObject, remove with Destroy (end of frame).
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;
class Engine;

class GameObject final : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    // Physics and query layer, 0..31 (values outside are clamped by SetLayer).
    int layer() const { return layer_; }
    void SetLayer(int layer);
    // Process-wide count of layer changes (only grows): who keeps something per layer knows when to
    // look again.
    static std::uint64_t layerChanges() { return layerChanges_; }
    // Process-wide count of changes to the hierarchy's shape (only grows): activation, a component
    // added, enabled, disabled or marked destroyed, a parent or a sibling index set. With
    // Object::destructions it tells whoever keeps a walk of the hierarchy (the UI's layout) when
    // the shape may differ from the one it walked.
    static std::uint64_t structureChanges() { return structureChanges_; }
    static void NoteStructureChange() { ++structureChanges_; }
    // Process-wide count of objects moved to another scene (only grows).
    static std::uint64_t sceneMoves() { return sceneMoves_; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    Engine& engine() const;

    bool activeSelf() const { return activeSelf_; }
    // Kept up to date by SetActive, SetParent and creation (the frame loops ask it for every
    // component, so it must not walk to the root).
    bool activeInHierarchy() const {
        assert(activeInHierarchy_ == ComputeActiveInHierarchy());
        return activeInHierarchy_;
    }
    // Activation runs Awake/OnEnable below this object; deactivation OnDisable and stops sequences.
    void SetActive(bool active);
    bool destroyed() const { return destroyRequested_; }

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = c->template As<T>(); t && !c->destroyed()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = c->template As<T>(); t && !c->destroyed()) out.push_back(t);
    }
    // Depth first in hierarchy order, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.children())
            if (T* t = c->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy()) return;
        GetComponents(out);
        for (Transform* c : transform_.children())
            c->gameObject().GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (T* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend class SceneManager;

    void Attach(std::unique_ptr<Component> component);
    void MoveToScene(Scene& target);
    // Called after the object's parent or own flag changed; wasActive is the state before.
    void HierarchyActivityChanged(bool wasActive);
    void PropagateActivation();
    void PropagateDeactivation();
    // Recomputes activeInHierarchy_ from the own flag and the parent's, and below where it changed.
    void RefreshActiveInHierarchy();
    // The walk to the root that the cached flag stands for (debug checks).
    bool ComputeActiveInHierarchy() const;

    Scene* scene_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    int layer_ = 0;
    static inline std::uint64_t layerChanges_ = 0;
    static inline std::uint64_t structureChanges_ = 0;
    static inline std::uint64_t sceneMoves_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // activeSelf_ of this object and of every ancestor
    bool destroyRequested_ = false;
    // Made (or given components) while a scene was building: notifications wait for Scene::EndBuild.
    bool held_ = false;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

}  // namespace engine
