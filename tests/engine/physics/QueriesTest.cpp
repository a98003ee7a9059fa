// Sphere overlaps and ray casts: exact volumes (not Bullet's padded bounds), layers, triggers, order.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/gtx/string_cast.hpp>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Collider;
using engine::LayerBit;
using engine::LogLevel;
using engine::QueryTriggers;
using engine::RaycastHit;

// Pins down which colliders the physics world's sphere and ray queries report, using shapes whose
// gaps to the query were worked out by hand. Sphere queries are compared as lists of object names
// in result order, so a wrong order fails as well as a wrong member. Ray queries are checked
// through the filled hit record: collider, distance, point and normal. Much of the care goes into
// timing: some queries run straight after a change, others only after Step or SyncTransforms, and
// moving that call changes what a test proves. Refused input is checked by counting captured
// warnings.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->gameObject().name);
    return out;
}

// Query sphere of radius 1 at the origin against shapes at chosen gaps (negative: overlapping).
TEST_F(PhysicsTest, OverlapSphereFindsExactlyTheCollidersInside) {
    // Each component of a unit vector along a diagonal, about 0.7071. Scaling it by 1.515 below
    // puts that centre 1.515 from the origin.
    const float s = std::sqrt(0.5f);
    // Boxes of size 1 and spheres of radius 0.5 placed along different directions.
    Box("BoxInside", {1.4f, 0, 0}, {1, 1, 1}, false, false);    // face at 0.9
    // 1.5 minus the half size 0.5 is exactly 1, with no rounding in float, so this pins touching
    // as a hit: the comparison must include equality.
    Box("BoxTouching", {0, 1.5f, 0}, {1, 1, 1}, false, false);  // face at exactly 1
    // The face is at 1.51 - 0.5 = 1.01, so a test against padded bounds would report it by
    // mistake.
    Box("BoxMargin", {0, 0, 1.51f}, {1, 1, 1}, false, false);   // 0.01 away: within Bullet's margin
    // Along each axis the box begins at 0.75, inside the radius, so comparing bounding boxes would
    // accept it. Only the true distance to the corner, sqrt(0.75² + 0.75²), rules it out.
    Box("BoxCornerOut", {1.0f, -1.0f, 0}, {0.5f, 0.5f, 0.5f}, false,
        false);                                               // corner at (0.75,-0.75): 1.06 away
    // The one trigger in the set, so it is the only name that goes missing once triggers are
    // ignored.
    Sphere("BallInside", {-1.45f, 0, 0}, 0.5f, true, false);  // centre distance 1.45 < 1.5
    Sphere("BallMargin", {-s * 1.515f, 0, -s * 1.515f}, 0.5f, false, false);  // 0.015 away
    auto& rotated = Box("BoxRotated", {0, -1.6f, 0}, {1, 1, 1}, false, false);
    // Unrotated, the near face would be at 1.6 - 0.5 = 1.1 and the box would be missed, so finding
    // it proves that the query uses the rotation.
    rotated.transform().SetEulerAngles({0, 0, 45});  // an edge points at the origin: 1.6 - 0.707 = 0.89
    // The rotation was written to the transform after the collider was added, so it is synced
    // explicitly before the first query.
    world().SyncTransforms();
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f)),
              (Lines{"BoxInside", "BoxTouching", "BallInside", "BoxRotated"}));
    // The same query must give the same list after a full fixed step, not only after a bare sync.
    Step();
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f)),
              (Lines{"BoxInside", "BoxTouching", "BallInside", "BoxRotated"}));
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f, engine::kAllLayers, QueryTriggers::Ignore)),
              (Lines{"BoxInside", "BoxTouching", "BoxRotated"}));
    // Radius 0: a point test.
    EXPECT_EQ(Names(world().OverlapSphere({1.4f, 0.2f, 0}, 0.0f)), (Lines{"BoxInside"}));
}

