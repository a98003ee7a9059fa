// A world made after another went takes over Bullet's pools and broadphase (KeptBullet): it must play
// exactly as a world made from nothing, whatever the world before it did.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <LinearMath/btAlignedAllocator.h>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

std::string Bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    std::ostringstream s;
    s << std::hex << u;
    return s.str();
}
std::string Bits(const glm::vec3& v) {
    return Bits(v.x) + "," + Bits(v.y) + "," + Bits(v.z);
}

// Bytes Bullet asks for while `counting` is set.
std::atomic<bool> gCounting{false};
std::atomic<long> gBulletBytes{0};
void* CountingAlloc(std::size_t size) {
    if (gCounting.load(std::memory_order_relaxed)) gBulletBytes.fetch_add(long(size), std::memory_order_relaxed);
    return std::malloc(size);
}
void CountingFree(void* p) {
    std::free(p);
}

// One engine whose scene 0 is rebuilt by each Load, as the game switches levels: the old scene (and
// its world) goes before the new one is built.
class Worlds {
public:
    Worlds() : platform_(Options()), engine_(platform_, engine::EngineConfig{MAGBOTS_ASSET_DIR}) {
        engine_.scenes().Register(0, "Physics", [](engine::Scene&) {});
    }
    engine::Scene& Load() {
        engine_.scenes().LoadScene(0);
        engine_.Run(0.0);
        return engine_.activeScene();
    }
    engine::Engine& eng() { return engine_; }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_.Tick();
    }

private:
    static engine::HeadlessPlatform::Options Options() {
        engine::HeadlessPlatform::Options o;
        o.frameSeconds = 0.02;
        return o;
    }
    engine::HeadlessPlatform platform_;
    engine::Engine engine_;
};

engine::GameObject& Object(engine::Scene& scene, const std::string& name, const glm::vec3& at,
                           std::vector<std::string>* log) {
    engine::GameObject& go = scene.CreateGameObject(name);
    go.transform().SetPosition(at);
    if (log) go.AddComponent<Recorder>(*log);
    return go;
}
engine::BoxCollider& Box(engine::Scene& scene, const std::string& name, const glm::vec3& at, const glm::vec3& size,
                         bool trigger, std::vector<std::string>* log) {
    auto& c = Object(scene, name, at, log).AddComponent<engine::BoxCollider>(glm::vec3(0.0f), size);
    c.SetIsTrigger(trigger);
    return c;
}
engine::SphereCollider& Sphere(engine::Scene& scene, const std::string& name, const glm::vec3& at, float radius,
                               bool trigger, std::vector<std::string>* log) {
    auto& c = Object(scene, name, at, log).AddComponent<engine::SphereCollider>(glm::vec3(0.0f), radius);
    c.SetIsTrigger(trigger);
    return c;
}

// A level in small: a row of parts (some triggers), a ground, a falling and sliding body, a trigger
// sweeping over the parts, a part taken away and a new one put down (a handle used again) and queried
// before any step (bounds never updated yet), sphere and ray queries every step. Everything it sees goes
// into the log, poses bit for bit.
std::vector<std::string> Probe(Worlds& worlds) {
    std::vector<std::string> log;
    engine::Scene& scene = worlds.Load();
    engine::PhysicsWorld& world = scene.System<engine::PhysicsWorld>();
    std::vector<engine::Collider*> parts;
    for (int i = 0; i < 24; ++i)
        parts.push_back(&Box(scene, "Part" + std::to_string(i), {float(i % 12) - 6.0f, 0.0f, float(i / 12) * 1.5f},
                             {0.8f, 0.8f, 0.8f}, i % 4 == 0, &log));
    Box(scene, "Ground", {0, -1.5f, 0}, {40, 1, 40}, false, nullptr);
    auto& ball = Sphere(scene, "Ball", {-3.0f, 3.0f, 0.75f}, 0.4f, false, &log);
    auto& body = ball.gameObject().AddComponent<engine::Rigidbody>();
    auto& magnet = Sphere(scene, "Magnet", {-8.0f, 0.0f, 0.0f}, 1.0f, true, &log);
    magnet.gameObject().AddComponent<engine::Rigidbody>().isKinematic = true;
    std::vector<engine::Collider*> found;
    for (int step = 0; step < 60; ++step) {
        magnet.transform().SetPosition({-8.0f + 0.27f * float(step), 0.0f, 0.4f});
        if (step == 10) body.AddForce({4.0f, 0.0f, 0.0f}, engine::ForceMode::VelocityChange);
        if (step == 20) worlds.eng().Destroy(parts[5]->gameObject());
        if (step == 21) {
            Box(scene, "Late", {0.5f, 0.0f, 3.0f}, {1, 1, 1}, true, &log);
            world.OverlapSphere({0.5f, 0.0f, 3.0f}, 0.2f, found);
            for (const engine::Collider* c : found) log.push_back(std::to_string(step) + " late " + c->gameObject().name);
        }
        worlds.Step();
        world.OverlapSphere(magnet.transform().position(), 1.5f, found);
        for (const engine::Collider* c : found) log.push_back(std::to_string(step) + " near " + c->gameObject().name);
        engine::RaycastHit hit;
        if (world.Raycast(magnet.transform().position() + glm::vec3(0, 5, 0), {0, -1, 0}, hit))
            log.push_back(std::to_string(step) + " ray " + hit.collider->gameObject().name + " " + Bits(hit.distance));
        log.push_back(std::to_string(step) + " ball " + Bits(ball.transform().position()) + " " + Bits(body.velocity()));
    }
    return log;
}

