#include "engine/core/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string objectName)
    : name(std::move(objectName)), scene_(&scene), transform_(*this) {}

GameObject::~GameObject() {
    // Components go first (they may look at the transform in their destructors).
    for (auto& c : components_) scene_->engine().UnregisterComponent(*c);
    components_.clear();
}

Engine& GameObject::engine() const { return scene_->engine(); }

void GameObject::SetLayer(int layer) {
    const int clamped = std::clamp(layer, 0, 31);
    if (clamped != layer_) ++layerChanges_;
    layer_ = clamped;
}

bool GameObject::ComputeActiveInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::RefreshActiveInHierarchy() {
    ++structureChanges_;  // a flag or a parent was set (SetActive, SetParent, creation under a parent)
    const Transform* parent = transform_.parent();
    const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    // Below an unchanged flag every descendant's flag is unchanged too.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    for (Transform* child : transform_.children_) child->gameObject().RefreshActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    HierarchyActivityChanged(was);
}

void GameObject::HierarchyActivityChanged(bool wasActive) {
    assert(activeInHierarchy_ == ComputeActiveInHierarchy());
    const bool now = activeInHierarchy();
    if (now == wasActive || held_) return;
    if (now)
        PropagateActivation();
    else
        PropagateDeactivation();
}

void GameObject::PropagateActivation() {
    // Index loops: notifications may add components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (!activeInHierarchy()) return;
        components_[i]->NotifyActivated();
    }
    for (std::size_t i = 0; i < transform_.children_.size(); ++i) {
        if (!activeInHierarchy()) return;
        GameObject& child = transform_.children_[i]->gameObject();
        if (child.activeSelf_ && !child.held_) child.PropagateActivation();
    }
}

void GameObject::PropagateDeactivation() {
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->NotifyDeactivated();
    // Every child, not only those still switched on: an OnDisable above may have switched a child off
    // while this subtree was already going inactive, and that child's components are still owed their
    // OnDisable. Components that were never enabled have nothing owed and are left as they are.
    for (std::size_t i = 0; i < transform_.children_.size(); ++i) transform_.children_[i]->gameObject().PropagateDeactivation();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    ++structureChanges_;
    scene_->engine().RegisterComponent(c);
    if (held_) return;
    if (scene_->building()) {
        // An existing object given a component by a builder wakes with the build.
        scene_->Hold(*this);
        return;
    }
    if (activeInHierarchy()) c.NotifyActivated();
}

void GameObject::MoveToScene(Scene& target) {
    if (&target == scene_) return;
    ++sceneMoves_;
    Scene& from = *scene_;
    target.Adopt(from.Release(*this));
    scene_ = &target;
    for (Transform* child : transform_.children_) child->gameObject().MoveToScene(target);
}

}  // namespace engine
