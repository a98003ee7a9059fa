// Rigid bodies: forces, gravity, drag, kinematic bodies, collisions with solid colliders, bad input.
#include <cmath>
#include <limits>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::ForceMode;
using engine::LogLevel;
using engine::Rigidbody;

// Runs bodies for a known number of fixed steps and compares their velocities, positions and
// logged trigger lines with values worked out beforehand. The constant below turns step counts
// into time, so 50 steps are one second. Expected motion follows the stepwise sums of the
// integrator, not the continuous formulas. Trigger tests read the log through Take, which also
// empties it; in a line such as "Zone enter Ball" the first name is the object that hears the
// event.
constexpr float kDt = 0.02f;

// Pushes with a constant force in every FixedUpdate, like a thruster.
class Thruster final : public engine::Component {
public:
    glm::vec3 force{0.0f};
    // A force lasts for one step, so it has to be added again in each FixedUpdate to stay
    // constant. The result of GetComponent is used unchecked: the object needs a Rigidbody before
    // its first step.
    void FixedUpdate() override { GetComponent<Rigidbody>()->AddForce(force); }
};

TEST_F(PhysicsTest, ConstantForceAcceleratesAsForceOverMass) {
    struct Case {
        float mass;
        glm::vec3 force;
    };
    // With mass 2.5 and force 10 the acceleration is 4, so the speed after 50 steps (1 s) is 4.
    for (const Case& c : {Case{1.0f, {10, 0, 0}}, Case{2.5f, {10, 0, 0}}, Case{0.2f, {0, 3, -4}}}) {
        SCOPED_TRACE(c.mass);
        auto& go = Object("Shot", {0, 0, 0}, false);
        go.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.1f);
        auto& rb = go.AddComponent<Rigidbody>();
        rb.mass = c.mass;
        rb.useGravity = false;
        go.AddComponent<Thruster>().force = c.force;
        const int steps = 50;
        Step(steps);
        const glm::vec3 a = c.force / c.mass;
        const float t = steps * kDt;
        const glm::vec3 v = rb.velocity();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], a[i] * t, 1e-3f * (1.0f + std::abs(a[i] * t)));
        // Semi-implicit Euler: x = a dt² n(n+1)/2.
        const glm::vec3 x = go.transform().position();
        // For that same case x = 4 * 0.0004 * 50 * 51 / 2 = 2.04, while the continuous formula
        // gives 2.0. The tolerance of about 0.003 tells the two apart.
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(x[i], a[i] * kDt * kDt * steps * (steps + 1) / 2.0f, 1e-3f * (1.0f + std::abs(x[i])));
        // Destroy takes effect at the end of a frame, so one more step clears the origin before
        // the next case puts its body there.
        eng().Destroy(go);
        Step();
    }
}

