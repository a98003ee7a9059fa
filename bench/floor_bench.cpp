// How close the game's frame comes to what the libraries alone need for the same world. Each benchmark
// plays frames of the shipped game with the simulator's bot, timing every frame, and records after each
// frame what the physics and navigation held: every registered collider (shape, size, pose, trigger,
// layer, object) and every crowd agent (parameters, target). The recording is then replayed in bare
// Bullet (a collision world of kinematic objects, configured like ours: sphere-box algorithm, axis
// sweep without the query tree as the replay asks no queries, only moved objects active, touching pairs
// read from the manifolds and sorted) and bare Detour (a crowd on the same mesh, with the same
// avoidance settings, stepped at the frame's delta).
//   BM_BuildFloor/Level12  the build phase of Level 12, the bot driving
//   BM_BuildFloor/Largest  the build phase of the largest shipped level (the last one)
//   BM_ArenaFloor          the busiest shipped fight
// Counters: game_us (our whole frame), floor_us (Bullet + Detour for the same frame), ratio (game /
// floor), all in this thread's CPU time, so other processes on the machine do not count. The floor
// leaves out rigid-body dynamics (the bodies' poses are replayed like the rest), the game's logic,
// input and UI: it is what any frame of this world costs at least.
#include <benchmark/benchmark.h>

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <btBulletCollisionCommon.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/sim/Sim.h"
#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/arena/LevelManager.h"
#include "game/arena/Robot.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/frame/SA.h"

