// Colliders: the box and sphere volumes the physics world tests for trigger contacts and queries.
// Shape and trigger flag can change at run time: their setters tell the world, which syncs the collider
// before the next fixed step.
#pragma once

#include <cstdint>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size on each axis, >= 0
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    bool Contains(const glm::vec3& p) const {
        return glm::all(glm::lessThanEqual(glm::abs(p - center), extents));
    }
};

enum class ColliderShape { Box, Sphere };

// A collider's volume in world space, derived from its fields and its object's transform.
struct ColliderWorldShape {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 position{0.0f};                    // world centre of the volume
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation of the object
    glm::vec3 halfExtents{0.0f};                 // box: half size times |lossy scale|
    float radius = 0.0f;                         // sphere: radius times the largest |lossy scale| axis
    bool validShape = false;                     // finite and > 0 in every dimension
    bool validPose = false;                      // finite position and rotation
    bool valid() const { return validShape && validPose; }
};

// What a walk up the hierarchy had computed after each of its first levels, for one collider: a later
// walk starts after the lowest levels whose local poses (and parents) are still as they were, since
// the walk's running point, rotation and scale after a level depend only on the levels below it. The
// same operations in the same order, so the result is bit for bit the full walk's. Owned by whoever
// computes the shape again and again (the physics world, one per registered collider).
struct ColliderPoseWalk {
    static constexpr int kLevels = 8;  // deeper levels are walked every time
    struct Level {
        std::uint64_t stamp = 0;  // largest Transform::LocalStamp of the levels up to this one
        glm::vec3 point{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    glm::vec3 center{0.0f};  // the collider centre the walk started from (compared bit for bit)
    int levels = 0;          // how many entries of `level` hold a walk's partial result
    Level level[kLevels];
    void Clear() { levels = 0; }
};

// Base of the two collider shapes. Registers with its scene's PhysicsWorld while enabled and active in
// the hierarchy; leaving (deactivation, disabling, destroy) ends its trigger contacts with an Exit.
class Collider : public Component {
public:
    ~Collider() override;

    // A trigger reports contacts (OnTriggerEnter/Stay/Exit) and never pushes rigid bodies; a solid
    // collider blocks rigid bodies and rays.
    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool value) {
        if (value != isTrigger_) {
            isTrigger_ = value;
            FieldsChanged();
        }
    }
    // Centre of the volume in the object's local space (scaled with the object).
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& value) {
        if (std::memcmp(&value, &center_, sizeof(glm::vec3)) != 0) {
            center_ = value;
            FieldsChanged();
        }
    }

    ColliderShape shape() const { return shape_; }
    // The enabled Rigidbody on this object or the nearest parent that has one, or null.
    Rigidbody* attachedRigidbody() const;
    // World axis-aligned bounds of the volume as the transform stands now (zero extents when degenerate).
    Bounds bounds() const;
    // The volume in world space as the transform stands now.
    virtual ColliderWorldShape ComputeWorldShape() const = 0;
    // The same, reusing what `walk` kept from earlier calls for this collider (and keeping this call's
    // partial results in it). Bit for bit ComputeWorldShape().
    ColliderWorldShape ComputeWorldShape(ColliderPoseWalk& walk) const;
    // True while registered with a physics world (enabled and active in the hierarchy).
    bool registered() const { return world_ != nullptr; }
    // Order of creation, process-wide; queries return colliders sorted by it.
    std::uint64_t serial() const { return serial_; }

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

protected:
    explicit Collider(ColliderShape shape);
    // Position and rotation of the object, scale magnitudes, and the world centre of the volume;
    // with a walk, starting from what it kept.
    void ComputePose(ColliderWorldShape& out, glm::vec3& absScale, ColliderPoseWalk* walk = nullptr) const;
    // The volume from a computed pose (the shape's own fields).
    virtual void ComputeVolume(ColliderWorldShape& s, const glm::vec3& absScale) const = 0;
    // A field the volume depends on changed: the world syncs this collider at its next step.
    void FieldsChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    ColliderShape shape_;
    std::uint64_t serial_;
    PhysicsWorld* world_ = nullptr;  // the world it is registered with; not owned
    int slot_ = -1;                  // its slot in that world
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}
    BoxCollider(const glm::vec3& centerValue, const glm::vec3& sizeValue) : Collider(ColliderShape::Box) {
        SetCenter(centerValue);
        size_ = sizeValue;
    }
    // Full edge lengths in the object's local space, each > 0 (a box with a zero or negative edge warns
    // and makes no contacts until fixed).
    const glm::vec3& size() const { return size_; }
    void SetSize(const glm::vec3& value) {
        if (std::memcmp(&value, &size_, sizeof(glm::vec3)) != 0) {
            size_ = value;
            FieldsChanged();
        }
    }
    ColliderWorldShape ComputeWorldShape() const override;

protected:
    void ComputeVolume(ColliderWorldShape& s, const glm::vec3& absScale) const override;

private:
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}
    SphereCollider(const glm::vec3& centerValue, float radiusValue) : Collider(ColliderShape::Sphere) {
        SetCenter(centerValue);
        radius_ = radiusValue;
    }
    // Local radius, > 0, scaled by the largest axis of the object's scale.
    float radius() const { return radius_; }
    void SetRadius(float value) {
        if (std::memcmp(&value, &radius_, sizeof(float)) != 0) {
            radius_ = value;
            FieldsChanged();
        }
    }
    ColliderWorldShape ComputeWorldShape() const override;

protected:
    void ComputeVolume(ColliderWorldShape& s, const glm::vec3& absScale) const override;

private:
    float radius_ = 0.5f;
};

}  // namespace engine
