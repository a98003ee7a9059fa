#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(&engine), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
    for (SceneSystem* s : systemOrder_) s->SceneUnloading();
    DestroyAllObjects();
    systemOrder_.clear();
    systems_.clear();
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    Scene& home = parent ? *parent->gameObject().scene() : *this;
    auto owned = std::make_unique<GameObject>(home, std::move(name));
    GameObject& go = *owned;
    home.objects_.push_back(std::move(owned));
    if (parent) {
        go.transform_.parent_ = parent;
        parent->children_.push_back(&go.transform_);
    } else {
        home.roots_.push_back(&go.transform_);
    }
    return go;
}

GameObject* Scene::Find(std::string_view name, bool includeInactive) const {
    for (const auto& o : objects_)
        if (o->name == name && !o->destroyed() && (includeInactive || o->activeInHierarchy())) return o.get();
    return nullptr;
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->tag == tag && !o->destroyed() && o->activeInHierarchy()) return o.get();
    return nullptr;
}

void Scene::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (const auto& o : objects_)
        if (o->tag == tag && !o->destroyed() && o->activeInHierarchy()) out.push_back(o.get());
}

void Scene::EndBuild() {
    if (building_ == 0 || --building_ > 0) return;
    // Wake, in hierarchy order, every active object whose components have not been woken yet.
    for (std::size_t r = 0; r < roots_.size(); ++r) {
        GameObject& root = roots_[r]->gameObject();
        if (root.activeSelf() && !root.destroyed()) root.PropagateActivation();
    }
}

void Scene::RemoveRoot(GameObject& go) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &go.transform_), roots_.end());
}

void Scene::SetRootIndex(Transform& t, std::size_t index) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), &t), roots_.end());
    index = std::min(index, roots_.size());
    roots_.insert(roots_.begin() + static_cast<std::ptrdiff_t>(index), &t);
}

std::unique_ptr<GameObject> Scene::Release(GameObject& go) {
    for (auto it = objects_.begin(); it != objects_.end(); ++it) {
        if (it->get() == &go) {
            std::unique_ptr<GameObject> owned = std::move(*it);
            objects_.erase(it);
            return owned;
        }
    }
    return nullptr;
}

void Scene::Adopt(std::unique_ptr<GameObject> go) {
    if (go) objects_.push_back(std::move(go));
}

void Scene::FreeObject(GameObject& go) {
    // Children first, so every object is freed while its parent still exists.
    while (!go.transform_.children_.empty()) go.transform_.children_.back()->gameObject().scene()->FreeObject(
        go.transform_.children_.back()->gameObject());
    go.transform_.DetachFromParent();
    std::unique_ptr<GameObject> owned = Release(go);
    owned.reset();
}

void Scene::DestroyAllObjects() {
    // Notify everything first (while the whole tree still exists), then free.
    for (std::size_t r = 0; r < roots_.size(); ++r) {
        GameObject& root = roots_[r]->gameObject();
        if (root.activeInHierarchy()) root.PropagateDeactivation();
    }
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        for (auto& c : objects_[i]->components_) {
            c->destroyRequested_ = true;
            if (c->awoken() && !c->destroyNotified_) {
                c->destroyNotified_ = true;
                c->OnDestroy();
            }
        }
    }
    while (!roots_.empty()) FreeObject(roots_.back()->gameObject());
    objects_.clear();
}

}  // namespace engine