namespace {

constexpr int kFrames = 600;  // 10 s of game at 60 frames per second

std::FILE* Sink() {
    static std::FILE* sink = std::fopen("/dev/null", "w");
    return sink;
}

// CPU seconds of this thread: the game and the floor each run on the benchmark's thread alone.
double Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// ---- recording -------------------------------------------------------------------------------------

struct ColliderState {
    std::uint64_t serial = 0;
    const void* object = nullptr;  // its GameObject: pairs within one object are never tested
    bool sphere = false, trigger = false;
    int layer = 0;
    glm::vec3 halfExtents{0.0f};
    float radius = 0.0f;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct AgentState {
    int index = 0;
    dtCrowdAgentParams params{};
    float position[3] = {0, 0, 0};
    dtPolyRef targetRef = 0;
    float target[3] = {0, 0, 0};
    bool hasTarget = false;
};

struct FrameRecord {
    int steps = 0;      // physics steps the frame ran
    float dt = 0.0f;    // the frame's scaled delta (the crowd's step)
    std::vector<ColliderState> colliders;
    std::vector<AgentState> agents;
    // Worked out after recording, so the replay does only the libraries' work: dense slots of the
    // colliders, which of them are new or moved since the frame before, and the slots that left.
    std::vector<int> slots;
    std::vector<int> changed;  // indices into colliders
    std::vector<int> removed;  // slots
};

struct Recording {
    std::vector<FrameRecord> frames;
    int slotCount = 0;
    std::uint32_t layerCollides[32] = {};
    const dtNavMesh* mesh = nullptr;
    std::vector<dtObstacleAvoidanceParams> avoidance;
    double gameSeconds = 0.0;  // wall time of our frames
};

void Snapshot(engine::Engine& eng, int steps, FrameRecord& out) {
    out.steps = steps;
    out.dt = eng.time().deltaTime();
    engine::Scene& scene = eng.activeScene();
    std::vector<engine::Collider*> colliders;
    scene.FindObjectsOfType<engine::Collider>(colliders);
    for (const engine::Collider* c : colliders) {
        if (!c->registered()) continue;
        const engine::ColliderWorldShape w = c->ComputeWorldShape();
        if (!w.valid()) continue;
        ColliderState s;
        s.serial = c->serial();
        s.object = &c->gameObject();
        s.sphere = w.shape == engine::ColliderShape::Sphere;
        s.trigger = c->isTrigger();
        s.layer = c->gameObject().layer();
        s.halfExtents = w.halfExtents;
        s.radius = w.radius;
        s.position = w.position;
        s.rotation = w.rotation;
        out.colliders.push_back(s);
    }
    if (const auto* nav = scene.FindSystem<engine::NavWorld>(); nav && nav->detourCrowd()) {
        auto& crowd = const_cast<dtCrowd&>(*nav->detourCrowd());  // read only (getters without const)
        for (int i = 0; i < crowd.getAgentCount(); ++i) {
            const dtCrowdAgent* a = crowd.getAgent(i);
            if (!a || !a->active) continue;
            AgentState s;
            s.index = i;
            s.params = a->params;
            std::copy(a->npos, a->npos + 3, s.position);
            s.hasTarget = a->targetState == DT_CROWDAGENT_TARGET_VALID || a->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
                          a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                          a->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
            s.targetRef = a->targetRef;
            std::copy(a->targetPos, a->targetPos + 3, s.target);
            out.agents.push_back(s);
        }
    }
}

void RecordWorldSettings(engine::Engine& eng, Recording& rec) {
    engine::Scene& scene = eng.activeScene();
    const engine::PhysicsWorld& physics = scene.System<engine::PhysicsWorld>();
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            if (!physics.GetIgnoreLayerCollision(a, b)) rec.layerCollides[a] |= 1u << b;
    if (const auto* nav = scene.FindSystem<engine::NavWorld>(); nav && nav->detourCrowd()) {
        rec.mesh = nav->detourMesh();
        // Read only; this Detour declares the getter without const.
        auto& crowd = const_cast<dtCrowd&>(*nav->detourCrowd());
        for (int i = 0; i < DT_CROWD_MAX_OBSTAVOIDANCE_PARAMS; ++i)
            rec.avoidance.push_back(*crowd.getObstacleAvoidanceParams(i));
    }
}

void Diff(Recording& rec) {
    std::unordered_map<std::uint64_t, int> slotOf;
    std::vector<const ColliderState*> last;
    std::vector<char> present;
    for (FrameRecord& f : rec.frames) {
        present.assign(last.size(), 0);
        for (std::size_t i = 0; i < f.colliders.size(); ++i) {
            const ColliderState& c = f.colliders[i];
            auto [it, added] = slotOf.try_emplace(c.serial, static_cast<int>(slotOf.size()));
            const int slot = it->second;
            if (slot >= static_cast<int>(last.size())) {
                last.resize(slot + 1, nullptr);
                present.resize(slot + 1, 0);
            }
            f.slots.push_back(slot);
            present[slot] = 1;
            if (!last[slot] || last[slot]->position != c.position || last[slot]->rotation != c.rotation)
                f.changed.push_back(static_cast<int>(i));
            last[slot] = &c;
        }
        for (std::size_t slot = 0; slot < last.size(); ++slot)
            if (last[slot] && !present[slot]) {
                f.removed.push_back(static_cast<int>(slot));
                last[slot] = nullptr;
            }
    }
    rec.slotCount = static_cast<int>(slotOf.size());
}

// Plays `frames` frames through `frame` (false: stop), timing each, recording after each.
template <class Frame>
bool Record(engine::Engine& eng, int frames, Recording& rec, Frame frame) {
    RecordWorldSettings(eng, rec);
    rec.frames.reserve(frames);
    for (int i = 0; i < frames; ++i) {
        const double fixedBefore = eng.time().fixedTime();
        const double t0 = Now();
        if (!frame()) return false;
        rec.gameSeconds += Now() - t0;
        const double fixedDt = eng.time().fixedDeltaTime;
        const int steps = static_cast<int>((eng.time().fixedTime() - fixedBefore) / fixedDt + 0.5);
        rec.frames.emplace_back();
        Snapshot(eng, steps, rec.frames.back());
    }
    Diff(rec);
    return true;
}

// ---- replay in the bare libraries ------------------------------------------------------------------

class Filter final : public btOverlapFilterCallback {
public:
    explicit Filter(const std::uint32_t* layers) : layers_(layers) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const auto* sa = static_cast<const ColliderState*>(a->getUserPointer());
        const auto* sb = static_cast<const ColliderState*>(b->getUserPointer());
        if (sa->object == sb->object || (!sa->trigger && !sb->trigger)) return false;
        return (layers_[sa->layer] >> sb->layer) & 1u;
    }

private:
    const std::uint32_t* layers_;
};

struct FloorWorld {
    struct Item {
        ColliderState state;
        btCollisionObject object;
        btBoxShape box{btVector3(0.5f, 0.5f, 0.5f)};
        btSphereShape sphere{0.5f};
        bool inWorld = false;
    };

    btDefaultCollisionConfiguration configuration;
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    btCollisionDispatcher dispatcher{&configuration};
    // No query tree (Bullet's raycast accelerator): the replay asks no queries, and the game keeps its
    // tree up to date only when a query comes.
    btAxisSweep3 broadphase{btVector3(-1000, -1000, -1000), btVector3(1000, 1000, 1000), 16384, nullptr, true};
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    Filter filter;
    std::vector<std::unique_ptr<Item>> items;  // by slot
    std::vector<int> active, nextActive;       // slots made active for the coming step
    std::vector<std::uint64_t> pairs;
    std::size_t touching = 0;

    dtCrowd* crowd = nullptr;
    std::vector<int> agentSlot;  // our crowd index -> the floor crowd's

