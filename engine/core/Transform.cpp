#include "engine/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Process-wide, so a stamp never repeats even when a scene is built on one thread and run on another.
// Taken only when a change is seen (and once per sweep for the pass).
std::atomic<std::uint64_t> gStamp{0};
std::atomic<std::uint64_t> gPass{0};
// Effective changes of watched transforms, by channel bit (Physics, Ui).
std::atomic<std::uint64_t> gWatched[2] = {0, 0};
}  // namespace

Transform::Transform(GameObject& owner) : gameObject_(&owner), ownStamp_(NextStamp()) {}

// Room for every moving transform of a level from the start: steady play does not allocate.
std::vector<Transform*> Transform::physicsChanges_ = [] {
    std::vector<Transform*> list;
    list.reserve(1024);
    return list;
}();

Transform::~Transform() {
    if (watch_) CountWatched(watch_);
    if (physicsListed_ != kNotListed) physicsChanges_[physicsListed_] = nullptr;
}

void Transform::WatchedChange() {
    CountWatched(watch_);
    if ((watch_ & static_cast<std::uint8_t>(TransformWatch::Physics)) && physicsListed_ == kNotListed) {
        physicsListed_ = static_cast<std::uint32_t>(physicsChanges_.size());
        physicsChanges_.push_back(this);
    }
}

void Transform::ClearPhysicsChanges() {
    for (Transform* t : physicsChanges_)
        if (t) t->physicsListed_ = kNotListed;
    physicsChanges_.clear();
}

std::uint64_t Transform::NextStamp() {
    return gStamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t Transform::NewChangePass() { return gPass.fetch_add(1, std::memory_order_relaxed) + 1; }

void Transform::CountWatched(std::uint8_t channels) {
    if (channels & static_cast<std::uint8_t>(TransformWatch::Physics))
        gWatched[0].fetch_add(1, std::memory_order_relaxed);
    if (channels & static_cast<std::uint8_t>(TransformWatch::Ui))
        gWatched[1].fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t Transform::WatchedChanges(TransformWatch channel) {
    return gWatched[channel == TransformWatch::Physics ? 0 : 1].load(std::memory_order_relaxed);
}

void Transform::ComputeWorld(std::uint64_t chain) const {
    // The parent's world_ is up to date: RefreshWorld refreshed it first.
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                            glm::scale(glm::mat4(1.0f), localScale_);
    world_ = parent_ ? parent_->world_ * local : local;
    worldStamp_ = chain;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    const std::uint64_t chain = RefreshWorld();
    if (inverseStamp_ != chain) {
        inverse_ = glm::inverse(world_);
        inverseStamp_ = chain;
    }
    return inverse_;
}

glm::vec3 Transform::position() const {
    if (!parent_) return localPosition_;
    parent_->RefreshWorld();
    return glm::vec3(parent_->world_ * glm::vec4(localPosition_, 1.0f));
}

glm::vec3 Transform::LocalPositionFor(const glm::vec3& world) const {
    return parent_ ? glm::vec3(parent_->worldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
}

void Transform::SetPosition(const glm::vec3& world) {
    SetLocalPosition(LocalPositionFor(world));
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

glm::quat Transform::LocalRotationFor(const glm::quat& world) const {
    return parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : glm::normalize(world);
}

void Transform::SetRotation(const glm::quat& world) {
    SetLocalRotation(LocalRotationFor(world));
}

glm::vec3 Transform::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

glm::quat Transform::Euler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

glm::vec3 Transform::ToEuler(const glm::quat& qIn) {
    // Inverse of Euler(): R = Ry * Rx * Rz. Angles returned in 0..360.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // m[col][row]
    float sx = -m[2][1];
    // Rounding can push the value just past 1, where asin would return NaN.
    sx = std::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // With the pitch near 90 degrees up or down, y and z turn about the same axis and only
        // their combination is known. It all goes to y: Euler(90, 30, 10) comes back as about (90,
        // 20, 0).
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    glm::vec3 deg = glm::degrees(glm::vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (deg[i] < 0.0f) deg[i] += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360, which belongs at 0.
        if (deg[i] >= 360.0f) deg[i] -= 360.0f;
    }
    return deg;
}

glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Euler(degrees)); }
glm::vec3 Transform::localEulerAngles() const {
    return ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    SetLocalRotation(Euler(degrees));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // Looking along the up vector (or given none) leaves the roll open: take another axis that is
    // not parallel to the view, so the basis never degenerates into NaN.
    if (glm::dot(up, up) < 1e-12f || std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f)
        up = std::abs(dir.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // Basis with z = forward, y = up, x = right (x = up × z keeps a positive turn about y to the right).
    glm::vec3 right = glm::normalize(glm::cross(up, dir));
    // Needs no normalizing, since dir and right are perpendicular unit vectors.
    glm::vec3 realUp = glm::cross(dir, right);
    glm::mat3 basis(right, realUp, dir);
    SetRotation(glm::quat_cast(basis));
}

void Transform::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        // std::remove keeps the order of the remaining siblings.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
        gameObject_->RefreshActiveInHierarchy();
    } else if (Scene* scene = gameObject_->scene()) {
        scene->RemoveRoot(*gameObject_);
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // no cycles
    const bool wasActive = gameObject_->activeInHierarchy();
    const glm::vec3 wp = position();
    const glm::quat wr = rotation();
    const glm::vec3 ws = lossyScale();
    DetachFromParent();
    if (newParent) {
        if (newParent->gameObject().scene() != gameObject_->scene())
            gameObject_->MoveToScene(*newParent->gameObject().scene());
        parent_ = newParent;
        newParent->children_.push_back(this);
        gameObject_->RefreshActiveInHierarchy();
    } else if (Scene* scene = gameObject_->scene()) {
        scene->AddRoot(*gameObject_);
    }
    if (worldPositionStays) {
        localPosition_ = LocalPositionFor(wp);
        localRotation_ = LocalRotationFor(wr);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        localScale_ = glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                ps.z != 0 ? ws.z / ps.z : ws.z);
    }
    NoteChange();  // one change: the parent, and the local pose with it
    gameObject_->HierarchyActivityChanged(wasActive);
}

std::size_t Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : gameObject_->scene()->roots();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == this) return i;
    return 0;
}

void Transform::SetSiblingIndex(std::size_t index) {
    const std::size_t before = watch_ ? GetSiblingIndex() : 0;
    if (!parent_) {
        gameObject_->scene()->SetRootIndex(*this, index);
    } else {
        auto& list = parent_->children_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        index = std::min(index, list.size());
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), this);
    }
    GameObject::NoteStructureChange();
    // The order of siblings is no part of the pose (no new stamp), but watchers may draw in that order.
    if (watch_ && GetSiblingIndex() != before) CountWatched(watch_);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::IsChildOf(const Transform& other) const {
    // The walk starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

Transform* Transform::Find(const std::string& name) const {
    for (Transform* c : children_) {
        // Each child's whole subtree is searched before its next sibling, so a deep match under
        // the first child wins over a direct second child.
        if (c->gameObject().name == name) return c;
        if (Transform* deeper = c->Find(name)) return deeper;
    }
    return nullptr;
}

}  // namespace engine