TEST_F(PhysicsTest, OverlapSphereFiltersByLayerAndKeepsCreationOrder) {
    auto& a = Sphere("A", {0.5f, 0, 0}, 0.3f, false, false);
    auto& b = Box("B", {-0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, false, false);
    auto& c = Sphere("C", {0, 0.5f, 0}, 0.3f, true, false);
    a.gameObject().SetLayer(3);
    b.gameObject().SetLayer(4);
    c.gameObject().SetLayer(3);
    // Re-registering A (a later slot) must not change its place in the order.
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    Step();
    std::vector<Collider*> found;
    struct Case {
        engine::LayerMask mask;
        Lines expected;
    };
    const Case cases[] = {
        {engine::kAllLayers, {"A", "B", "C"}},        {LayerBit(3), {"A", "C"}}, {LayerBit(4), {"B"}},
        {LayerBit(3) | LayerBit(4), {"A", "B", "C"}}, {LayerBit(5), {}},         {0, {}}};
    for (const Case& k : cases) {
        EXPECT_EQ(world().OverlapSphere({0, 0, 0}, 1.0f, found, k.mask), k.expected.size());
        EXPECT_EQ(Names(found), k.expected);
    }
    // The layer is read at query time: a robot moved to layer 0 drops out of searches at once.
    c.gameObject().SetLayer(0);
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f, LayerBit(3))), (Lines{"A"}));
    // A layer nobody was on is searched again the moment somebody is: moved there, or new there.
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f, LayerBit(7))), Lines{});
    b.gameObject().SetLayer(7);
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f, LayerBit(7))), (Lines{"B"}));
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f, LayerBit(9))), Lines{});
    auto& d = Sphere("D", {0, -0.5f, 0}, 0.3f, false, false);
    d.gameObject().SetLayer(9);
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f, LayerBit(9))), (Lines{"D"}));
    d.SetEnabled(false);
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f, LayerBit(9))), Lines{});
    d.SetEnabled(true);
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f, LayerBit(9))), (Lines{"D"}));
    b.gameObject().SetLayer(4);
    // Inactive and disabled colliders are not found.
    b.SetEnabled(false);
    a.gameObject().SetActive(false);
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1.0f)), (Lines{"C", "D"}));
}

TEST_F(PhysicsTest, OverlapSphereSeesNewCollidersBeforeAStepAndRejectsBadInput) {
    Sphere("New", {0, 0, 0}, 0.5f, false, false);
    // The centres are 0.9 apart and the radii add up to 1.0. Neither Step nor SyncTransforms has
    // run since the ball was made.
    EXPECT_EQ(Names(world().OverlapSphere({0.9f, 0, 0}, 0.5f)), (Lines{"New"}));
    engine::Log::Capture cap;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Starts with one entry so that the emptiness check below proves a refused query clears its
    // output.
    std::vector<Collider*> found{nullptr};
    EXPECT_EQ(world().OverlapSphere({nan, 0, 0}, 1.0f, found), 0u);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(world().OverlapSphere({0, 0, 0}, -1.0f, found), 0u);
    EXPECT_EQ(world().OverlapSphere({0, 0, 0}, nan, found), 0u);
    // One warning for each refused call: the NaN centre, the negative radius and the NaN radius.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 3u);
    EXPECT_TRUE(cap.Contains("OverlapSphere", LogLevel::Warning));
}

// Queries see poses as of the last sync; SyncTransforms brings them up to date.
TEST_F(PhysicsTest, QueriesUseTheLastSyncedPose) {
    auto& ball = Sphere("Ball", {0, 0, 0}, 0.5f, false, false);
    Step();
    ball.transform().SetLocalPosition({10, 0, 0});
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 0.1f)), (Lines{"Ball"}));
    world().SyncTransforms();
    EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 0.1f)), Lines{});
    EXPECT_EQ(Names(world().OverlapSphere({10, 0, 0}, 0.1f)), (Lines{"Ball"}));
}

// Puts a wall in front of a target on the +z axis, so a ray from the origin meets the wall first
// unless a mask or a trigger changes the result. The closing Step means that tests start from
// synced poses. The base constructor has already loaded the scene when Box and Sphere are called.
class RaycastTest : public PhysicsTest {
protected:
    static constexpr int kObstacle = 9;
    static constexpr int kOther = 10;
    RaycastTest() {
        wall_ = &Box("Wall", {0, 0, 5}, {4, 4, 0.5f}, false, false);  // faces at z = 4.75 and 5.25
        target_ = &Sphere("Target", {0, 0, 10}, 0.5f, false, false);
        target_->gameObject().SetLayer(kOther);
        Step();
    }
    // Non-owning pointers to the components that Box and Sphere created; the fixture never deletes
    // them.
    engine::BoxCollider* wall_;
    engine::SphereCollider* target_;
};

