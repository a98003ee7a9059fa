#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <string>

#include <LinearMath/btPoolAllocator.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace engine {

namespace {

constexpr int kInitialSlots = 512;
// Half the edge of the box the broadphase sorts in, in world units: levels and arenas lie within a few
// hundred units of the origin. A volume outside still collides (its bounds are clamped to the box), it
// only pairs with more neighbours than it touches. 16-bit end points: 0.03 units of resolution.
constexpr float kWorldHalfSize = 1000.0f;
constexpr unsigned short kMaxProxies = 16384;

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

std::string Vec(const glm::vec3& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

std::string ShapeProblem(const Collider& c) {
    const std::string where = "\"" + c.gameObject().name + "\"";
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c))
        return "BoxCollider on " + where + ": size " + Vec(box->size()) + " times scale " +
               Vec(c.transform().lossyScale()) +
               " must be positive and finite; it makes no contacts until fixed";
    const auto* sphere = dynamic_cast<const SphereCollider*>(&c);
    return "SphereCollider on " + where + ": radius " + std::to_string(sphere ? sphere->radius() : 0.0f) +
           " times scale " + Vec(c.transform().lossyScale()) +
           " must be positive and finite; it makes no contacts until fixed";
}

// Bullet boxes keep their margin inside the half extents; a margin above a tenth of the smallest half
// extent would round the corners of thin boxes, so it shrinks with them.
void SetBoxHalfExtents(btBoxShape& box, const glm::vec3& h) {
    // With a smallest half extent of 0.05 the margin is 0.005; from 0.4 upward it stays at 0.04.
    const btScalar margin = std::min(btScalar(0.04), btScalar(0.1) * std::min({h.x, h.y, h.z}));
    box.setMargin(margin);
    // The implicit dimensions exclude the margin, which Bullet adds back, so the outer size is
    // exactly h. They are written after setMargin because that call adjusts the stored dimensions
    // itself.
    box.setImplicitShapeDimensions(ToBt(h) - btVector3(margin, margin, margin));
}

// Our drag scales velocity by 1 / (1 + drag·dt) per step; Bullet scales it by (1 - damping)^dt.
btScalar DampingFor(float drag, float dt) {
    // Zero, negative and NaN drag all mean no damping, and a bad dt never reaches the division
    // below.
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    // Solves (1 - damping)^dt = perStep for damping. Drag 1 at dt 0.02 gives perStep 0.9804;
    // raised to the power 50 that is about 0.372, so damping is about 0.628 and Bullet's own
    // formula returns to 0.9804 per step.
    const double perStep = 1.0 / (1.0 + double(drag) * dt);
    return static_cast<btScalar>(std::clamp(1.0 - std::pow(perStep, 1.0 / dt), 0.0, 1.0));
}

bool SameVec(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(tolerance)));
}
bool SameRot(const glm::quat& a, const glm::quat& b, float tolerance) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    return std::abs(glm::dot(a, b)) >= 1.0f - tolerance;
}

// A free slot of a pool (reused first), or a new one at the end.
template <class Slot>
int AcquireSlot(std::vector<std::unique_ptr<Slot>>& slots, std::vector<int>& freeList) {
    // Slots are held by pointer, so their addresses stay put when the vector grows; Bullet keeps
    // pointers to the objects and shapes inside them. A reused slot still holds its old values,
    // and Register has to reset them.
    if (!freeList.empty()) {
        const int index = freeList.back();
        freeList.pop_back();
        return index;
    }
    slots.push_back(std::make_unique<Slot>());
    return static_cast<int>(slots.size()) - 1;
}

}  // namespace

// ---- broadphase ------------------------------------------------------------------------------------

namespace {
// Rough costs in instructions, measured in the simulator, to choose between the two ways of answering
// a query (both give the same candidates; only the work differs).
constexpr int kTreeQueryCost = 1500;  // one box or ray query through the tree
constexpr int kLeafUpdateCost = 650;  // bringing one moved handle up to date in the tree
constexpr int kWalkCostPerHandle = 25;
}  // namespace

QuerySweep::QuerySweep(const btVector3& worldMin, const btVector3& worldMax, unsigned short maxProxies)
    : btAxisSweep3(worldMin, worldMax, maxProxies) {
    stale_.reserve(maxProxies);
    marked_.assign(std::size_t(maxProxies) + 1, 0);
}

bool QuerySweep::Empty() const {
    return m_numHandles == 0 && m_pairCache->getNumOverlappingPairs() == 0 && stale_.empty() && m_raycastAccelerator;
}

void QuerySweep::Renew() {
    for (unsigned short i = 1; i <= highestHandle_; ++i) {
        std::memset(static_cast<void*>(&m_pHandles[i]), 0, sizeof(Handle));
        new (&m_pHandles[i]) Handle();
    }
    highestHandle_ = 0;
    resetPool(nullptr);  // the free list in order again
    // The query tree anew, as btAxisSweep3's constructor makes it (over the same empty pair cache).
    m_raycastAccelerator->~btDbvtBroadphase();
    btAlignedFree(m_raycastAccelerator);
    m_raycastAccelerator = new (btAlignedAlloc(sizeof(btDbvtBroadphase), 16)) btDbvtBroadphase(m_nullPairCache);
    m_raycastAccelerator->m_deferedcollide = true;
    m_invalidPair = 0;
    m_userPairCallback = nullptr;
    m_pairCache->setOverlapFilterCallback(nullptr);
    debt_ = 0;
}