// What the world before may have left in the parts: many handles, a grown pair cache, a query tree
// brought up to date, contacts still touching when it went.
void Crowded(Worlds& worlds) {
    engine::Scene& scene = worlds.Load();
    engine::PhysicsWorld& world = scene.System<engine::PhysicsWorld>();
    for (int i = 0; i < 300; ++i)
        Box(scene, "Crowd" + std::to_string(i), {float(i % 30) * 0.7f - 10.0f, float(i / 30) * 0.3f, 0.2f * float(i % 7)},
            {0.9f, 0.9f, 0.9f}, i % 2 == 0, nullptr);
    auto& sweeper = Sphere(scene, "Sweeper", {-10, 0, 0}, 2.0f, true, nullptr);
    std::vector<engine::Collider*> found;
    for (int step = 0; step < 30; ++step) {
        sweeper.transform().SetPosition({-10.0f + 0.7f * float(step), 1.0f, 0.5f});
        worlds.Step();
        for (int q = 0; q < 20; ++q) world.OverlapSphere({float(q) - 10.0f, 1.0f, 0.0f}, 3.0f, found);
        world.Raycast({-20, 1, 0.5f}, {1, 0, 0});
    }
}

void Empty(Worlds& worlds) {
    worlds.Load().System<engine::PhysicsWorld>();
}

TEST(WorldReuse, AWorldMadeFromKeptPartsPlaysAsAWorldMadeAnew) {
    engine::PhysicsWorld::ReleaseKeptBullet();
    std::vector<std::string> fresh;
    {
        Worlds worlds;
        fresh = Probe(worlds);
    }
    ASSERT_FALSE(fresh.empty());
    struct Case {
        const char* before;
        void (*run)(Worlds&);
    };
    const Case cases[] = {
        {"the same level", [](Worlds& w) { Probe(w); }},
        {"a crowded level with queries and contacts left", Crowded},
        {"an empty world", Empty},
        {"two crowded levels", [](Worlds& w) { Crowded(w), Crowded(w); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        engine::PhysicsWorld::ReleaseKeptBullet();
        Worlds worlds;
        c.run(worlds);
        EXPECT_EQ(Probe(worlds), fresh);
    }
}

TEST(WorldReuse, TheNextWorldTakesOverThePoolsOfTheOneThatWent) {
    btAlignedAllocSetCustom(CountingAlloc, CountingFree);
    // The scene before (and its world) is gone once Load returns.
    auto bytesForAWorld = [](Worlds& worlds, bool release) {
        engine::Scene& scene = worlds.Load();
        if (release) engine::PhysicsWorld::ReleaseKeptBullet();
        gBulletBytes = 0;
        gCounting = true;
        scene.System<engine::PhysicsWorld>();
        gCounting = false;
        return gBulletBytes.load();
    };
    Worlds worlds;
    const long fresh = bytesForAWorld(worlds, true);
    Crowded(worlds);
    const long kept = bytesForAWorld(worlds, false);
    const long afterRelease = bytesForAWorld(worlds, true);
    btAlignedAllocSetCustom(nullptr, nullptr);
    // Pools of thousands of manifolds and algorithms plus 16384 broadphase handles.
    EXPECT_GT(fresh, 4L << 20);
    EXPECT_LT(kept, fresh / 20);
    EXPECT_EQ(afterRelease, fresh);
}

}  // namespace
}  // namespace physics_test