TEST_F(RaycastTest, WallOnTheObstacleLayerBlocksAndOnAnotherLayerDoesNot) {
    const glm::vec3 origin(0, 0, 0), dir(0, 0, 1);
    // Reaches the target's centre, well past the wall at 4.75. The target is on kOther, outside
    // the mask, so only the wall can make the cast succeed.
    const float toTarget = 10.0f;
    struct Case {
        const char* name;
        int wallLayer;
        bool blocked;
    };
    for (const Case& c : {Case{"obstacle layer", kObstacle, true}, Case{"other layer", 0, false}}) {
        SCOPED_TRACE(c.name);
        wall_->gameObject().SetLayer(c.wallLayer);
        EXPECT_EQ(world().Raycast(origin, dir, toTarget, LayerBit(kObstacle)), c.blocked);
    }
    wall_->gameObject().SetLayer(kObstacle);
    RaycastHit hit;
    // Both layers are in the mask, so this checks that the nearest hit wins: 4.75 against 9.5.
    ASSERT_TRUE(world().Raycast(origin, dir, hit, 100.0f, LayerBit(kObstacle) | LayerBit(kOther)));
    EXPECT_EQ(hit.collider, wall_);
    EXPECT_NEAR(hit.distance, 4.75f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.75f, 1e-3f);
    // The normal points back towards the ray's origin, out of the face that was hit.
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // With the wall's layer left out, the ray goes through it to the front of the target, 10 - 0.5
    // = 9.5.
    ASSERT_TRUE(world().Raycast(origin, dir, hit, 100.0f, LayerBit(kOther)));
    EXPECT_EQ(hit.collider, target_);
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    // Too short to reach either.
    EXPECT_FALSE(world().Raycast(origin, dir, 4.7f));
    EXPECT_FALSE(world().Raycast(origin, -dir, 100.0f));
    // Unnormalised directions and infinite length work.
    ASSERT_TRUE(
        world().Raycast(origin, dir * 7.0f, hit, std::numeric_limits<float>::infinity(), LayerBit(kOther)));
    // Distance is in world units whatever the length of the direction; measured in multiples of
    // the vector it would be 9.5 / 7, about 1.36.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
}

TEST_F(RaycastTest, TriggersAreHitUnlessIgnored) {
    // Its near face is at 2 - 0.5 = 1.5, in front of the wall, so it is the first hit whenever
    // triggers count.
    auto& zone = Box("Zone", {0, 0, 2}, {4, 4, 1}, true, false);
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &zone);
    ASSERT_TRUE(
        world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, engine::kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider, wall_);
    // The world's setting decides for calls that give no QueryTriggers value; the explicit Collide
    // below still overrides it.
    world().queriesHitTriggers = false;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, wall_);
    ASSERT_TRUE(
        world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f, engine::kAllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.collider, &zone);
}

TEST_F(RaycastTest, ColliderAroundTheOriginIsNotHit) {
    // The ray starts at the centre of this ball and must pass out of it to the wall. Cast from z =
    // -3, it meets the ball's surface at z = -1, a distance of 2.
    auto& self = Sphere("Self", {0, 0, 0}, 1.0f, false, false);
    world().SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, wall_);
    // From outside it is hit.
    ASSERT_TRUE(world().Raycast({0, 0, -3}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &self);
    EXPECT_NEAR(hit.distance, 2.0f, 1e-3f);
}

TEST_F(RaycastTest, BadInputWarnsAndHitsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    engine::Log::Capture cap;
    RaycastHit hit;
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(world().Raycast({nan, 0, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, nan, 1}, hit));
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, nan));
    // The record was never filled before, so this shows that none of the four refused casts wrote
    // a collider to it.
    EXPECT_EQ(hit.collider, nullptr);
    EXPECT_EQ(cap.Count(LogLevel::Warning), 4u);
    // A zero or negative length is simply no ray.
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 0.0f));
    EXPECT_FALSE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, -5.0f));
    // Still four: the two casts with no length returned false without a warning.
    EXPECT_EQ(cap.Count(LogLevel::Warning), 4u);
}