btBroadphaseProxy* QuerySweep::createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int shapeType,
                                           void* userPtr, int collisionFilterGroup, int collisionFilterMask,
                                           btDispatcher* dispatcher) {
    btBroadphaseProxy* proxy =
        btAxisSweep3::createProxy(aabbMin, aabbMax, shapeType, userPtr, collisionFilterGroup, collisionFilterMask, dispatcher);
    highestHandle_ = std::max(highestHandle_, static_cast<unsigned short>(proxy->m_uniqueId));
    return proxy;
}

void QuerySweep::destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    const auto index = static_cast<unsigned short>(proxy->m_uniqueId);
    if (marked_[index]) {
        // Its tree proxy goes with it; a later handle in this slot starts in step with the tree.
        stale_.erase(std::find(stale_.begin(), stale_.end(), index));
        marked_[index] = 0;
    }
    btAxisSweep3::destroyProxy(proxy, dispatcher);
}

void QuerySweep::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                         btDispatcher* dispatcher) {
    // The sweep part of btAxisSweep3::setAabb; the tree waits until a query wants it.
    Handle* handle = static_cast<Handle*>(proxy);
    handle->m_aabbMin = aabbMin;
    handle->m_aabbMax = aabbMax;
    const auto index = static_cast<unsigned short>(handle->m_uniqueId);
    updateHandle(index, aabbMin, aabbMax, dispatcher);
    if (!marked_[index]) {
        marked_[index] = 1;
        stale_.push_back(index);
    }
}

bool QuerySweep::UseTree(int walkedHandles) {
    const long walk = long(walkedHandles) * kWalkCostPerHandle;
    if (walk <= kTreeQueryCost) return false;  // no tree query is cheaper
    // Each walk that the tree would have answered cheaper runs up a debt; once the debt pays for
    // bringing the tree up to date, it is.
    debt_ += walk - kTreeQueryCost;
    if (debt_ < long(stale_.size()) * kLeafUpdateCost) return false;
    debt_ = 0;
    // The tree only collects pairs into a null cache (deferred), so it needs no dispatcher.
    for (const unsigned short index : stale_) {
        const Handle* handle = getHandle(index);
        m_raycastAccelerator->setAabb(handle->m_dbvtProxy, handle->m_aabbMin, handle->m_aabbMax, nullptr);
        marked_[index] = 0;
    }
    stale_.clear();
    return true;
}

int QuerySweep::FirstEdgeAtOrAfter(const Edge* edges, int end, unsigned position) {
    // Binary search over edges 1 .. end-1 (sorted by position) without a branch per step: the steps
    // of a query's searches go either way unpredictably.
    const Edge* base = edges + 1;
    int count = end - 1;
    while (count > 1) {
        const int half = count / 2;
        base = base[half - 1].m_pos < position ? base + half : base;
        count -= half;
    }
    const int index = int(base - edges);
    return count == 1 && base->m_pos < position ? index + 1 : index;
}

void QuerySweep::aabbTest(const btVector3& aabbMin, const btVector3& aabbMax, btBroadphaseAabbCallback& callback) {
    // Without the tree: Bullet's tree-less box test (bounds against bounds) over the handles of one
    // stretch of one axis's sorted edges, the shortest of four: on x or z, the max edges from the box's
    // start on, or the min edges up to the box's end. Quantizing rounds a start down and an end up
    // (monotonically), so no handle that reaches the box lies outside either stretch.
    unsigned short start[3], stop[3];
    quantize(start, aabbMin, 0);
    quantize(stop, aabbMax, 1);
    const int end = m_numHandles * 2 + 1;  // edges 1 .. 2n lie between the two sentinels
    const Edge* edges = m_pEdges[0];
    int from = 1, to = end, length = end - 1;
    bool maxEdges = true;
    for (const int axis : {0, 2}) {
        const Edge* e = m_pEdges[axis];
        const int lo = FirstEdgeAtOrAfter(e, end, start[axis]);
        const int hi = FirstEdgeAtOrAfter(e, end, stop[axis] + 1);  // the first beyond the box's end
        if (end - lo < length) {
            edges = e, from = lo, to = end, length = end - lo, maxEdges = true;
        }
        if (hi - 1 < length) {
            edges = e, from = 1, to = hi, length = hi - 1, maxEdges = false;
        }
    }
    if (UseTree(length / 2)) {
        m_raycastAccelerator->aabbTest(aabbMin, aabbMax, callback);
        return;
    }
    const unsigned short kind = maxEdges ? 1 : 0;
    for (int i = from; i < to; ++i) {
        if (edges[i].IsMax() != kind) continue;
        Handle* handle = getHandle(edges[i].m_handle);
        if (TestAabbAgainstAabb2(aabbMin, aabbMax, handle->m_aabbMin, handle->m_aabbMax)) callback.process(handle);
    }
}

void QuerySweep::rayTest(const btVector3& rayFrom, const btVector3& rayTo, btBroadphaseRayCallback& rayCallback,
                         const btVector3& aabbMin, const btVector3& aabbMax) {
    if (UseTree(m_numHandles)) {
        m_raycastAccelerator->rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
        return;
    }
    // Without the tree: every handle once (the max edges of one axis), culled by its bounds grown by
    // the ray's box, as the tree culls its nodes; the callback runs the exact test.
    for (unsigned short i = 1; i < m_numHandles * 2 + 1; ++i) {
        if (!m_pEdges[0][i].IsMax()) continue;
        Handle* handle = getHandle(m_pEdges[0][i].m_handle);
        const btVector3 bounds[2] = {handle->m_aabbMin - aabbMax, handle->m_aabbMax - aabbMin};
        btScalar hit = 0;
        if (btRayAabb2(rayFrom, rayCallback.m_rayDirectionInverse, rayCallback.m_signs, bounds, hit, 0,
                       rayCallback.m_lambda_max))
            rayCallback.process(handle);
    }
}

