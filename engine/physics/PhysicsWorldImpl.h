// Private to the physics module: the Bullet objects behind PhysicsWorld, the collider and body slots,
// and the contact pair sets. Not for use outside engine/physics.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// What a Bullet collision object stands for (its user index 2); its user index is the slot.
enum ObjectKind : int { kKindCollider = 1, kKindBody = 2 };

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// One registered collider. Slots are pooled: their Bullet objects are reused by later colliders.
struct ColliderSlot {
    PhysicsWorld::Impl* owner = nullptr;  // the world whose slot this is
    int index = -1;                       // in owner->colliders
    Collider* collider = nullptr;  // null while the slot is free
    ColliderSlot* nextOnTransform = nullptr;  // the next registered slot on the same transform
    ObjectId id;
    GameObject* go = nullptr;
    const Transform* transform = nullptr;  // its object's (a component's transform never changes)
    btCollisionObject object;
    btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
    btSphereShape sphere{0.5f};
    bool inWorld = false;
    // State as last pushed to Bullet.
    ColliderWorldShape applied;
    bool trigger = false;
    int layer = 0;
    Transform* parent = nullptr;    // to notice re-parenting (which may change the attached body)
    Rigidbody* attached = nullptr;  // its attachedRigidbody when last looked (compared, never dereferenced)
    ObjectId attachedId;            // the same, to reach it safely
    int body = -1;                  // slot of the dynamic body it moves with, or -1
    bool dirty = false;             // filter inputs changed: re-add to Bullet so pairs are filtered again
    bool changed = false;           // moved or changed since the last step: active in the next one
    glm::vec3 relPosition{0.0f};    // pose relative to that body
    glm::quat relRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool warnedShape = false;
    bool warnedPose = false;
    // Whether a Stay of this collider can reach a handler: some component of its object, or of its
    // body's object, still hears Stay (Component::hearsTriggerStay). A component only stops hearing
    // (in a delivery, which moves hearingEpoch on) and new ones hear: the answer stands while no
    // component was made, no collider came or went, no delivery changed a component and the body is
    // the same (PhysicsWorld::Impl::HearingStamp).
    std::uint64_t hearingStamp = 0;  // 0: not worked out
    ObjectId hearingBody;            // attachedId then
    bool hearsStay = true;
    // Inputs of the last full sync: while the transform's change stamp and the collider's own fields
    // are the same, what was pushed to Bullet still stands and the sync skips the collider.
    std::uint64_t syncedStamp = 0;  // 0: never synced
    ColliderPoseWalk walk;          // partial results of its last pose walk
    glm::vec3 syncedCenter{0.0f};
    glm::vec3 syncedSize{0.0f};  // box edges, or the sphere radius in x

    btCollisionShape* shape() {
        return applied.shape == ColliderShape::Box ? static_cast<btCollisionShape*>(&box) : &sphere;
    }
};

// One registered Rigidbody. Its Bullet body exists only while the body is dynamic (not kinematic).
struct BodySlot {
    BodySlot();
    Rigidbody* rb = nullptr;
    ObjectId id;
    GameObject* go = nullptr;
    btCompoundShape compound{false};
    btSphereShape placeholder{0.05f};  // shape of a body with no solid collider (never collides)
    std::unique_ptr<btRigidBody> body;
    bool inWorld = false;
    bool dynamic = false;
    bool compoundDirty = true;
    bool hasSolid = false;
    bool poseKnown = false;
    glm::vec3 pulledPosition{0.0f};
    glm::quat pulledRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float mass = -1.0f, drag = -1.0f, angularDrag = -1.0f, dampingStep = -1.0f;
    bool freezeRotation = false;
    int layer = 0;
    bool warnedPose = false;
};

enum class ContactKind : std::uint8_t { Enter, Stay, Exit };

// The two colliders of a contact, the older one (lower Collider::serial) first.
struct ContactEvent {
    ContactKind kind;
    ObjectId a, b;
    std::uint64_t serialA = 0, serialB = 0;
};

// Bullet's sweep and prune whose query tree (the "raycast accelerator", a btDbvtBroadphase that
// btAxisSweep3 moves at every bounds update) is brought up to date only when a query finds that
// cheaper than answering without it. Dozens of colliders move every step and queries are few (none
// in most build frames), so queries mostly walk the sweep's own bounds: boxes from where the sorted x
// ends reach the box, rays over every handle with Bullet's ray-box test in front of the exact test.
// A still world (nothing moved since the last query) is queried through the tree. Either way the
// candidates are the same; only their order may differ.
class QuerySweep final : public btAxisSweep3 {
public:
    QuerySweep(const btVector3& worldMin, const btVector3& worldMax, unsigned short maxProxies);