TEST_F(PhysicsTest, ForceModes) {
    auto& go = Object("Body", {0, 0, 0}, false);
    auto& rb = go.AddComponent<Rigidbody>();
    rb.mass = 2.0f;
    rb.useGravity = false;
    Step();
    struct Case {
        ForceMode mode;
        float dv;  // velocity change from a value of 4 along x in one step
    };
    // With 2 kg and a value of 4 the expected changes are 0.04, 0.08, 2 and 4: Force and Impulse
    // divide by mass, Force and Acceleration scale with the step length.
    for (const Case& c :
         {Case{ForceMode::Force, 4.0f / 2.0f * kDt}, Case{ForceMode::Acceleration, 4.0f * kDt},
          Case{ForceMode::Impulse, 4.0f / 2.0f}, Case{ForceMode::VelocityChange, 4.0f}}) {
        // Starting from rest makes the measured velocity equal to the change caused by this one
        // call.
        rb.SetVelocity({0, 0, 0});
        rb.AddForce({4, 0, 0}, c.mode);
        Step();
        EXPECT_NEAR(rb.velocity().x, c.dv, 1e-5f) << static_cast<int>(c.mode);
        Step();  // the force is used up by one step
        EXPECT_NEAR(rb.velocity().x, c.dv, 1e-5f) << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsTest, GravityAndDrag) {
    auto& falling = Object("Falling", {0, 100, 0}, false);
    auto& fallingRb = falling.AddComponent<Rigidbody>();
    auto& floating = Object("Floating", {5, 100, 0}, false);
    floating.AddComponent<Rigidbody>().useGravity = false;
    auto& slowed = Object("Slowed", {10, 100, 0}, false);
    auto& slowedRb = slowed.AddComponent<Rigidbody>();
    slowedRb.useGravity = false;
    slowedRb.drag = 2.0f;
    slowedRb.SetVelocity({10, 0, 0});
    Step(50);
    EXPECT_NEAR(fallingRb.velocity().y, -9.81f, 1e-3f);
    // The stepwise fall is 9.81 * 0.0004 * 1275, about 5.0, so the body is near 95.0 and the bound
    // leaves half a unit.
    EXPECT_LT(falling.transform().position().y, 95.5f);
    EXPECT_FLOAT_EQ(floating.transform().position().y, 100.0f);
    // Drag divides the speed by 1 + 2 * 0.02 = 1.04 in each step, which leaves about 1.41 of the
    // initial 10 after 50 steps. The continuous exp(-2) would give 1.35 and fail the check.
    EXPECT_NEAR(slowedRb.velocity().x, 10.0f * std::pow(1.0f / (1.0f + 2.0f * kDt), 50.0f), 1e-3f);
}

TEST_F(PhysicsTest, BodyLandsOnASolidColliderAndPassesThroughATrigger) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    Box("Zone", {0, 3, 0}, {4, 1, 4}, true);
    auto& ball = Sphere("Ball", {0, 6, 0}, 0.5f, false);
    auto& rb = ball.gameObject().AddComponent<Rigidbody>();
    // The ball drops 5.5 units in a little over 50 steps; the remaining steps let it come to rest.
    Step(150);
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);  // resting on the ground
    EXPECT_NEAR(rb.velocity().y, 0.0f, 0.05f);
    const Lines lines = Take();
    // The falling ball went through the trigger (enter then exit) and never notified the solid ground.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zone enter Ball"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Ball exit Zone"), 1);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("Ground") != std::string::npos; }),
              0);
}

// Colliders on child objects move with the parent's body and shape its collisions.
TEST_F(PhysicsTest, ChildCollidersJoinTheParentsBody) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false, false);
    auto& crate = Object("Crate", {0, 5, 0});
    auto& rb = crate.AddComponent<Rigidbody>();
    rb.freezeRotation = true;
    auto& foot = scene().CreateGameObject("Foot", &crate.transform());
    foot.transform().SetLocalPosition({0, -1, 0});
    foot.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(1.0f));
    Box("Zone", {0, 0.5f, 0}, {3, 1, 3}, true);
    Step(150);
    // The foot rests on the ground: its centre at 0.5, the crate's origin one unit above.
    EXPECT_NEAR(foot.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(crate.transform().position().y, 1.5f, 0.05f);
    // The foot's trigger contacts reach the body's object too.
    const Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Zone enter Foot"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Crate enter Zone"), 1);
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirTransform) {
    auto& mover = Sphere("Mover", {0, 0, 0}, 0.5f, true);
    auto& rb = mover.gameObject().AddComponent<Rigidbody>();
    rb.isKinematic = true;
    Box("Gate", {3, 0, 0}, {1, 1, 1}, false);
    Step(10);
    EXPECT_EQ(mover.transform().position(), glm::vec3(0.0f));  // no gravity on a kinematic body
    mover.transform().SetLocalPosition({2.6f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Lines{"Mover enter Gate", "Gate enter Mover"}));
    // Made dynamic, it falls out of the gate.
    rb.isKinematic = false;
    Step(30);
    EXPECT_LT(mover.transform().position().y, -1.0f);
    const Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Mover exit Gate"), 1);
}