// ---- filter ----------------------------------------------------------------------------------------

bool PhysicsFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // With this callback set, Bullet asks it instead of comparing group and mask bits. It is asked
    // when a pair is about to be created, so a later change of layer or trigger flag needs the
    // object to be added again.
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return a && b && impl_.PairAllowed(*a, *b);
}

bool PhysicsWorld::Impl::PairAllowed(const btCollisionObject& a, const btCollisionObject& b) const {
    // Decides from the copies in the slots, which the sync refreshes before it adds an object
    // again. The outcome does not depend on the order of a and b.
    const int ka = a.getUserIndex2(), kb = b.getUserIndex2();
    if (ka == kKindCollider && kb == kKindCollider) {
        // Trigger contacts only: solid pairs are either both static or handled by the bodies.
        const ColliderSlot& sa = *colliders[a.getUserIndex()];
        const ColliderSlot& sb = *colliders[b.getUserIndex()];
        if (!sa.collider || !sb.collider || sa.go == sb.go) return false;
        if (!sa.trigger && !sb.trigger) return false;
        // Colliders of one Rigidbody do not report each other. The null test matters: two
        // colliders without a body also have equal attached pointers, yet may touch.
        if (sa.attached && sa.attached == sb.attached) return false;
        return LayersCollide(sa.layer, sb.layer);
    }
    if (ka == kKindBody && kb == kKindBody) {
        const BodySlot& ba = *bodies[a.getUserIndex()];
        const BodySlot& bb = *bodies[b.getUserIndex()];
        // A body without solid colliders carries only the placeholder shape, which must not
        // collide with anything.
        return ba.rb && bb.rb && ba.hasSolid && bb.hasSolid && LayersCollide(ba.layer, bb.layer);
    }
    if (ka == kKindBody || kb == kKindBody) {
        // A body meets solid colliders that do not move with a dynamic body (those are in its compound
        // or in the other body's).
        const btCollisionObject& bodyObject = ka == kKindBody ? a : b;
        const btCollisionObject& colliderObject = ka == kKindBody ? b : a;
        if (colliderObject.getUserIndex2() != kKindCollider) return false;
        const BodySlot& body = *bodies[bodyObject.getUserIndex()];
        const ColliderSlot& c = *colliders[colliderObject.getUserIndex()];
        if (!body.rb || !c.collider || !body.hasSolid || c.trigger || c.body >= 0 || c.attached == body.rb)
            return false;
        return LayersCollide(body.layer, c.layer);
    }
    return false;
}

// ---- construction -----------------------------------------------------------------------------------

BodySlot::BodySlot() {
    // The compound is never left empty: the placeholder stands in until RebuildCompound finds
    // solid colliders. The mass and inertia below are provisional, and SyncBody sets the real
    // ones.
    compound.addChildShape(btTransform::getIdentity(), &placeholder);
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &compound, btVector3(1, 1, 1));
    body = std::make_unique<btRigidBody>(info);
    // Stops Bullet from overwriting the body's own gravity with the world's zero gravity when the
    // body is added.
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
}

namespace {
// The parts the last world left, for the next one; any thread may make worlds. Never freed, so a
// world that goes during the program's exit still finds it.
struct SpareBullet {
    std::mutex mutex;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<QuerySweep> broadphase;
};
SpareBullet& Spare() {
    static SpareBullet* spare = new SpareBullet;
    return *spare;
}

bool PoolFull(const btPoolAllocator* pool) {
    return !pool || pool->getFreeCount() == pool->getMaxCount();
}
}  // namespace

KeptBullet::KeptBullet() {
    {
        SpareBullet& spare = Spare();
        std::lock_guard lock(spare.mutex);
        configuration = std::move(spare.configuration);
        broadphase = std::move(spare.broadphase);
    }
    if (broadphase)
        broadphase->Renew();
    else
        broadphase = std::make_unique<QuerySweep>(btVector3(-kWorldHalfSize, -kWorldHalfSize, -kWorldHalfSize),
                                                  btVector3(kWorldHalfSize, kWorldHalfSize, kWorldHalfSize), kMaxProxies);
    if (!configuration) configuration = std::make_unique<btDefaultCollisionConfiguration>();
}

KeptBullet::~KeptBullet() {
    const bool configurationEmpty = configuration && PoolFull(configuration->getPersistentManifoldPool()) &&
                                    PoolFull(configuration->getCollisionAlgorithmPool());
    const bool broadphaseEmpty = broadphase && broadphase->Empty();
    if (!configurationEmpty && !broadphaseEmpty) return;
    SpareBullet& spare = Spare();
    std::lock_guard lock(spare.mutex);
    // One spare of each is all a scene switch needs (the old world goes before the new one comes).
    if (configurationEmpty && !spare.configuration) spare.configuration = std::move(configuration);
    if (broadphaseEmpty && !spare.broadphase) spare.broadphase = std::move(broadphase);
}