    // No handle, pair or lagging tree bound left: what a world leaves behind once all its objects went.
    bool Empty() const;
    // An empty sweep back to what the constructor leaves: handles handed out again from 1 up, the
    // handles used so far cleared (a new handle's bounds read zero until its first update, as in fresh
    // memory), a new query tree and no query debt.
    void Renew();

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType, void* userPtr,
                                   int collisionFilterGroup, int collisionFilterMask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) override;
    void rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                 const btVector3& aabbMin = btVector3(0, 0, 0), const btVector3& aabbMax = btVector3(0, 0, 0)) override;

private:
    // The index of the first of edges 1 .. end-1 at `position` or beyond (end when none is).
    static int FirstEdgeAtOrAfter(const Edge* edges, int end, unsigned position);
    // Whether to answer through the tree instead of walking `walkedHandles` handles; brings the tree
    // up to date when it says yes.
    bool UseTree(int walkedHandles);

    std::vector<unsigned short> stale_;  // handles whose tree bounds lag behind, each once
    std::vector<std::uint8_t> marked_;   // by handle index: in stale_
    long debt_ = 0;                      // instructions walked beyond what tree queries would have cost
    unsigned short highestHandle_ = 0;   // the highest handle index handed out since new (or renewed)
};

// Bullet's collision configuration (its contact manifold and collision algorithm pools, about 4 MB)
// and the broadphase (16384 handles with their end points, about 2 MB) each clear all that memory when
// made. A world that goes hands the two, empty, to the next world made (the next scene's): the pools
// are free lists again once every manifold and algorithm went back, and the sweep is renewed to its
// state when new. Parts that are not empty (a world torn down mid-contact) are freed instead.
struct KeptBullet {
    KeptBullet();
    ~KeptBullet();
    KeptBullet(const KeptBullet&) = delete;
    KeptBullet& operator=(const KeptBullet&) = delete;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<QuerySweep> broadphase;
};

class PhysicsFilter final : public btOverlapFilterCallback {
public:
    explicit PhysicsFilter(PhysicsWorld::Impl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

private:
    PhysicsWorld::Impl& impl_;
};

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;
    // First: outlives the dispatcher and the world that use its parts.
    KeptBullet kept;
    btDefaultCollisionConfiguration& configuration = *kept.configuration;
    // Sphere against box in closed form instead of the general convex test (GJK, and EPA once they
    // overlap): most pairs here are a sphere (magnet, pick-up zones) against a box (parts). Declared
    // before the dispatcher, which only points at them.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere;
    btCollisionDispatcher dispatcher{&configuration};
    // Sweep and prune over a fixed box (see kWorldHalfSize in PhysicsWorld.cpp): most colliders stand
    // still, and a moving one only walks the end points it passes, where a tree would be updated and
    // searched for new pairs on every move.
    QuerySweep& broadphase = *kept.broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PhysicsFilter filter{*this};

    std::vector<std::unique_ptr<ColliderSlot>> colliders;
    std::vector<int> freeColliders;
    // Layers some registered collider's object is on (a superset of what a query can find), worked
    // out again when a collider comes or goes or any object changes layer: a query for none of them
    // finds nothing without a walk (enemies look for a robot that is not there all build phase long).
    std::uint64_t collidersVersion = 0;
    std::uint64_t layersSeenAt = ~0ull, layerChangesSeen = ~0ull;
    std::uint32_t layersPresent = 0;
    std::uint32_t LayersPresent() {
        if (layersSeenAt != collidersVersion || layerChangesSeen != GameObject::layerChanges()) {
            layersPresent = 0;
            for (const auto& slot : colliders)
                if (slot->collider) layersPresent |= LayerBit(slot->go->layer());
            layersSeenAt = collidersVersion;
            layerChangesSeen = GameObject::layerChanges();
        }
        return layersPresent;
    }
    std::vector<std::unique_ptr<BodySlot>> bodies;
    std::vector<int> freeBodies;
    std::array<std::uint32_t, 32> layerCollides;  // bit b of entry a: layers a and b collide

    // Contact pairs of the last step, sorted keys (low slot << 32 | high slot).
    std::vector<std::uint64_t> pairs, nextPairs;
    // The touching pairs as the last full gather found them, in Bullet's manifold order, unsorted.
    std::vector<std::uint64_t> lastTouching;
    std::vector<ContactEvent> events;        // this step's, being delivered
    // The Stay events of `pairs` in delivery order, for a step whose contacts are the same again.
    struct KeptStays {
        std::vector<ContactEvent> events;
        bool valid = false;  // false until built, and once `pairs` changed other than by a step
    } stays;
    std::vector<ContactEvent> pendingExits;  // from colliders that left; delivered after the next step
    // Moves on when a delivered Stay may have made a component stop hearing Stay (or destroyed
    // something, that component perhaps with it).
    std::uint64_t hearingEpoch = 0;
    const Engine* engine = nullptr;  // the scene's, whose components the colliders' objects hold
    // Each part only grows, so the sum is the same exactly when every part is.
    std::uint64_t HearingStamp() const;
    std::vector<ContactEvent> flushScratch;
    std::vector<int> candidates;  // query scratch
    std::vector<Component*> migrating;
    std::vector<Collider*> attachScratch;


