#include "engine/physics/Collider.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// Atomic, so colliders constructed on different threads still draw distinct serials; counting
// starts at 1.
std::atomic<std::uint64_t> gNextSerial{1};

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

Collider::Collider(ColliderShape shape) : shape_(shape), serial_(gNextSerial.fetch_add(1)) {}

Collider::~Collider() {
    if (world_) world_->Unregister(*this);
}

// The nearest body wins, starting with the collider's own object. An inactive or disabled body is
// skipped and the search goes on to the parents.
Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = &transform(); t; t = t->parent()) {
        GameObject& go = t->gameObject();
        for (const auto& c : go.components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            if (rb && rb->isActiveAndEnabled()) return rb;
        }
    }
    return nullptr;
}

Bounds Collider::bounds() const {
    const ColliderWorldShape s = ComputeWorldShape();
    Bounds b;
    if (!s.valid()) {
        if (s.validPose) b.center = s.position;
        return b;
    }
    b.center = s.position;
    if (s.shape == ColliderShape::Sphere) {
        b.extents = glm::vec3(s.radius);
    } else {
        // Extents of a rotated box: |R| times the half extents.
        const glm::mat3 r = glm::mat3_cast(s.rotation);
        // glm matrices are column-major, so r[i][axis] is local axis i's share along that world
        // axis. Half extents (1, 2, 3) turned 90 degrees about z give (2, 1, 3).
        for (int axis = 0; axis < 3; ++axis)
            b.extents[axis] = std::abs(r[0][axis]) * s.halfExtents.x +
                              std::abs(r[1][axis]) * s.halfExtents.y + std::abs(r[2][axis]) * s.halfExtents.z;
    }
    return b;
}

namespace {
// One level of the walk: that level's translate · rotate · scale applied to the running point, its
// rotation to the running rotation, its scale to the running scale.
[[gnu::always_inline]] inline void WalkLevel(const Transform& t, glm::vec3& point, glm::quat& rotation,
                                             glm::vec3& scale) {
    point = t.localPosition() + t.localRotation() * (t.localScale() * point);
    rotation = t.localRotation() * rotation;
    scale *= t.localScale();
}
}  // namespace

void Collider::ComputePose(ColliderWorldShape& out, glm::vec3& absScale, ColliderPoseWalk* walk) const {
    // One walk up the hierarchy, applying each level's translate · rotate · scale to the centre: the same
    // affine map as Transform::localToWorldMatrix, without three matrix chains per collider per step.
    glm::vec3 point = center_;
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 scale(1.0f);
    const Transform* t = &transform();
    if (walk) {
        if (std::memcmp(&walk->center, &center_, sizeof(glm::vec3)) != 0) {
            walk->center = center_;
            walk->levels = 0;
        }
        // The lowest levels still as they were (no larger stamp up to them): their partial result stands.
        std::uint64_t stamp = 0;
        int k = 0;
        for (; t && k < walk->levels; t = t->parent(), ++k) {
            const std::uint64_t own = t->LocalStamp();
            stamp = own > stamp ? own : stamp;
            if (walk->level[k].stamp != stamp) break;
        }
        if (k > 0) {
            const ColliderPoseWalk::Level& below = walk->level[k - 1];
            point = below.point;
            rotation = below.rotation;
            scale = below.scale;
        }
        // From the first changed level on, walk and keep what each level gives.
        for (; t && k < ColliderPoseWalk::kLevels; t = t->parent(), ++k) {
            const std::uint64_t own = t->LocalStamp();
            stamp = own > stamp ? own : stamp;
            WalkLevel(*t, point, rotation, scale);
            ColliderPoseWalk::Level& kept = walk->level[k];
            kept.stamp = stamp;
            kept.point = point;
            kept.rotation = rotation;
            kept.scale = scale;
        }
        walk->levels = k;
    }
    for (; t; t = t->parent()) WalkLevel(*t, point, rotation, scale);
    out.shape = shape_;
    out.position = point;
    out.rotation = rotation;
    absScale = glm::abs(scale);
    out.validPose = Finite(out.position) && Finite(out.rotation) && Finite(absScale);
}

ColliderWorldShape Collider::ComputeWorldShape(ColliderPoseWalk& walk) const {
    ColliderWorldShape s;
    glm::vec3 scale;
    ComputePose(s, scale, &walk);
    ComputeVolume(s, scale);
    return s;
}

ColliderWorldShape BoxCollider::ComputeWorldShape() const {
    ColliderWorldShape s;
    glm::vec3 scale;
    ComputePose(s, scale);
    ComputeVolume(s, scale);
    return s;
}

void BoxCollider::ComputeVolume(ColliderWorldShape& s, const glm::vec3& scale) const {
    s.halfExtents = 0.5f * size_ * scale;
    s.validShape = Finite(size_) && Finite(s.halfExtents) &&
                   glm::all(glm::greaterThan(size_, glm::vec3(0.0f))) &&
                   glm::all(glm::greaterThan(s.halfExtents, glm::vec3(0.0f)));
}

ColliderWorldShape SphereCollider::ComputeWorldShape() const {
    ColliderWorldShape s;
    glm::vec3 scale;
    ComputePose(s, scale);
    ComputeVolume(s, scale);
    return s;
}

void SphereCollider::ComputeVolume(ColliderWorldShape& s, const glm::vec3& scale) const {
    s.radius = radius_ * std::max({scale.x, scale.y, scale.z});
    s.validShape = std::isfinite(radius_) && std::isfinite(s.radius) && radius_ > 0.0f && s.radius > 0.0f;
}

void Collider::FieldsChanged() {
    if (world_) world_->ColliderChanged(slot_);
}

void Collider::OnEnable() {
    gameObject().scene()->System<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this);
}

void Collider::OnDestroy() {
    if (world_) world_->Unregister(*this);
    // Runs even when the collider is not registered; FindSystem may return null, and then there is
    // no world to tell.
    if (PhysicsWorld* w = gameObject().scene()->FindSystem<PhysicsWorld>()) w->ColliderDestroyed(*this);
}

}  // namespace engine