void PhysicsWorld::ReleaseKeptBullet() {
    SpareBullet& spare = Spare();
    std::lock_guard lock(spare.mutex);
    spare.configuration.reset();
    spare.broadphase.reset();
}

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
    boxSphere.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    layerCollides.fill(0xFFFFFFFFu);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(btVector3(0, 0, 0));  // bodies get their own gravity (useGravity)
    // Bounds of still colliders are left alone; everything that moves is made active by the sync.
    world.setForceUpdateAllAabbs(false);
    colliders.reserve(kInitialSlots);
    freeColliders.reserve(kInitialSlots);
    bodies.reserve(64);
    freeBodies.reserve(64);
    pairs.reserve(1024);
    nextPairs.reserve(1024);
    events.reserve(1024);
    stays.events.reserve(1024);
    pendingExits.reserve(256);
    flushScratch.reserve(64);
    candidates.reserve(kInitialSlots);
    migrating.reserve(16);
    marks.reserve(kInitialSlots / 64);
    walkScratch.reserve(64);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world touches its objects when it goes: take them out first, and tell the components.
    for (auto& s : colliders) {
        if (s->inWorld) RemoveFromWorld(*s);
        if (s->collider) {
            Unlink(*s);
            s->collider->world_ = nullptr;
            s->collider->slot_ = -1;
        }
    }
    for (auto& b : bodies) {
        if (b->inWorld) RemoveFromWorld(*b);
        if (b->rb) {
            b->rb->world_ = nullptr;
            b->rb->slot_ = -1;
        }
    }
}

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(&scene), impl_(std::make_unique<Impl>(*this)) {}

// Defined here because destroying the unique_ptr needs the complete Impl type.
PhysicsWorld::~PhysicsWorld() = default;

// ---- layers -----------------------------------------------------------------------------------------

void PhysicsWorld::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) {
        Log::Warning("PhysicsWorld: IgnoreLayerCollision(" + std::to_string(layerA) + ", " +
                     std::to_string(layerB) + "): layers are 0..31; ignored");
        return;
    }
    const bool before = GetIgnoreLayerCollision(layerA, layerB);
    // Leaving early when nothing changes avoids adding every object to Bullet again.
    if (before == ignore) return;
    // Bit b of entry a says whether the two layers collide. Both directions are written so that
    // lookup order does not matter: ignoring 3 and 5 clears bit 5 of entry 3 and bit 3 of entry 5.
    auto set = [&](int a, int b) {
        if (ignore)
            impl_->layerCollides[a] &= ~(1u << b);
        else
            impl_->layerCollides[a] |= (1u << b);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    impl_->refilterAll = true;  // existing pairs are filtered again at the next sync
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layerA, int layerB) const {
    // Layers out of range are reported as not ignored, without a warning.
    if (layerA < 0 || layerA > 31 || layerB < 0 || layerB > 31) return false;
    return !impl_->LayersCollide(layerA, layerB);
}

// ---- registration -----------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    if (c.world_ == this) return;
    if (c.world_) c.world_->Unregister(c);
    Impl& m = *impl_;
    const int index = AcquireSlot(m.colliders, m.freeColliders);
    ColliderSlot& s = *m.colliders[index];
    s.owner = &m;
    s.index = index;
    s.collider = &c;
    s.id = c.id();
    s.go = &c.gameObject();
    s.transform = &c.transform();
    s.inWorld = false;
    s.applied = {};
    s.applied.shape = c.shape();
    s.trigger = c.isTrigger();
    s.layer = s.go->layer();
    s.attached = nullptr;
    s.attachedId = {};
    s.body = -1;
    s.dirty = false;
    s.changed = true;
    s.warnedShape = s.warnedPose = false;
    s.syncedStamp = 0;
    s.walk.Clear();
    s.object.setUserIndex(index);
    s.object.setUserIndex2(kKindCollider);
    ++m.collidersVersion;
    c.world_ = this;
    c.slot_ = index;
    m.Link(s);
    m.EvaluateAttachment(s);
    m.SyncCollider(s, true, Transform::NewChangePass());
    m.Mark(index);  // changed: active in the next step
}

void PhysicsWorld::Unregister(Collider& c) {
    if (c.world_ != this) return;
    Impl& m = *impl_;
    const int index = c.slot_;
    ColliderSlot& s = *m.colliders[index];
    if (s.inWorld) m.RemoveFromWorld(s);
    if (s.body >= 0) m.bodies[s.body]->compoundDirty = true;
    m.DropPairsOf(index);
    Impl::Unlink(s);
    s.collider = nullptr;
    s.go = nullptr;
    s.attached = nullptr;
    s.body = -1;
    ++m.collidersVersion;
    m.freeColliders.push_back(index);
    c.world_ = nullptr;
    c.slot_ = -1;
}

