// PhysicsWorld: one Bullet world per scene. Syncs transforms to Bullet before each fixed step, steps
// rigid bodies, turns overlaps into trigger contacts delivered after the step, and answers queries.
//
// Which pairs notify: two registered colliders (component enabled, object active in the hierarchy,
// valid shape and pose) notify OnTriggerEnter/Stay/Exit when at least one of them is a trigger, their
// layers collide (IgnoreLayerCollision), they are on different objects, they do not move with the same
// Rigidbody, and Bullet finds a contact point at distance <= 0 (touching counts; merely being within
// Bullet's contact margin does not). Two solid colliders never notify.
//
// Contact events, per fixed step: FixedUpdate, transforms pushed to Bullet, the step, dynamic bodies
// written back, then this step's contacts are diffed against the previous step's and delivered:
// first Exits, then Enters, then Stays (each group in pair order). Enter comes on the first step of a
// contact, Stay on every following step it lasts, Exit on the first step without it. Each event goes to
// every active and enabled component of both objects (and of the attached Rigidbody's object when that
// is another object), with the other collider as argument. A collider that leaves (deactivation,
// disabling, destroy) ends its contacts: the Exits are delivered after the next step, or, when it is
// being destroyed, at its OnDestroy (while both colliders still exist). A collider that stops being a
// trigger ends its trigger-only contacts with an Exit after the next step; one that becomes a trigger
// starts them with an Enter. Handlers may activate, deactivate or destroy anything.
//
// Queries see the poses of the latest sync (each fixed step, or SyncTransforms()).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"

namespace engine {

class Collider;
class Rigidbody;

// One bit per layer 0..31.
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr LayerMask LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? (1u << layer) : 0u;
}

// Whether a query includes trigger colliders. UseGlobal follows PhysicsWorld::queriesHitTriggers.
enum class QueryTriggers { UseGlobal, Collide, Ignore };

struct RaycastHit {
    glm::vec3 point{0.0f};         // world point where the ray meets the collider's surface
    glm::vec3 normal{0.0f};        // world surface normal there, unit length
    float distance = 0.0f;         // from the ray's origin, world units
    Collider* collider = nullptr;  // valid until the end of the frame; keep a Ref<Collider> to hold it longer
};

class PhysicsWorld final : public SceneSystem {
public:
    // Rays longer than this are cut to it (world units), so an infinite maxDistance is fine.
    static constexpr float kMaxRayDistance = 1.0e6f;

    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Scene& scene() const { return *scene_; }

    // A world that goes keeps Bullet's pools and broadphase for the next world made (see KeptBullet);
    // this frees what is kept now, so the next world makes its own anew.
    static void ReleaseKeptBullet();

    // m/s², applied to bodies with useGravity.
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    // Default for queries called with QueryTriggers::UseGlobal.
    bool queriesHitTriggers = true;

    // Layer collision matrix for contacts (rigid bodies and trigger contacts; queries use their own
    // masks). Layers outside 0..31 are ignored with a warning. All pairs collide by default.
    void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;

    // Colliders overlapping the sphere (touching counts), on the layers of layerMask, sorted by
    // Collider::serial() (creation order), each collider once. Clears `results` first; returns the
    // count. A negative or non-finite radius or centre warns and finds nothing.
    std::size_t OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& results,
                              LayerMask layerMask = kAllLayers,
                              QueryTriggers triggers = QueryTriggers::UseGlobal);
    std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius,
                                         LayerMask layerMask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);

    // The nearest collider on layerMask along the ray within maxDistance. Colliders that contain the
    // origin are not hit. A zero or non-finite direction or origin warns and hits nothing.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = kMaxRayDistance, LayerMask layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kMaxRayDistance,
                 LayerMask layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::UseGlobal);

    // Pushes every transform and collider field to Bullet now (the fixed step does it anyway).
    void SyncTransforms();

    // What the last sync gave Bullet for a collider registered with this world (for diagnostics and
    // tests); false for any other collider.
    struct SyncedCollider {
        ColliderWorldShape shape;  // not valid() while left out as degenerate
        bool trigger = false;
        int layer = 0;
        bool inWorld = false;  // in Bullet's world
        bool active = false;   // awake in Bullet (moved or changed since the step before)
    };
    // Every sync looks at every collider instead of those that may have changed: slower, the same
    // result (a check of the change tracking).
    bool syncEveryCollider = false;
    bool Synced(const Collider& collider, SyncedCollider& out) const;

    // Current contact pairs (those that got Enter or Stay in the last step).
    std::size_t contactPairCount() const;
    std::size_t colliderCount() const;
    std::size_t bodyCount() const;

    // Scene hooks.
    void FixedStep(float dt) override;
    void SceneUnloading() override;

    // Called by colliders and rigid bodies from OnEnable / OnDisable / OnDestroy.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void ColliderDestroyed(Collider& collider);
    // Called by a registered collider whose volume fields (centre, size, radius, trigger flag) changed.
    void ColliderChanged(int slot);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);

    struct Impl;

private:
    Scene* scene_;
    std::unique_ptr<Impl> impl_;
};

// Query shortcuts on a scene's physics world (created on first use).
struct Physics {
    static PhysicsWorld& World(Scene& scene) { return scene.System<PhysicsWorld>(); }
    static std::size_t OverlapSphere(Scene& scene, const glm::vec3& center, float radius,
                                     std::vector<Collider*>& results, LayerMask layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return World(scene).OverlapSphere(center, radius, results, layerMask, triggers);
    }
    static bool Raycast(Scene& scene, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = PhysicsWorld::kMaxRayDistance, LayerMask layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::UseGlobal) {
        return World(scene).Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
    }
};

}  // namespace engine
