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

class Transform final : public Object {
public:
    explicit Transform(GameObject& owner);

    GameObject& gameObject() const { return *gameObject_; }

    // Local pose, relative to the parent (or the world for a root).
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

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
    // The fields are plain, so the change is noticed at the look (a compare of the local pose with the
    // one seen last); `pass` (from NewChangePass) lets a parent shared by many children be compared
    // once per pass. Stamps come from one process-wide counter and only grow.
    std::uint64_t ChangeStamp(std::uint64_t pass) const {
        if (checkedPass_ == pass) return chainStamp_;
        if (!SameAsSeen()) NoteChange();
        const std::uint64_t up =
            !parent_ ? 0 : parent_->checkedPass_ == pass ? parent_->chainStamp_ : parent_->ChangeStamp(pass);
        chainStamp_ = ownStamp_ > up ? ownStamp_ : up;
        checkedPass_ = pass;
        return chainStamp_;
    }
    static std::uint64_t NewChangePass();
    // Change stamp of this transform's own local pose and parent alone (not the chain above): new
    // exactly when one of them changed since the last look. A transform already looked at in `pass`
    // answers without comparing again.
    std::uint64_t LocalStamp(std::uint64_t pass) const {
        if (checkedPass_ != pass && !SameAsSeen()) NoteChange();
        return ownStamp_;
    }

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
    void DetachFromParent();

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    // The local pose and parent as ChangeStamp last saw them, and what it answered in which pass.
    struct Seen {
        glm::vec3 position;
        glm::quat rotation;
        glm::vec3 scale;
        const Transform* parent;
    };
    // Compared as bytes, field by field straight from the fields (no copy, no call): a -0 written
    // over a 0 counts as a change (a needless re-sync at worst), and a NaN left as it was does not.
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
    bool SameAsSeen() const {
        static_assert(sizeof(glm::vec3) == 12 && sizeof(glm::quat) == 16, "plain float vectors");
        const char* rotation = reinterpret_cast<const char*>(&localRotation);
        const char* seenRotation = reinterpret_cast<const char*>(&seen_.rotation);
        return (Diff<8>(&localPosition, &seen_.position) | Diff<4>(&localPosition.z, &seen_.position.z) |
                Diff<8>(rotation, seenRotation) | Diff<8>(rotation + 8, seenRotation + 8) |
                Diff<8>(&localScale, &seen_.scale) | Diff<4>(&localScale.z, &seen_.scale.z) |
                Diff<sizeof(const Transform*)>(&parent_, &seen_.parent)) == 0;  // 4 bytes on the web
    }
    void NoteChange() const;  // takes the local pose and parent as seen, with a new stamp

    // Brings world_ up to date with the chain (each level compared with what it last saw) and returns
    // the chain's stamp. world_ is always the parent's world_ times this level's local matrix, the very
    // product a fresh computation would make.
    std::uint64_t RefreshWorld() const {
        if (!SameAsSeen()) NoteChange();
        const std::uint64_t up = parent_ ? parent_->RefreshWorld() : 0;
        const std::uint64_t chain = ownStamp_ > up ? ownStamp_ : up;
        if (worldStamp_ != chain) ComputeWorld(chain);
        return chain;
    }
    void ComputeWorld(std::uint64_t chain) const;

    mutable Seen seen_;
    mutable std::uint64_t ownStamp_;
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