void PhysicsWorld::ColliderChanged(int slot) {
    impl_->Mark(slot);
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.world_ == this) return;
    if (rb.world_) rb.world_->Unregister(rb);
    Impl& m = *impl_;
    const int index = AcquireSlot(m.bodies, m.freeBodies);
    BodySlot& b = *m.bodies[index];
    b.rb = &rb;
    b.id = rb.id();
    b.go = &rb.gameObject();
    b.inWorld = false;
    // Starting as not dynamic lets SyncBodyMode see a switch for a non-kinematic body and run the
    // same setup as a change at run time.
    b.dynamic = false;
    b.compoundDirty = true;
    b.hasSolid = false;
    b.poseKnown = false;
    // -1 matches no effective mass and no step length, so the first sync writes mass properties
    // and damping.
    b.mass = b.drag = b.angularDrag = b.dampingStep = -1.0f;
    b.freezeRotation = false;
    b.layer = b.go->layer();
    b.warnedPose = false;
    b.body->setUserIndex(index);
    b.body->setUserIndex2(kKindBody);
    // The Bullet body may come from an earlier owner; its motion and forces must not carry over.
    b.body->setLinearVelocity(btVector3(0, 0, 0));
    b.body->setAngularVelocity(btVector3(0, 0, 0));
    b.body->clearForces();
    rb.world_ = this;
    rb.slot_ = index;
    rb.velocityDirty_ = rb.angularVelocityDirty_ = true;  // the body starts from the component's values
    // Unlike a collider, a body is not added to Bullet here. The next sync attaches its colliders,
    // builds the compound and adds it.
    m.attachmentsDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb) {
    if (rb.world_ != this) return;
    Impl& m = *impl_;
    const int index = rb.slot_;
    BodySlot& b = *m.bodies[index];
    if (b.inWorld) m.RemoveFromWorld(b);
    // Its colliders become static or kinematic colliders again; they are filtered anew at the next sync.
    for (auto& s : m.colliders) {
        // Both tests are needed: colliders of a kinematic body have attached set but body at -1.
        if (!s->collider || (s->body != index && s->attached != &rb)) continue;
        s->body = -1;
        s->attached = nullptr;
        s->attachedId = {};
        s->dirty = true;
    }
    b.rb = nullptr;
    b.go = nullptr;
    m.freeBodies.push_back(index);
    // A collider may now belong to a Rigidbody further up the hierarchy, so attachments are
    // searched again.
    m.attachmentsDirty = true;
    rb.world_ = nullptr;
    rb.slot_ = -1;
}

