// Steady play must not allocate: counts C++ and Bullet allocations over fixed steps of a scene whose
// contacts keep starting and ending (a magnet sweeping over parts, movers, a falling body, queries).
#include <atomic>
#include <cstdlib>

#include <LinearMath/btAlignedAllocator.h>

#include "PhysicsFixture.h"
#include "allocation_counter.h"

namespace {
// Bullet allocates through btAlignedAlloc, which bypasses operator new, so its hook counts here;
// C++ allocations are counted by testsupport::CountAllocations.
std::atomic<bool> gCountingBullet{false};
std::atomic<long> gBulletAllocations{0};

void* BulletAlloc(std::size_t size) {
    if (gCountingBullet.load(std::memory_order_relaxed))
        gBulletAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void BulletFree(void* p) {
    std::free(p);
}
}  // namespace

namespace physics_test {
namespace {

class Sweeper final : public engine::Component {
public:
    int step = 0;
    std::vector<engine::Collider*> found;
    int enters = 0, exits = 0;
    void Awake() override { found.reserve(64); }
    void OnTriggerEnter(engine::Collider&) override { ++enters; }
    void OnTriggerExit(engine::Collider&) override { ++exits; }
    void FixedUpdate() override {
        ++step;
        const float phase = static_cast<float>(step % 100) / 100.0f;  // repeats every 100 steps
        transform().SetLocalPosition({phase * 20.0f - 10.0f, 0, 0});
        engine::Physics::OverlapSphere(*gameObject().scene(), transform().position(), 2.0f, found);
        engine::RaycastHit hit;
        engine::Physics::Raycast(*gameObject().scene(), transform().position(), {0, 0, 1}, hit);
    }
};

TEST_F(PhysicsTest, SteadyStepsDoNotAllocate) {
    btAlignedAllocSetCustom(BulletAlloc, BulletFree);
    for (int i = 0; i < 40; ++i)
        Box("Part" + std::to_string(i), {static_cast<float>(i % 20) - 10.0f, 0, (i / 20) * 1.5f},
            {0.5f, 0.5f, 0.5f}, i % 3 == 0, false);
    auto& magnet = Sphere("Magnet", {-10, 0, 0}, 1.0f, true, false);
    auto& sweeper = magnet.gameObject().AddComponent<Sweeper>();
    for (int i = 0; i < 5; ++i) {
        auto& mover =
            Sphere("Mover" + std::to_string(i), {static_cast<float>(i), 0, 0.7f}, 0.4f, false, false);
        mover.gameObject().AddComponent<engine::Rigidbody>().isKinematic = true;
    }
    Box("Ground", {0, -2, 0}, {40, 1, 40}, false, false);
    auto& ball = Sphere("Ball", {0, 5, 5}, 0.5f, false, false);
    ball.gameObject().AddComponent<engine::Rigidbody>();
    Step(300);  // warm up: every contact of the loop has happened once, the ball has landed
    const int enters = sweeper.enters, exits = sweeper.exits;
    long cppAllocations = 0;
    gBulletAllocations = 0;
    gCountingBullet = true;
    {
        testsupport::CountAllocations counter;
        Step(300);
        cppAllocations = counter.count();
    }
    gCountingBullet = false;
    btAlignedAllocSetCustom(nullptr, nullptr);
    EXPECT_GE(sweeper.enters - enters, 40);  // contacts kept starting and ending meanwhile
    EXPECT_GE(sweeper.exits - exits, 40);
    EXPECT_EQ(cppAllocations, 0);
    EXPECT_EQ(gBulletAllocations.load(), 0);
}

}  // namespace
}  // namespace physics_test