    explicit FloorWorld(const Recording& rec) : filter(rec.layerCollides) {
        boxSphere.m_swapped = true;
        dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setForceUpdateAllAabbs(false);
        items.resize(rec.slotCount);
        active.reserve(1024);
        nextActive.reserve(1024);
        pairs.reserve(1024);
        if (rec.mesh) {
            crowd = dtAllocCrowd();
            crowd->init(engine::NavWorld::kMaxAgents, 1.0f, const_cast<dtNavMesh*>(rec.mesh));
            for (int i = 0; i < static_cast<int>(rec.avoidance.size()); ++i)
                crowd->setObstacleAvoidanceParams(i, &rec.avoidance[i]);
            agentSlot.assign(engine::NavWorld::kMaxAgents, -1);
        }
    }
    ~FloorWorld() {
        for (auto& item : items)
            if (item && item->inWorld) world.removeCollisionObject(&item->object);
        if (crowd) dtFreeCrowd(crowd);
    }

    static btTransform Pose(const ColliderState& s) {
        return btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w),
                           btVector3(s.position.x, s.position.y, s.position.z));
    }

    // The frame's changes, pushed to Bullet; what moved is active in the next step.
    void Apply(const FrameRecord& f) {
        {
            for (int slot : f.removed) {
                Item& it = *items[slot];
                world.removeCollisionObject(&it.object);
                it.inWorld = false;
            }
            for (int i : f.changed) {
                const ColliderState& s = f.colliders[i];
                const int slot = f.slots[i];
                if (!items[slot]) items[slot] = std::make_unique<Item>();
                Item& it = *items[slot];
                if (!it.inWorld) {
                    it.state = s;
                    it.object.setUserPointer(&it.state);
                    if (s.sphere) {
                        it.sphere.setUnscaledRadius(s.radius);
                        it.object.setCollisionShape(&it.sphere);
                    } else {
                        const float margin =
                            std::min(0.04f, 0.1f * std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z}));
                        it.box.setMargin(margin);
                        it.box.setImplicitShapeDimensions(btVector3(s.halfExtents.x, s.halfExtents.y, s.halfExtents.z) -
                                                          btVector3(margin, margin, margin));
                        it.object.setCollisionShape(&it.box);
                    }
                    int flags = btCollisionObject::CF_KINEMATIC_OBJECT;
                    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
                    it.object.setCollisionFlags(flags);
                    it.object.setWorldTransform(Pose(s));
                    world.addCollisionObject(&it.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
                    it.inWorld = true;
                } else {
                    it.object.setWorldTransform(Pose(s));
                }
                nextActive.push_back(slot);
            }
        }
    }

    // Only what moved is active in the step; what was active before and stood still sleeps.
    void Activate() {
        for (int slot : active)
            if (items[slot] && items[slot]->inWorld) items[slot]->object.forceActivationState(ISLAND_SLEEPING);
        for (int slot : nextActive) items[slot]->object.forceActivationState(ACTIVE_TAG);
        std::swap(active, nextActive);
        nextActive.clear();
    }

    void Step() {
        // Manifolds of moved objects hold only fresh points, as in the game.
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getBody0()->isActive() || m->getBody1()->isActive()) m->clearManifold();
        }
        world.performDiscreteCollisionDetection();
        pairs.clear();
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            for (int p = 0; p < m->getNumContacts(); ++p)
                if (m->getContactPoint(p).getDistance() <= 0.0f) {
                    const auto a = reinterpret_cast<std::uintptr_t>(m->getBody0());
                    const auto b = reinterpret_cast<std::uintptr_t>(m->getBody1());
                    pairs.push_back(std::min(a, b) ^ (std::max(a, b) << 1));
                    break;
                }
        }
        std::sort(pairs.begin(), pairs.end());
        touching += pairs.size();
    }

    void Crowd(const FrameRecord& f) {
        if (!crowd) return;
        for (const AgentState& a : f.agents) {
            int& slot = agentSlot[a.index];
            if (slot < 0) slot = crowd->addAgent(a.position, &a.params);
            if (slot < 0) continue;
            const dtCrowdAgent* mine = crowd->getAgent(slot);
            if (a.hasTarget && (mine->targetRef != a.targetRef || !std::equal(a.target, a.target + 3, mine->targetPos)))
                crowd->requestMoveTarget(slot, a.targetRef, a.target);
        }
        if (f.dt > 0.0f) crowd->update(f.dt, nullptr);
    }

    void Frame(const FrameRecord& f) {
        Apply(f);
        for (int s = 0; s < f.steps; ++s) {
            Activate();
            Step();
        }
        Crowd(f);
    }
};