TEST_F(PhysicsTest, SettingTheTransformTeleportsADynamicBody) {
    auto& go = Object("Body", {0, 0, 0}, false);
    auto& rb = go.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.SetVelocity({1, 0, 0});
    Step(5);
    EXPECT_NEAR(go.transform().position().x, 0.1f, 1e-4f);
    go.transform().SetLocalPosition({50, 0, 0});
    Step();
    EXPECT_NEAR(go.transform().position().x, 50.02f, 1e-4f);
}

TEST_F(PhysicsTest, TwoDynamicBodiesCollide) {
    auto& a = Sphere("A", {-2, 0, 0}, 0.5f, false, false);
    auto& b = Sphere("B", {2, 0, 0}, 0.5f, false, false);
    auto& ra = a.gameObject().AddComponent<Rigidbody>();
    auto& rbb = b.gameObject().AddComponent<Rigidbody>();
    ra.useGravity = rbb.useGravity = false;
    ra.SetVelocity({2, 0, 0});
    rbb.SetVelocity({-2, 0, 0});
    // The surfaces start 3 units apart and close at 4 units per second, so they meet after about
    // 38 steps. Without a collision the spheres would have swapped places by step 100.
    Step(100);
    // They bounced apart instead of passing through each other.
    EXPECT_LT(a.transform().position().x, b.transform().position().x);
    EXPECT_GE(b.transform().position().x - a.transform().position().x, 0.99f);
}

TEST_F(PhysicsTest, RigidbodyBadInputWarns) {
    auto& go = Object("Body", {0, 0, 0}, false);
    auto& rb = go.AddComponent<Rigidbody>();
    rb.useGravity = false;
    rb.mass = 0.0f;
    engine::Log::Capture cap;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    rb.AddForce({nan, 0, 0});
    rb.SetVelocity({0, nan, 0});
    rb.AddForce({2, 0, 0});
    Step(2);
    EXPECT_TRUE(cap.Contains("AddForce with a non-finite value", LogLevel::Warning));
    EXPECT_TRUE(cap.Contains("velocity is not finite", LogLevel::Warning));
    EXPECT_TRUE(cap.Contains("mass 0.000000 must be positive and finite; 1 kg is used", LogLevel::Warning));
    EXPECT_NEAR(rb.velocity().x, 2.0f * kDt, 1e-5f);  // used 1 kg
    EXPECT_EQ(cap.Count(LogLevel::Warning), 3u);      // the mass warning comes once
    // A body whose transform goes NaN is taken out of the simulation, with one warning.
    go.transform().SetLocalPosition({nan, 0, 0});
    Step(3);
    EXPECT_TRUE(cap.Contains("position or rotation is not finite", LogLevel::Warning));
    EXPECT_EQ(cap.Count(LogLevel::Warning), 4u);
    go.transform().SetLocalPosition({0, 0, 0});
    Step();
    EXPECT_TRUE(std::isfinite(go.transform().position().x));
}

TEST_F(PhysicsTest, ObjectKeptAcrossLoadsMovesToThePersistentWorld) {
    auto& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    Sphere("Ball", {0, 0, 0}, 0.5f, false);
    Step();
    // Discards the Enter lines, so that the next Take holds just what the move causes.
    Take();
    eng().scenes().DontDestroyOnLoad(zone.gameObject());
    Step();
    // The two colliders still overlap in space, but they now belong to different physics worlds,
    // so the contact ends and both objects hear it.
    EXPECT_EQ(Take(), (Lines{"Zone exit Ball", "Ball exit Zone"}));
    EXPECT_EQ(eng().scenes().persistentScene().System<engine::PhysicsWorld>().colliderCount(), 1u);
    EXPECT_EQ(world().colliderCount(), 1u);
}

}  // namespace
}  // namespace physics_test