TEST_F(PhysicsTest, StaticShortcutsUseTheScenesWorld) {
    // The near surface is at 3 - 0.5 = 2.5. Both shortcuts are handed the scene and are called
    // without a Step first.
    Sphere("Ball", {0, 0, 3}, 0.5f, false, false);
    std::vector<Collider*> found;
    EXPECT_EQ(engine::Physics::OverlapSphere(scene(), {0, 0, 3}, 0.1f, found), 1u);
    RaycastHit hit;
    EXPECT_TRUE(engine::Physics::Raycast(scene(), {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
}

// Rays against a field of boxes: each ray meets the nearest box on its way, whatever its direction
// (axis-aligned rays have zero direction components), including boxes moved since the last step.
TEST_F(PhysicsTest, RaysMeetTheNearestColliderOfAField) {
    std::vector<engine::BoxCollider*> boxes;
    for (int x = -3; x <= 3; ++x)
        for (int z = 2; z <= 8; z += 3)
            boxes.push_back(&Box("Box" + std::to_string(x) + "_" + std::to_string(z),
                                 {2.0f * static_cast<float>(x), 0.0f, static_cast<float>(z)}, {1, 1, 1}, false, false));
    Step();
    struct Case {
        const char* name;
        glm::vec3 origin, direction;
        const char* expected;  // null: no hit
        float distance;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 0}, {0, 0, 1}, "Box0_2", 1.5f},
        {"straight ahead from between rows", {0, 0, 4}, {0, 0, 1}, "Box0_5", 0.5f},
        {"along x", {-10, 0, 5}, {1, 0, 0}, "Box-3_5", 3.5f},
        {"along minus x", {10, 0, 8}, {-1, 0, 0}, "Box3_8", 3.5f},
        {"down onto a box", {4, 10, 2}, {0, -1, 0}, "Box2_2", 9.5f},
        {"between two columns", {1, 0, 0}, {0, 0, 1}, nullptr, 0.0f},
        {"over the field", {0, 1, 0}, {0, 0, 1}, nullptr, 0.0f},
        {"diagonal", {-2, 0, 0}, {2, 0, 5}, "Box0_5", 4.8466f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool any = world().Raycast(c.origin, c.direction, hit, 100.0f);
        ASSERT_EQ(any, c.expected != nullptr);
        if (!any) continue;
        EXPECT_EQ(hit.collider->gameObject().name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
    // A box moved in front of the first one is met at its new place once synced.
    boxes.back()->transform().SetLocalPosition({0, 0, 1});
    world().SyncTransforms();
    RaycastHit hit;
    ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, 1}, hit, 100.0f));
    EXPECT_EQ(hit.collider, boxes.back());
    EXPECT_NEAR(hit.distance, 0.5f, 1e-3f);
}

// Sphere queries over a row of balls and one long bar: whatever part of the row a query covers, it
// finds exactly the balls within reach, and the bar that starts far before the query and ends far
// after it; queries beyond the row, and beyond the broadphase's box, find what they touch.
TEST_F(PhysicsTest, OverlapSphereOverARowFindsExactlyWhatItReaches) {
    std::vector<glm::vec3> at;
    for (int i = 0; i < 40; ++i) {
        at.push_back({1.5f * static_cast<float>(i) - 30.0f, 0.0f, 0.0f});
        Sphere("Ball" + std::to_string(i), at.back(), 0.5f, false, false);
    }
    Box("Bar", {0, 0, 3}, {80, 1, 1}, false, false);  // x from -40 to 40, z from 2.5 to 3.5
    Box("Far", {1500, 0, 0}, {1, 1, 1}, false, false);  // outside the broadphase's box
    Step();
    struct Case {
        glm::vec3 center;
        float radius;
    };
    const Case cases[] = {{{-30, 0, 0}, 0.1f}, {{0, 0, 0}, 1.0f},   {{0, 0, 1.5f}, 1.2f}, {{25, 0, 1}, 6.0f},
                          {{-45, 0, 0}, 0.5f}, {{-35, 0, 2}, 6.0f}, {{0, 0, 0}, 60.0f},   {{1500, 0, 0}, 1.0f},
                          {{14.2f, 0, 0}, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::to_string(c.center) + " r " + std::to_string(c.radius));
        Lines expected;
        for (std::size_t i = 0; i < at.size(); ++i)
            if (glm::distance(at[i], c.center) <= 0.5f + c.radius) expected.push_back("Ball" + std::to_string(i));
        const glm::vec3 barNearest = glm::clamp(c.center, glm::vec3(-40, -0.5f, 2.5f), glm::vec3(40, 0.5f, 3.5f));
        if (glm::distance(barNearest, c.center) <= c.radius) expected.push_back("Bar");
        const glm::vec3 farNearest = glm::clamp(c.center, glm::vec3(1499.5f, -0.5f, -0.5f), glm::vec3(1500.5f, 0.5f, 0.5f));
        if (glm::distance(farNearest, c.center) <= c.radius) expected.push_back("Far");
        EXPECT_EQ(Names(world().OverlapSphere(c.center, c.radius)), expected);
    }
}

// Queries are answered by walking the sweep or through Bullet's tree, whichever is cheaper at the
// time (a world that stands still goes to the tree after a few queries). Both must see every move:
// a box moved after many queries of a still world is found at its new place and not at its old one,
// by every later query, boxes and rays alike.
TEST_F(PhysicsTest, QueriesSeeMovesWhetherThroughTheTreeOrNot) {
    std::vector<engine::BoxCollider*> boxes;
    for (int i = 0; i < 300; ++i)
        boxes.push_back(&Box("Box" + std::to_string(i),
                             {static_cast<float>(i % 20) * 3.0f, 0.0f, static_cast<float>(i / 20) * 3.0f}, {1, 1, 1},
                             false, false));
    Step();
    const glm::vec3 oldPlace(30.0f, 0.0f, 21.0f);  // box 150
    const glm::vec3 newPlace(200.0f, 0.0f, 200.0f);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (int q = 0; q < 40; ++q) {
            ASSERT_EQ(Names(world().OverlapSphere(oldPlace, 0.2f)), (Lines{round == 0 ? "Box150" : "Box" + std::to_string(150 + round)}));
            RaycastHit hit;
            ASSERT_TRUE(world().Raycast(oldPlace + glm::vec3(0, 5, 0), {0, -1, 0}, hit, 10.0f));
            EXPECT_EQ(hit.collider->gameObject().name, round == 0 ? "Box150" : "Box" + std::to_string(150 + round));
            ASSERT_EQ(Names(world().OverlapSphere(newPlace, 0.2f)).size(), round == 0 ? 0u : 1u);
        }
        // The box there leaves for the new place, the next one in the row takes its old place.
        if (round > 0) boxes[150 + round]->transform().SetLocalPosition({-50.0f * round, 0.0f, 0.0f});
        if (round == 0) boxes[150]->transform().SetLocalPosition(newPlace);
        boxes[151 + round]->transform().SetLocalPosition(oldPlace);
        Step();
    }
}