    bool attachmentsDirty = false;
    bool refilterAll = false;
    bool unloading = false;
    bool flushing = false;
    bool stepping = false;

    // Slots to look at in the next sync, one bit each (by slot index): whatever may have changed or
    // may still be active. A slot not marked stands as synced and asleep in Bullet. Marked by the
    // colliders' setters, by registration, by the sync itself (what is still active), and from the
    // transforms' physics change list (every collider at or under a listed transform).
    std::vector<std::uint64_t> marks;
    // The process-wide counters as of the last sync: a change of either makes the sync look at every
    // collider (layers are compared there, and objects that moved to another scene leave the world).
    std::uint64_t layerChangesSynced = ~0ull, sceneMovesSynced = ~0ull;
    std::vector<const Transform*> walkScratch;
    // Marks the colliders at or under the transforms the change list holds (in whichever world each
    // collider is), and clears the list.
    static void TakeTransformChanges(std::vector<const Transform*>& scratch);
    void Visit(std::size_t slot, bool resyncAll, bool updateAabbs, std::uint64_t pass);
    // On and off the list of its transform's slots, and every level above watched.
    void Link(ColliderSlot& slot);
    static void Unlink(ColliderSlot& slot);
    void Mark(int slot) {
        const auto word = static_cast<std::size_t>(slot) >> 6;
        if (word >= marks.size()) marks.resize(word + 1, 0);
        marks[word] |= std::uint64_t(1) << (slot & 63);
    }

    bool LayersCollide(int a, int b) const { return (layerCollides[a] >> b) & 1u; }
    bool PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const;

    // Sync (PhysicsWorld.cpp).
    void Sync(float dt, bool updateAabbs);
    // The full sync of one collider whose inputs are not all as at its last sync (SameAsSynced is
    // false, or everything is synced anew). `pass`: from Transform::NewChangePass, one per sweep.
    void SyncCollider(ColliderSlot& slot, bool updateAabbs, std::uint64_t pass);
    // Whether the transform (stamp) and the fields the volume depends on are as at the last full sync.
    // Runs for every collider every step: kept inline in the sweep.
    static bool SameAsSynced(const ColliderSlot& s, std::uint64_t pass) {
        const Collider& c = *s.collider;
        if (s.transform->ChangeStamp(pass) != s.syncedStamp || s.dirty || c.isTrigger() != s.trigger ||
            s.go->layer() != s.layer)
            return false;
        // The fields compared as bytes: equal bytes are equal values; a -0 over a 0 only re-syncs.
        std::uint64_t diff = Bits8(&c.center(), &s.syncedCenter) | Bits4(&c.center().z, &s.syncedCenter.z);
        if (c.shape() == ColliderShape::Box) {
            const glm::vec3& size = static_cast<const BoxCollider&>(c).size();
            diff |= Bits8(&size, &s.syncedSize) | Bits4(&size.z, &s.syncedSize.z);
        } else {
            const float radius = static_cast<const SphereCollider&>(c).radius();
            diff |= Bits4(&radius, &s.syncedSize.x);
        }
        return diff == 0;
    }
    static std::uint64_t Bits8(const void* a, const void* b) {
        std::uint64_t x, y;
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        return x ^ y;
    }
    static std::uint64_t Bits4(const void* a, const void* b) {
        std::uint32_t x, y;
        std::memcpy(&x, a, 4);
        std::memcpy(&y, b, 4);
        return x ^ y;
    }
    // Nothing this collider's volume depends on changed: Bullet holds it as it is; only what changed
    // since the last step stays active in the next one.
    static void KeepAsSynced(ColliderSlot& s, bool updateAabbs) {
        if (!s.inWorld) return;  // degenerate, already warned about
        const int state = s.changed ? ACTIVE_TAG : ISLAND_SLEEPING;
        if (s.object.getActivationState() != state) s.object.forceActivationState(state);
        if (!updateAabbs) s.changed = false;
    }
    void RemoveFromWorld(ColliderSlot& slot);
    void EvaluateAttachment(ColliderSlot& slot);
    void SyncBodyMode(BodySlot& slot);
    void SyncBody(BodySlot& slot, float dt, bool applyForces);
    void RebuildCompound(int bodyIndex);
    void RemoveFromWorld(BodySlot& slot);
    void Pull();

    // Contacts (PhysicsContacts.cpp).
    void ClearMovingManifolds();
    void GatherContacts();
    void Deliver();
    void DeliverEvent(const ContactEvent& e);
    // False when no component a Stay of this collider goes to can hear it (ColliderSlot::hearsStay).
    bool HearsStay(ColliderSlot& slot);
    bool WorkOutHearing(ColliderSlot& slot);
    void DeliverTo(GameObject& receiver, ContactKind kind, Collider& other, ObjectId otherId);
    void DropPairsOf(int slot);
};

}  // namespace engine
