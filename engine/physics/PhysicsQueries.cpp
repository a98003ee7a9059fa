// Scene queries: sphere overlaps (Bullet's broadphase gives candidates, exact box and sphere geometry
// decides) and ray casts (Bullet's ray test, filtered by layer and trigger flag).
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

// One NaN or infinite component is enough to fail.
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Squared distance from a world point to the volume (0 inside).
float DistanceSquared(const ColliderWorldShape& s, const glm::vec3& p) {
    // The distance runs to the surface and is clamped at 0 inside. A point 5 from the centre of a
    // sphere of radius 2 gives 3, so 9 is returned.
    if (s.shape == ColliderShape::Sphere) {
        const float d = std::max(0.0f, glm::length(p - s.position) - s.radius);
        return d * d;
    }
    // The point is turned into the box's own frame, where the faces line up with the axes, and an
    // axis counts only by how far it passes its half extent. With half extents (1, 1, 1) and local
    // point (3, 0.5, 2), outside is (2, 0, 1) and the result is 5.
    const glm::vec3 local = glm::inverse(s.rotation) * (p - s.position);
    const glm::vec3 outside = glm::max(glm::abs(local) - s.halfExtents, glm::vec3(0.0f));
    return glm::dot(outside, outside);
}

// A point exactly on the surface counts as inside.
bool Inside(const ColliderWorldShape& s, const glm::vec3& p) {
    return DistanceSquared(s, p) <= 0.0f;
}

// Collects slot indices rather than colliders. Rigid bodies are skipped, because a collider that
// belongs to a body also has its own object in the broadphase and would otherwise be found through
// both.
struct CandidateCollector final : btBroadphaseAabbCallback {
    explicit CandidateCollector(std::vector<int>& out) : out_(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o && o->getUserIndex2() == kKindCollider) out_.push_back(o->getUserIndex());
        return true;
    }
    std::vector<int>& out_;
};

struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(const PhysicsWorld::Impl& impl, LayerMask mask, bool hitTriggers, const glm::vec3& origin)
        : impl_(impl), mask_(mask), hitTriggers_(hitTriggers), origin_(origin) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!o || o->getUserIndex2() != kKindCollider) return false;
        const ColliderSlot& s = *impl_.colliders[o->getUserIndex()];
        if (!s.collider || !s.inWorld) return false;
        if (!(LayerBit(s.go->layer()) & mask_)) return false;
        return hitTriggers_ || !s.collider->isTrigger();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const ColliderSlot& s = *impl_.colliders[r.m_collisionObject->getUserIndex()];
        // Like the usual engines: a ray that starts inside a collider does not hit it.
        if (Inside(s.applied, origin_)) return m_closestHitFraction;
        // Returning the unchanged fraction leaves the ray at its present length, so colliders
        // farther along can still be hit.
        if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        // Depending on the shape test, the normal arrives in world space or in the object's space.
        // The second kind is rotated here so that normal_ is in world space either way.
        normal_ = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }

    const PhysicsWorld::Impl& impl_;
    LayerMask mask_;
    bool hitTriggers_;
    glm::vec3 origin_;
    btVector3 normal_{0, 0, 0};
};

}  // namespace

std::size_t PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                        std::vector<Collider*>& results, LayerMask layerMask,
                                        QueryTriggers triggers) {
    results.clear();
    if (!Finite(center) || !std::isfinite(radius) || radius < 0.0f) {
        Log::Warning("PhysicsWorld: OverlapSphere with centre (" + std::to_string(center.x) + ", " +
                     std::to_string(center.y) + ", " + std::to_string(center.z) + ") and radius " +
                     std::to_string(radius) + ": needs a finite centre and a radius >= 0; nothing found");
        return 0;
    }
    Impl& m = *impl_;
    if (!(m.LayersPresent() & layerMask)) return 0;
    const bool hitTriggers =
        triggers == QueryTriggers::UseGlobal ? queriesHitTriggers : triggers == QueryTriggers::Collide;
    m.candidates.clear();
    CandidateCollector collector(m.candidates);
    const glm::vec3 r(radius);
    m.broadphase.aabbTest(ToBt(center - r), ToBt(center + r), collector);
    const float r2 = radius * radius;
    for (int index : m.candidates) {
        const ColliderSlot& s = *m.colliders[index];
        if (!s.collider || !s.inWorld || !s.applied.valid()) continue;
        if (!(LayerBit(s.go->layer()) & layerMask)) continue;
        if (!hitTriggers && s.collider->isTrigger()) continue;
        // Exact test: Bullet's candidates come from bounds padded by its contact margin.
        if (s.applied.shape == ColliderShape::Sphere) {
            const float reach = radius + s.applied.radius;
            const glm::vec3 d = center - s.applied.position;
            if (glm::dot(d, d) > reach * reach) continue;
        } else if (DistanceSquared(s.applied, center) > r2) {
            continue;
        }
        results.push_back(s.collider);
    }
    std::sort(results.begin(), results.end(),
              [](const Collider* a, const Collider* b) { return a->serial() < b->serial(); });
    return results.size();
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, LayerMask layerMask,
                                                   QueryTriggers triggers) {
    std::vector<Collider*> results;
    OverlapSphere(center, radius, results, layerMask, triggers);
    return results;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, LayerMask layerMask, QueryTriggers triggers) {
    hit = {};
    const float length = glm::length(direction);
    // Written as !(length > 0) so that a NaN length is rejected along with zero.
    if (!Finite(origin) || !Finite(direction) || !(length > 0.0f) || std::isnan(maxDistance)) {
        Log::Warning(
            "PhysicsWorld: Raycast needs a finite origin, a non-zero finite direction and a maxDistance; "
            "nothing hit");
        return false;
    }
    // A zero or negative range is a plain miss and logs nothing.
    if (maxDistance <= 0.0f) return false;
    // Infinity is a valid maxDistance and becomes kMaxRayDistance here, because the ray test needs
    // a definite end point.
    const float distance = std::min(maxDistance, kMaxRayDistance);
    const glm::vec3 dir = direction / length;
    const glm::vec3 end = origin + dir * distance;
    Impl& m = *impl_;
    const bool hitTriggers =
        triggers == QueryTriggers::UseGlobal ? queriesHitTriggers : triggers == QueryTriggers::Collide;
    RayCallback cb(m, layerMask, hitTriggers, origin);
    m.world.rayTest(ToBt(origin), ToBt(end), cb);
    // The callback sets m_collisionObject only for an accepted hit, so null means a miss and hit
    // keeps its cleared values.
    if (!cb.m_collisionObject) return false;
    const ColliderSlot& s = *m.colliders[cb.m_collisionObject->getUserIndex()];
    hit.collider = s.collider;
    // The fraction is a share of the tested length: 0.25 on a ray of 40 gives a distance of 10. As
    // dir has unit length, this is in world units whatever the length of direction.
    hit.distance = cb.m_closestHitFraction * distance;
    hit.point = origin + dir * hit.distance;
    const glm::vec3 n = ToGlm(cb.normal_);
    // Without a usable normal, the hit faces straight back along the ray.
    hit.normal = glm::length(n) > 0.0f ? glm::normalize(n) : -dir;
    return true;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           LayerMask layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

}  // namespace engine