void Report(benchmark::State& state, const Recording& rec, double floorSeconds, int runs) {
    const double frames = static_cast<double>(rec.frames.size());
    const double game = rec.gameSeconds / frames * 1e6;
    const double floor = floorSeconds / (frames * runs) * 1e6;
    state.counters["game_us"] = game;
    state.counters["floor_us"] = floor;
    state.counters["ratio"] = floor > 0.0 ? game / floor : 0.0;
    std::size_t colliders = 0;
    for (const FrameRecord& f : rec.frames) colliders += f.colliders.size();
    state.counters["colliders"] = static_cast<double>(colliders) / frames;
    state.counters["agents"] = rec.frames.empty() ? 0.0 : static_cast<double>(rec.frames.back().agents.size());
}

// Times the floor over the whole recording, once per iteration (a fresh world each time, so pairs and
// paths are found again as in the game).
void ReplayFloor(benchmark::State& state, const Recording& rec) {
    double floorSeconds = 0.0;
    int runs = 0;
    for (auto _ : state) {
        FloorWorld floor(rec);
        const double t0 = Now();
        for (const FrameRecord& f : rec.frames) floor.Frame(f);
        const double t = Now() - t0;
        floorSeconds += t;
        ++runs;
        state.SetIterationTime(t);
        benchmark::DoNotOptimize(floor.touching);
    }
    Report(state, rec, floorSeconds, runs);
}

sim::SimOptions Options() {
    sim::SimOptions o;
    o.assetDir = MAGBOTS_ASSET_DIR;
    o.seed = 7;
    return o;
}

// `level`: 1-based level number, or 0 for the largest shipped level (the last one).
void BM_BuildFloor(benchmark::State& state, int level) {
    sim::Session session(Options(), Sink());
    if (!session.Boot()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    const int count = game::LevelSpawnManager::scr ? game::LevelSpawnManager::scr->levelCount : 1;
    const int number = level > 0 ? level : count;
    if (number > count) {
        state.SkipWithError(("the game ships " + std::to_string(count) + " levels").c_str());
        return;
    }
    if (!session.StartLevel(number - 1)) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    for (int i = 0; i < 120 && session.BuildFrame(); ++i) {
    }  // the car is out and pulling
    Recording rec;
    if (!Record(session.engine(), kFrames, rec, [&] { return session.BuildFrame(); })) {
        state.SkipWithError("the build phase ended inside the recorded frames");
        return;
    }
    state.counters["level"] = number;
    ReplayFloor(state, rec);
}
BENCHMARK_CAPTURE(BM_BuildFloor, Level12, 12)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_BuildFloor, Largest, 0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The first level whose arena fights the most enemies (see arena_bench).
int BusiestLevelIndex() {
    const engine::Resources resources(std::string(MAGBOTS_ASSET_DIR) + "/Resources");
    const auto arena = resources.LoadJson("Arena");
    int templates = 5;
    if (arena && arena->contains("enemies") && (*arena)["enemies"].is_array())
        templates = static_cast<int>((*arena)["enemies"].size());
    return std::max(0, templates - 1);
}

void BM_ArenaFloor(benchmark::State& state) {
    sim::Session session(Options(), Sink());
    const int levelIndex = BusiestLevelIndex();
    if (!session.Boot() || !session.StartLevel(levelIndex)) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    while (session.BuildFrame()) {
    }
    engine::Engine& eng = session.engine();
    const double until = eng.time().unscaledTime() + 60.0;
    auto fighting = [] {
        return game::GameManager::instance && game::GameManager::instance->isArena && game::LevelManager::Instance &&
               game::LevelManager::Instance->enemyRobot > 0;
    };
    while (game::SA::IsGame() && eng.time().unscaledTime() < until && !fighting()) eng.Tick();
    if (!game::SA::IsGame() || !fighting()) {
        state.SkipWithError("the arena fight did not begin");
        return;
    }
    // Robots that cannot fall keep the count of fighters for the recorded frames; the fight is unchanged.
    std::vector<game::Robot*> robots;
    eng.activeScene().FindObjectsOfType<game::Robot>(robots);
    for (game::Robot* r : robots) {
        r->MaxHealth(1000000);
        r->CurrentHealth(1000000);
    }
    for (int i = 0; i < 30; ++i) eng.Tick();
    Recording rec;
    if (!Record(eng, kFrames, rec, [&] {
            if (!game::SA::IsGame()) return false;
            eng.Tick();
            return true;
        })) {
        state.SkipWithError("the fight ended inside the recorded frames");
        return;
    }
    state.counters["level"] = levelIndex + 1;
    state.counters["enemies"] = game::LevelManager::Instance ? game::LevelManager::Instance->enemyRobot : 0;
    ReplayFloor(state, rec);
}
BENCHMARK(BM_ArenaFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
