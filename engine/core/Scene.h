// Scene: the set of root objects loaded from one build index (or the persistent scene of objects kept
// across loads). Owns its objects and per-scene systems such as the physics world.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine {

class Engine;

namespace detail {
// Numbers the scene system types (0, 1, 2 ... in order of first use).
std::size_t NextSceneSystemSlot();
template <class T>
std::size_t SceneSystemSlot() {
    static const std::size_t slot = NextSceneSystemSlot();
    return slot;
}
}  // namespace detail

// A per-scene service (physics world, navigation mesh). Created on first use through Scene::System<T>().
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // After every FixedUpdate of a fixed step (physics step and trigger delivery).
    virtual void FixedStep(float /*dt*/) {}
    // Once per frame after LateUpdate (before the camera rig and rendering).
    virtual void LateFrame() {}
    // The scene is about to be destroyed; objects still exist.
    virtual void SceneUnloading() {}
};

class Scene {
public:
    Scene(Engine& engine, int buildIndex, std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Engine& engine() const { return *engine_; }
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }

    // A new active root object (or a child of `parent`, which may live in another scene).
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr);
    const std::vector<Transform*>& roots() const { return roots_; }
    std::size_t objectCount() const { return objects_.size(); }

    // First object with that name, active ones only unless includeInactive.
    GameObject* Find(std::string_view name, bool includeInactive = false) const;
    GameObject* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Transform* r : roots_)
            if (T* t = r->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (Transform* r : roots_) r->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }

    // Looked up through a number per system type (components ask for their scene's physics world
    // every frame; a type-keyed map hashes the type's name on every ask).
    template <class T>
    T& System() {
        const std::size_t slot = detail::SceneSystemSlot<T>();
        if (slot < bySlot_.size() && bySlot_[slot]) return static_cast<T&>(*bySlot_[slot]);
        auto it = systems_.find(typeid(T));
        if (it == systems_.end()) {
            auto sys = std::make_unique<T>(*this);
            T& ref = *sys;
            systemOrder_.push_back(sys.get());
            systems_.emplace(typeid(T), std::move(sys));
            RememberSystem(slot, &ref);
            return ref;
        }
        RememberSystem(slot, it->second.get());
        return static_cast<T&>(*it->second);
    }
    template <class T>
    T* FindSystem() const {
        const std::size_t slot = detail::SceneSystemSlot<T>();
        if (slot < bySlot_.size() && bySlot_[slot]) return static_cast<T*>(bySlot_[slot]);
        auto it = systems_.find(typeid(T));
        return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    const std::vector<SceneSystem*>& systems() const { return systemOrder_; }

    // While building, new objects and components get no notifications; EndBuild then wakes the
    // objects made during the build (wherever they live by then) in hierarchy order, so Awake sees
    // the values set by the builder. Objects that were already running are not held back.
    void BeginBuild() { ++building_; }
    void EndBuild();
    bool building() const { return building_ > 0; }

private:
    friend class GameObject;
    friend class Transform;
    friend class Engine;
    friend class SceneManager;

    void AddRoot(GameObject& go) { roots_.push_back(&go.transform()); }
    void RemoveRoot(GameObject& go);
    void SetRootIndex(Transform& t, std::size_t index);
    std::unique_ptr<GameObject> Release(GameObject& go);
    void Adopt(std::unique_ptr<GameObject> go);
    void DestroyAllObjects();
    void FreeObject(GameObject& go);
    // Notifications of `go` wait for the end of this scene's build.
    void Hold(GameObject& go);
    // Scene teardown while the engine still stands: SceneUnloading, then OnDisable/OnDestroy and free.
    void Unload();

    Engine* engine_;
    int buildIndex_;
    std::string name_;
    bool loaded_ = true;
    bool unloaded_ = false;
    int building_ = 0;
    std::vector<ObjectId> held_;  // objects made during the current build, in creation order
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Transform*> roots_;
    void RememberSystem(std::size_t slot, SceneSystem* system) {
        if (slot >= bySlot_.size()) bySlot_.resize(slot + 1, nullptr);
        bySlot_[slot] = system;
    }

    std::unordered_map<std::type_index, std::unique_ptr<SceneSystem>> systems_;
    std::vector<SceneSystem*> systemOrder_;
    std::vector<SceneSystem*> bySlot_;  // by detail::SceneSystemSlot; null where not made yet
};

}  // namespace engine