// ---- sync -------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::RemoveFromWorld(ColliderSlot& s) {
    // Bullet also discards the object's overlapping pairs, which is why removing and adding again
    // is enough to filter them anew.
    world.removeCollisionObject(&s.object);
    s.inWorld = false;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& b) {
    world.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void PhysicsWorld::Impl::EvaluateAttachment(ColliderSlot& s) {
    Rigidbody* rb = s.collider->attachedRigidbody();
    int body = -1;
    // attached names whichever Rigidbody was found, kinematic ones included; body is set only for
    // a dynamic one in this world, and decides whether the shape goes into a compound.
    if (rb && rb->world_ == &owner && rb->slot_ >= 0 && bodies[rb->slot_]->dynamic) body = rb->slot_;
    if (body != s.body || rb != s.attached) {
        // A move from one body to another changes two compounds, the one that loses the shape and
        // the one that gains it.
        if (s.body >= 0) bodies[s.body]->compoundDirty = true;
        if (body >= 0) bodies[body]->compoundDirty = true;
        s.body = body;
        s.attached = rb;
        s.attachedId = rb ? rb->id() : ObjectId{};
        s.dirty = true;
    }
    // Remembered so that SyncCollider can notice a change of parent and search again.
    s.parent = s.collider->transform().parent();
}

void PhysicsWorld::Impl::SyncCollider(ColliderSlot& s, bool updateAabbs, std::uint64_t pass) {
    Collider& c = *s.collider;
    const std::uint64_t stamp = s.transform->ChangeStamp(pass);
    const glm::vec3 size = c.shape() == ColliderShape::Box
                               ? static_cast<const BoxCollider&>(c).size()
                               : glm::vec3(static_cast<const SphereCollider&>(c).radius());
    s.syncedStamp = stamp;
    s.syncedCenter = c.center();
    s.syncedSize = size;

    if (attachmentsDirty || s.parent != c.transform().parent()) EvaluateAttachment(s);
    const ColliderWorldShape shape = c.ComputeWorldShape(s.walk);

    // Degenerate shapes and poses: one warning when the problem appears, no contacts while it lasts.
    if (!shape.validShape) {
        if (!s.warnedShape) Log::Warning(ShapeProblem(c));
        s.warnedShape = true;
    } else {
        s.warnedShape = false;
    }
    if (shape.validShape && !shape.validPose) {
        if (!s.warnedPose)
            Log::Warning("Collider on \"" + c.gameObject().name +
                         "\": position or rotation is not finite; it makes no contacts until fixed");
        s.warnedPose = true;
    } else if (shape.validPose) {
        s.warnedPose = false;
    }
    if (!shape.valid()) {
        if (s.inWorld) {
            RemoveFromWorld(s);
            if (s.body >= 0) bodies[s.body]->compoundDirty = true;
        }
        s.applied.validShape = false;
        return;
    }

    const bool trigger = c.isTrigger();
    const int layer = s.go->layer();
    const bool reAdd = !s.inWorld || s.dirty || refilterAll || trigger != s.trigger || layer != s.layer;
    bool shapeChanged = !s.applied.valid();
    bool poseChanged = !s.applied.valid();
    if (shape.shape == ColliderShape::Box)
        shapeChanged = shapeChanged || shape.halfExtents != s.applied.halfExtents;
    else
        shapeChanged = shapeChanged || shape.radius != s.applied.radius;
    poseChanged = poseChanged || shape.position != s.applied.position || shape.rotation != s.applied.rotation;

    if (shapeChanged) {
        if (shape.shape == ColliderShape::Box)
            SetBoxHalfExtents(s.box, shape.halfExtents);
        else
            s.sphere.setUnscaledRadius(shape.radius);
    }
    const bool triggerChanged = trigger != s.trigger;
    s.applied = shape;
    s.trigger = trigger;
    s.layer = layer;
    if (poseChanged || reAdd)
        s.object.setWorldTransform(btTransform(ToBt(shape.rotation), ToBt(shape.position)));

    if (reAdd) {
        if (s.inWorld) world.removeCollisionObject(&s.object);
        int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        s.object.setCollisionFlags(flags);
        s.object.setCollisionShape(s.shape());
        world.addCollisionObject(&s.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        s.inWorld = true;
        s.dirty = false;
        if (updateAabbs) world.updateSingleAabb(&s.object);
    } else if (shapeChanged) {
        // Cached contact points belong to the old shape.
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(s.object.getBroadphaseHandle(),
                                                                  &dispatcher);
        if (updateAabbs) world.updateSingleAabb(&s.object);
    } else if (poseChanged && updateAabbs) {
        world.updateSingleAabb(&s.object);
    }
    // Only what changed is active in the step: Bullet then skips the bounds of still colliders and the
    // pairs of two still colliders, whose contact points stay valid (see GatherContacts).
    // Changes made between steps (registration, SyncTransforms) count for the next step.
    s.changed = s.changed || reAdd || shapeChanged || poseChanged;
    s.object.forceActivationState(s.changed ? ACTIVE_TAG : ISLAND_SLEEPING);
    if (!updateAabbs) s.changed = false;  // the step about to run sees this state

    if (s.body >= 0) {
        BodySlot& b = *bodies[s.body];
        if (shapeChanged || triggerChanged || reAdd) b.compoundDirty = true;
        const Transform& bt = b.go->transform();
        const glm::quat inv = glm::inverse(bt.rotation());
        const glm::vec3 relPosition = inv * (shape.position - bt.position());
        const glm::quat relRotation = inv * shape.rotation;
        if (!SameVec(relPosition, s.relPosition, 1e-5f) || !SameRot(relRotation, s.relRotation, 1e-7f)) {
            s.relPosition = relPosition;
            s.relRotation = relRotation;
            b.compoundDirty = true;
        }
    }
}

// Runs before the colliders are synced, since their body index depends on whether the body is
// dynamic.
void PhysicsWorld::Impl::SyncBodyMode(BodySlot& b) {
    const bool dynamic = !b.rb->isKinematic;
    if (dynamic == b.dynamic) return;
    b.dynamic = dynamic;
    b.compoundDirty = true;
    attachmentsDirty = true;
    // A kinematic body has no Bullet body in the world; its colliders act as kinematic objects
    // instead. The opposite switch is completed by SyncBody, which adds the body.
    if (!dynamic && b.inWorld) RemoveFromWorld(b);
}

void PhysicsWorld::Impl::RebuildCompound(int index) {
    BodySlot& b = *bodies[index];
    while (b.compound.getNumChildShapes() > 0)
        b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    b.hasSolid = false;
    for (auto& s : colliders) {
        // Triggers stay out of the compound so they never push; they report contacts through their
        // own objects.
        if (!s->collider || s->body != index || !s->inWorld || s->trigger) continue;
        // The child is the collider's own shape, not a copy, with the object's scale already in
        // its size and offset.
        b.compound.addChildShape(btTransform(ToBt(s->relRotation), ToBt(s->relPosition)), s->shape());
        b.hasSolid = true;
    }
    if (!b.hasSolid) b.compound.addChildShape(btTransform::getIdentity(), &b.placeholder);
    b.compound.recalculateLocalAabb();
    b.compoundDirty = false;
    b.mass = -1.0f;  // mass properties follow the new shape
}

// Pushes one body's settings, pose, velocity and forces into Bullet, touching most of them only
// when they differ from the slot's copy. Colliders must be synced first, because they mark the
// compound dirty.
void PhysicsWorld::Impl::SyncBody(BodySlot& b, float dt, bool applyForces) {
    Rigidbody& rb = *b.rb;
    if (!b.dynamic) {
        rb.force_ = rb.impulse_ = glm::vec3(0.0f);  // kinematic bodies are not moved by forces
        return;
    }
    const Transform& t = b.go->transform();
    const glm::vec3 position = t.position();
    const glm::quat rotation = t.rotation();
    if (!Finite(position) || !Finite(rotation)) {
        if (!b.warnedPose)
            Log::Warning(
                "Rigidbody on \"" + b.go->name +
                "\": position or rotation is not finite; it is left out of the simulation until fixed");
        b.warnedPose = true;
        if (b.inWorld) RemoveFromWorld(b);
        // Forces the pose to be written again once the transform is finite.
        b.poseKnown = false;
        return;
    }
    b.warnedPose = false;

    bool reAdd = !b.inWorld || refilterAll;
    if (b.compoundDirty) {
        // A new compound changes the bounds, contacts and possibly hasSolid, so the body is added
        // again and its pairs are filtered afresh.
        RebuildCompound(b.body->getUserIndex());
        reAdd = true;
    }
    const float mass = rb.EffectiveMass();
    // Also true for a NaN mass, because NaN equals nothing.
    if (mass != rb.mass) {
        if (!rb.warnedMass_)
            Log::Warning("Rigidbody on \"" + b.go->name + "\": mass " + std::to_string(rb.mass) +
                         " must be positive and finite; 1 kg is used");
        rb.warnedMass_ = true;
    } else {
        rb.warnedMass_ = false;
    }
    if (mass != b.mass) {
        btVector3 inertia(mass / 6.0f, mass / 6.0f, mass / 6.0f);  // a unit cube when it has no solid shape
        if (b.hasSolid) b.compound.calculateLocalInertia(mass, inertia);
        b.body->setMassProps(mass, inertia);
        b.body->updateInertiaTensor();
        b.mass = mass;
    }
    if (rb.freezeRotation != b.freezeRotation) {
        // A factor of 0 cancels the turning part of impulses and torques.
        b.body->setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
        b.freezeRotation = rb.freezeRotation;
    }
    // The step length is part of the test because DampingFor depends on it.
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag || dt != b.dampingStep) {
        b.body->setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
        b.dampingStep = dt;
    }
    // Written on every sync, as the world's gravity and useGravity can change at any time.
    b.body->setGravity(rb.useGravity ? ToBt(owner.gravity) : btVector3(0, 0, 0));
    if (b.go->layer() != b.layer) {
        b.layer = b.go->layer();
        reAdd = true;
    }
    // A transform that differs from what the last step wrote is a teleport.
    if (!b.poseKnown || position != b.pulledPosition || rotation != b.pulledRotation) {
        const btTransform pose(ToBt(rotation), ToBt(position));
        // Only the pose changes: velocity survives a teleport. The interpolation pose moves along
        // so that Bullet holds no trace of the old place.
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        b.pulledPosition = position;
        b.pulledRotation = rotation;
        b.poseKnown = true;
        // When the body is about to be added again, adding it computes the bounds.
        if (b.inWorld && !reAdd) world.updateSingleAabb(b.body.get());
    }
    if (reAdd) {
        if (b.inWorld) world.removeRigidBody(b.body.get());
        world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.body->setGravity(rb.useGravity ? ToBt(owner.gravity) : btVector3(0, 0, 0));
        // Keeps Bullet from putting a resting body to sleep, so it reacts when its support moves
        // away.
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.inWorld = true;
    }
    // Only values set through the component are sent; otherwise the velocity Bullet computed in
    // the last step stands.
    if (rb.velocityDirty_) {
        b.body->setLinearVelocity(ToBt(rb.velocity_));
        rb.velocityDirty_ = false;
    }
    if (rb.angularVelocityDirty_) {
        b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
        rb.angularVelocityDirty_ = false;
    }
    // Forces act over the step and impulses at once: with mass 2 and dt 0.02, a force of 10 adds
    // 0.1 to the speed and an impulse of 10 adds 5. Both are cleared once handed over, so they act
    // in a single step.
    if (applyForces) {
        if (rb.force_ != glm::vec3(0.0f)) b.body->applyCentralForce(ToBt(rb.force_));
        if (rb.impulse_ != glm::vec3(0.0f)) b.body->applyCentralImpulse(ToBt(rb.impulse_));
        rb.force_ = rb.impulse_ = glm::vec3(0.0f);
    }
}

void PhysicsWorld::Impl::Link(ColliderSlot& s) {
    const Transform& t = *s.transform;
    s.nextOnTransform = t.physicsSlots();
    t.SetPhysicsSlots(&s);
    // Every level up is watched, so that a change anywhere above lists a transform at or above this one.
    for (Transform* level = &s.collider->transform(); level; level = level->parent())
        level->Watch(TransformWatch::Physics);
}

void PhysicsWorld::Impl::Unlink(ColliderSlot& s) {
    ColliderSlot* first = s.transform->physicsSlots();
    if (first == &s) {
        s.transform->SetPhysicsSlots(s.nextOnTransform);
    } else {
        for (ColliderSlot* at = first; at; at = at->nextOnTransform) {
            if (at->nextOnTransform == &s) {
                at->nextOnTransform = s.nextOnTransform;
                break;
            }
        }
    }
    s.nextOnTransform = nullptr;
}

void PhysicsWorld::Impl::TakeTransformChanges(std::vector<const Transform*>& stack) {
    const std::vector<Transform*>& listed = Transform::physicsChanges();
    if (listed.empty()) return;
    // First every level above a listed transform is watched (one moved under a new parent brings that
    // parent in), then each listed transform not under another listed one marks what is at or under it.
    for (Transform* t : listed)
        if (t)
            for (Transform* level = t->parent(); level && !level->watched(TransformWatch::Physics);
                 level = level->parent())
                level->Watch(TransformWatch::Physics);
    for (const Transform* t : listed) {
        if (!t) continue;  // destroyed since
        bool covered = false;
        for (const Transform* level = t->parent(); level && !covered; level = level->parent())
            covered = level->physicsListed();
        if (covered) continue;
        // Down the watched children only: a collider's levels are all watched.
        stack.clear();
        stack.push_back(t);
        while (!stack.empty()) {
            const Transform* at = stack.back();
            stack.pop_back();
            for (ColliderSlot* s = at->physicsSlots(); s; s = s->nextOnTransform) s->owner->Mark(s->index);
            for (const Transform* child : at->children())
                if (child->watched(TransformWatch::Physics)) stack.push_back(child);
        }
    }
    Transform::ClearPhysicsChanges();
}

void PhysicsWorld::Impl::Visit(std::size_t index, bool resyncAll, bool updateAabbs, std::uint64_t pass) {
    ColliderSlot& s = *colliders[index];
    if (!s.collider) return;
    if (s.go->scene() != owner.scene_) {
        migrating.push_back(s.collider);
        return;
    }
    if (!resyncAll && SameAsSynced(s, pass))
        KeepAsSynced(s, updateAabbs);
    else
        SyncCollider(s, updateAabbs, pass);
    // Still active in Bullet, or changed for the next step: looked at again in the next sync.
    if (s.inWorld && (s.changed || s.object.getActivationState() != ISLAND_SLEEPING))
        Mark(static_cast<int>(index));
}

void PhysicsWorld::Impl::Sync(float dt, bool updateAabbs) {
    migrating.clear();
    const std::uint64_t pass = Transform::NewChangePass();
    for (auto& b : bodies)
        if (b->rb) SyncBodyMode(*b);
    TakeTransformChanges(walkScratch);
    // Most colliders stand still: only the marked ones are looked at (the cheap look first, the full
    // sync for what changed), unless something every collider may depend on changed.
    const bool resyncAll = attachmentsDirty || refilterAll;
    const bool visitAll = resyncAll || owner.syncEveryCollider ||
                          layerChangesSynced != GameObject::layerChanges() ||
                          sceneMovesSynced != GameObject::sceneMoves();
    layerChangesSynced = GameObject::layerChanges();
    sceneMovesSynced = GameObject::sceneMoves();
    if (visitAll) {
        std::fill(marks.begin(), marks.end(), 0);
        for (std::size_t i = 0; i < colliders.size(); ++i) Visit(i, resyncAll, updateAabbs, pass);
    } else {
        // In slot order, as the full sweep: Bullet sees its objects updated in the same order.
        for (std::size_t word = 0; word < marks.size(); ++word) {
            std::uint64_t bits = marks[word];
            marks[word] = 0;  // a visit may mark its own slot again, for the next sync
            while (bits != 0) {
                const auto bit = static_cast<std::size_t>(std::countr_zero(bits));
                bits &= bits - 1;
                Visit(word * 64 + bit, false, updateAabbs, pass);
            }
        }
    }
    attachmentsDirty = false;
    for (auto& b : bodies) {
        if (!b->rb) continue;
        if (b->go->scene() != owner.scene_) {
            migrating.push_back(b->rb);
            continue;
        }
        SyncBody(*b, dt, !updateAabbs);
    }
    refilterAll = false;
    // Objects moved to another scene (kept across loads) go to that scene's world.
    for (Component* c : migrating) {
        Scene& target = *c->gameObject().scene();
        if (auto* collider = dynamic_cast<Collider*>(c)) {
            owner.Unregister(*collider);
            target.System<PhysicsWorld>().Register(*collider);
        } else if (auto* rb = dynamic_cast<Rigidbody*>(c)) {
            owner.Unregister(*rb);
            target.System<PhysicsWorld>().Register(*rb);
        }
    }
}

void PhysicsWorld::Impl::Pull() {
    for (auto& b : bodies) {
        // Kinematic bodies are skipped: their transforms drive the physics, not the reverse.
        if (!b->rb || !b->dynamic || !b->inWorld) continue;
        const btTransform& pose = b->body->getWorldTransform();
        Transform& t = b->go->transform();
        t.SetPosition(ToGlm(pose.getOrigin()));
        t.SetRotation(ToGlm(pose.getRotation()));
        // Read back from the transform rather than from Bullet, since converting through a parent
        // can round. SyncBody compares exactly and would take the difference for a teleport.
        b->pulledPosition = t.position();
        b->pulledRotation = t.rotation();
        // A velocity set on the component but not yet sent to Bullet is not overwritten.
        if (!b->rb->velocityDirty_) b->rb->velocity_ = ToGlm(b->body->getLinearVelocity());
        if (!b->rb->angularVelocityDirty_) b->rb->angularVelocity_ = ToGlm(b->body->getAngularVelocity());
    }
}

// Makes transform changes visible to queries before the next step. The fixed step length is passed
// so that damping is computed for the step to come.
void PhysicsWorld::SyncTransforms() {
    if (impl_->unloading) return;
    impl_->Sync(scene_->engine().time().fixedDeltaTime, true);
}

void PhysicsWorld::FixedStep(float dt) {
    Impl& m = *impl_;
    // The negated test also turns away a NaN dt.
    if (m.unloading || !(dt > 0.0f)) return;
    m.Sync(dt, false);
    // Relies on the activation states that Sync has just set, so it cannot come earlier.
    m.ClearMovingManifolds();
    m.stepping = true;
    // Zero substeps makes Bullet advance once by exactly dt, with no time carried over or
    // interpolated.
    m.world.stepSimulation(dt, 0, dt);
    m.stepping = false;
    // Comes before delivery so that trigger handlers see the transforms of this step.
    m.Pull();
    m.GatherContacts();
    m.Deliver();
}

void PhysicsWorld::SceneUnloading() {
    impl_->unloading = true;
    impl_->stays.valid = false;
    impl_->pendingExits.clear();
    impl_->events.clear();
}

bool PhysicsWorld::Synced(const Collider& c, SyncedCollider& out) const {
    if (c.world_ != this) return false;
    const ColliderSlot& s = *impl_->colliders[c.slot_];
    out.shape = s.applied;
    out.trigger = s.trigger;
    out.layer = s.layer;
    out.inWorld = s.inWorld;
    out.active = s.inWorld && s.object.getActivationState() != ISLAND_SLEEPING;
    return true;
}

// Pairs found touching by the last step, less those of colliders that have left since.
std::size_t PhysicsWorld::contactPairCount() const {
    return impl_->pairs.size();
}

std::size_t PhysicsWorld::colliderCount() const {
    // Ten slots with three free give 7. Colliders kept out of Bullet for a bad shape or pose are
    // still counted.
    return impl_->colliders.size() - impl_->freeColliders.size();
}

std::size_t PhysicsWorld::bodyCount() const {
    // Kinematic bodies count too, although they are not in Bullet's world.
    return impl_->bodies.size() - impl_->freeBodies.size();
}

}  // namespace engine