// A query walks whichever stretch of sorted edges is shortest: from either end of either the x or the
// z axis. Queries near each end and corner of a field, and over all of it, find exactly the balls
// within reach (touching included), and the long bars that cross the whole field.
TEST_F(PhysicsTest, OverlapSphereFindsTheSameFromEitherEndOfEitherAxis) {
    std::vector<glm::vec3> at;
    for (int x = 0; x < 12; ++x)
        for (int z = 0; z < 9; ++z) {
            at.push_back({2.0f * static_cast<float>(x) - 11.0f, 0.0f, 3.0f * static_cast<float>(z) - 12.0f});
            Sphere("Ball" + std::to_string(at.size() - 1), at.back(), 0.5f, false, false);
        }
    Box("BarX", {0, 0, 16}, {60, 1, 1}, false, false);   // x -30 .. 30 at z 15.5 .. 16.5
    Box("BarZ", {-14, 0, 0}, {1, 1, 60}, false, false);  // z -30 .. 30 at x -14.5 .. -13.5
    Step();
    struct Case {
        glm::vec3 center;
        float radius;
    };
    const Case cases[] = {
        {{-11, 0, -12}, 0.5f},  {{11, 0, -12}, 1.0f},   {{-11, 0, 12}, 2.5f},  {{11, 0, 12}, 0.01f},
        {{11, 0, 0}, 3.0f},     {{-11, 0, 0}, 3.0f},    {{0, 0, 12}, 3.0f},    {{0, 0, -12}, 3.0f},
        {{12.5f, 0, 3}, 1.0f},  {{-12.5f, 0, 3}, 1.0f}, {{1, 0, 13.5f}, 1.0f}, {{1, 0, -13.5f}, 1.0f},
        {{14, 0, 16}, 0.6f},    {{-14, 0, 28}, 0.6f},   {{-14, 0, -28}, 0.6f}, {{29, 0, 16}, 0.6f},
        {{0, 0, 0}, 40.0f},     {{-1, 0, -1.5f}, 0.2f}, {{-1, 0, 0}, 1.0f},    {{-1, 0, 0}, 0.99f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(glm::to_string(c.center) + " r " + std::to_string(c.radius));
        Lines expected;
        for (std::size_t i = 0; i < at.size(); ++i)
            if (glm::distance(at[i], c.center) <= 0.5f + c.radius) expected.push_back("Ball" + std::to_string(i));
        const glm::vec3 nearX = glm::clamp(c.center, glm::vec3(-30, -0.5f, 15.5f), glm::vec3(30, 0.5f, 16.5f));
        if (glm::distance(nearX, c.center) <= c.radius) expected.push_back("BarX");
        const glm::vec3 nearZ = glm::clamp(c.center, glm::vec3(-14.5f, -0.5f, -30), glm::vec3(-13.5f, 0.5f, 30));
        if (glm::distance(nearZ, c.center) <= c.radius) expected.push_back("BarZ");
        EXPECT_EQ(Names(world().OverlapSphere(c.center, c.radius)), expected);
    }
}

}  // namespace
}  // namespace physics_test
