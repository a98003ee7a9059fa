#include "engine/core/Scene.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Engine.h"

namespace engine {

std::size_t detail::NextSceneSystemSlot() {
    static std::atomic<std::size_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed);
}

Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : engine_(&engine), buildIndex_(buildIndex), name_(std::move(name)) {}

Scene::~Scene() {
    Unload();
    systemOrder_.clear();
    bySlot_.clear();
    systems_.clear();
}

void Scene::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    loaded_ = false;
    for (std::size_t i = 0; i < systemOrder_.size(); ++i) systemOrder_[i]->SceneUnloading();
    DestroyAllObjects();
}

void Scene::Hold(GameObject& go) {
    if (go.held_) return;
    go.held_ = true;
    held_.push_back(go.id());
}

GameObject& Scene::CreateGameObject(std::string name, Transform* parent) {
    Scene& home = parent ? *parent->gameObject().scene() : *this;
    auto owned = std::make_unique<GameObject>(home, std::move(name));
    GameObject& go = *owned;
    home.objects_.push_back(std::move(owned));
    if (building())
        Hold(go);
    else if (home.building())
        home.Hold(go);
    if (parent) {
        go.transform_.parent_ = parent;
        parent->children_.push_back(&go.transform_);
        go.RefreshActiveInHierarchy();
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

namespace {
// The flags first (most objects of a level are inactive parts), then the length and the first letter
// inline, and only then the library compare.
bool LiveWithTag(const GameObject& o, std::string_view tag) {
    if (!o.activeInHierarchy() || o.destroyed()) return false;
    const std::string& own = o.tag;
    return own.size() == tag.size() && (tag.empty() || (own[0] == tag[0] && std::string_view(own) == tag));
}
}  // namespace

GameObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (LiveWithTag(*o, tag)) return o.get();
    return nullptr;
}

void Scene::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (const auto& o : objects_)
        if (LiveWithTag(*o, tag)) out.push_back(o.get());
}

void Scene::EndBuild() {
    if (building_ == 0 || --building_ > 0) return;
    // Notifications may start another build (Instantiate in Awake): work on our own list.
    std::vector<ObjectId> held;
    held.swap(held_);
    // Only the topmost held objects propagate, so parents wake before their children even when
    // the builder made the children first. A held object may have moved to another scene meanwhile.
    std::vector<ObjectId> tops;
    tops.reserve(held.size());
    for (ObjectId id : held) {
        auto* go = static_cast<GameObject*>(Object::Find(id));
        if (!go) continue;
        bool top = true;
        for (Transform* p = go->transform().parent(); p && top; p = p->parent()) top = !p->gameObject().held_;
        if (top) tops.push_back(id);
    }
    for (ObjectId id : held)
        if (auto* go = static_cast<GameObject*>(Object::Find(id))) go->held_ = false;
    for (ObjectId id : tops) {
        auto* go = static_cast<GameObject*>(Object::Find(id));
        if (!go || go->destroyed()) continue;
        // Moved into a scene that is still building: it wakes with that build.
        if (go->scene()->building()) {
            go->scene()->Hold(*go);
            continue;
        }
        if (go->activeInHierarchy())
            go->PropagateActivation();
        else
            go->PropagateDeactivation();  // a running object a builder hid: OnDisable is owed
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
    // From the back: the newest objects (and, on unload, the last roots) are freed most often.
    for (std::size_t i = objects_.size(); i-- > 0;) {
        if (objects_[i].get() == &go) {
            std::unique_ptr<GameObject> owned = std::move(objects_[i]);
            objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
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
    // Index loops: OnDestroy may add components or objects, which are freed with the rest.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject& go = *objects_[i];
        go.destroyRequested_ = true;
        for (std::size_t k = 0; k < go.components_.size(); ++k) {
            Component& c = *go.components_[k];
            c.destroyRequested_ = true;
            if (c.awoken() && !c.destroyNotified_) {
                c.destroyNotified_ = true;
                c.OnDestroy();
            }
        }
    }
    while (!roots_.empty()) FreeObject(roots_.back()->gameObject());
    objects_.clear();
}

}  // namespace engine
