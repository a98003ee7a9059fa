// Transform: local pose (position, rotation, scale) relative to a parent, ordered children, and the
// world pose derived from them. World axes: x right, y up, z forward; rotations are glm quaternions
// (a positive turn about +y turns forward toward +x).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
struct ColliderSlot;

// Channels of Transform::Watch, one bit each.
enum class TransformWatch : std::uint8_t { Physics = 1, Ui = 2 };

class Transform final : public Object {
public:
    explicit Transform(GameObject& owner);

    GameObject& gameObject() const { return *gameObject_; }

    ~Transform() override;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // Local pose, relative to the parent (or the world for a root). A setter given the bits already
    // stored does nothing (so a -0 written over a 0 is a change, and a NaN written over the same NaN
    // is not); any other value is stored and takes a new change stamp.
    const glm::vec3& localPosition() const { return localPosition_; }
    const glm::quat& localRotation() const { return localRotation_; }
    const glm::vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const glm::vec3& value) {
        if (Differs(value, localPosition_)) {
            localPosition_ = value;
            NoteChange();
        }
    }
    void SetLocalRotation(const glm::quat& value) {
        if (Differs(value, localRotation_)) {
            localRotation_ = value;
            NoteChange();
        }
    }
    void SetLocalScale(const glm::vec3& value) {
        if (Differs(value, localScale_)) {
            localScale_ = value;
            NoteChange();
        }
    }
    // Both at once: one stamp when either changed.
    void SetLocalPositionAndRotation(const glm::vec3& position, const glm::quat& rotation) {
        if (Differs(position, localPosition_) || Differs(rotation, localRotation_)) {
            localPosition_ = position;
            localRotation_ = rotation;
            NoteChange();
        }
    }

    // Watch channels: a system that keeps results derived from transforms flags the ones it depends
    // on, and learns from one process-wide counter per channel whether any of them changed since it
    // last looked. An effective change of a watched transform (a pose setter with new bits, SetParent,
    // a SetSiblingIndex that moves it, its destruction) adds one to the counter of each of its
    // channels. Watch is cheap and idempotent and lasts for the transform's life; an unwatched
    // transform pays one flag test per change.
    void Watch(TransformWatch channel) { watch_ |= static_cast<std::uint8_t>(channel); }
    bool watched(TransformWatch channel) const { return (watch_ & static_cast<std::uint8_t>(channel)) != 0; }
    // Only grows.
    static std::uint64_t WatchedChanges(TransformWatch channel);

    // For the physics world: the transforms watched on the Physics channel whose local pose or parent
    // changed since the last ClearPhysicsChanges, each once, in the order of their first change; an
    // entry is null where its transform was destroyed since.
    static const std::vector<Transform*>& physicsChanges() { return physicsChanges_; }
    static void ClearPhysicsChanges();
    bool physicsListed() const { return physicsListed_ != kNotListed; }
    // The first of the collider slots on this transform (a list the physics world keeps through its
    // slots); null when none.
    ColliderSlot* physicsSlots() const { return physicsSlots_; }
    void SetPhysicsSlots(ColliderSlot* first) const { physicsSlots_ = first; }

    // World pose. Setters keep the parent and change the local pose.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 lossyScale() const;
    // Euler angles in degrees, applied z, then x, then y (yaw last).
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    static glm::quat Euler(const glm::vec3& degrees);
    static glm::vec3 ToEuler(const glm::quat& q);

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

    // Kept from the last call while nothing on the chain changed (checked by the change stamps at each
    // call): the same floats as computing them anew.
    glm::mat4 localToWorldMatrix() const {
        RefreshWorld();
        return world_;
    }
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const { return rotation() * local; }
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const {
        return glm::inverse(rotation()) * world;
    }

    void Translate(const glm::vec3& worldOffset) { SetPosition(position() + worldOffset); }
    // Turns so that forward points at the target, keeping the world up as close as possible.
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});

    // Change stamp of the world pose: a number that is the same as at an earlier look exactly when
    // neither this transform's local pose nor its parent, nor any of that on the way up, changed since.
    // `pass` (from NewChangePass) lets a parent shared by many children be walked once per pass: within
    // a pass the first answer is kept. Stamps come from one process-wide counter and only grow.
    std::uint64_t ChangeStamp(std::uint64_t pass) const {
        if (checkedPass_ == pass) return chainStamp_;
        const std::uint64_t up =
            !parent_ ? 0 : parent_->checkedPass_ == pass ? parent_->chainStamp_ : parent_->ChangeStamp(pass);
        chainStamp_ = ownStamp_ > up ? ownStamp_ : up;
        checkedPass_ = pass;
        return chainStamp_;
    }
    static std::uint64_t NewChangePass();
    // Change stamp of this transform's own local pose and parent alone (not the chain above): new
    // exactly when one of them changed since the last look.
    std::uint64_t LocalStamp() const { return ownStamp_; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // worldPositionStays: keep the world pose (the local pose is recomputed) or keep the local pose.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    std::size_t childCount() const { return children_.size(); }
    Transform* GetChild(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    const std::vector<Transform*>& children() const { return children_; }
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);
    Transform& root();
    bool IsChildOf(const Transform& other) const;
    // First direct or indirect child with that name, depth first; null if none.
    Transform* Find(const std::string& name) const;

private:
    friend class GameObject;
    friend class Scene;
    friend class Engine;
    // Leaves the parent's children (or the scene's roots). Takes no stamp: SetParent takes one for the
    // whole move, and the scene frees what it detaches.
    void DetachFromParent();
    // The local pose that puts this transform at a world pose under its current parent.
    glm::vec3 LocalPositionFor(const glm::vec3& world) const;
    glm::quat LocalRotationFor(const glm::quat& world) const;

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};

    // Whether two values differ in any bit, compared as bytes straight from the fields.
    template <std::size_t N>
    static std::uint64_t Diff(const void* a, const void* b) {
        static_assert(N == 4 || N == 8);
        if constexpr (N == 8) {
            std::uint64_t x, y;
            std::memcpy(&x, a, 8);
            std::memcpy(&y, b, 8);
            return x ^ y;
        } else {
            std::uint32_t x, y;
            std::memcpy(&x, a, 4);
            std::memcpy(&y, b, 4);
            return x ^ y;
        }
    }
    static bool Differs(const glm::vec3& a, const glm::vec3& b) {
        static_assert(sizeof(glm::vec3) == 12, "plain float vectors");
        return (Diff<8>(&a, &b) | Diff<4>(&a.z, &b.z)) != 0;
    }
    static bool Differs(const glm::quat& a, const glm::quat& b) {
        static_assert(sizeof(glm::quat) == 16, "plain float quaternions");
        const char* x = reinterpret_cast<const char*>(&a);
        const char* y = reinterpret_cast<const char*>(&b);
        return (Diff<8>(x, y) | Diff<8>(x + 8, y + 8)) != 0;
    }
    // An effective change of the local pose or the parent: a new stamp, counted on the watching channels.
    void NoteChange() {
        ownStamp_ = NextStamp();
        if (watch_) WatchedChange();
    }
    static std::uint64_t NextStamp();
    static void CountWatched(std::uint8_t channels);
    void WatchedChange();  // counts on the channels, and lists the transform for the physics world

    // Brings world_ up to date with the chain (each level's stamp against the one it was computed at) and
    // returns the chain's stamp. world_ is always the parent's world_ times this level's local matrix, the
    // very product a fresh computation would make.
    std::uint64_t RefreshWorld() const {
        const std::uint64_t up = parent_ ? parent_->RefreshWorld() : 0;
        const std::uint64_t chain = ownStamp_ > up ? ownStamp_ : up;
        if (worldStamp_ != chain) ComputeWorld(chain);
        return chain;
    }
    void ComputeWorld(std::uint64_t chain) const;

    std::uint64_t ownStamp_;
    std::uint8_t watch_ = 0;  // TransformWatch bits
    static constexpr std::uint32_t kNotListed = ~std::uint32_t(0);
    std::uint32_t physicsListed_ = kNotListed;  // index in physicsChanges_
    mutable ColliderSlot* physicsSlots_ = nullptr;
    static std::vector<Transform*> physicsChanges_;
    mutable std::uint64_t chainStamp_ = 0;
    mutable std::uint64_t checkedPass_ = 0;
    // localToWorldMatrix as of the chain stamp worldStamp_ (0: never computed), and its inverse as of
    // inverseStamp_.
    mutable std::uint64_t worldStamp_ = 0;
    mutable std::uint64_t inverseStamp_ = 0;
    mutable glm::mat4 world_{1.0f};
    mutable glm::mat4 inverse_{1.0f};
};

}  // namespace engine
