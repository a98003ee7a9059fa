// Trigger contacts: Enter/Stay/Exit order, both sides, trigger flag changes, leaving objects, bad shapes.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::LogLevel;

// Moves, reshapes, toggles and removes overlapping colliders, steps the world and compares the
// logged lines with the exact events expected. The first name in a line is the object that hears
// the event, the second is the other collider's object. Take empties the log, so each comparison
// covers the steps since the previous Take. Contacts persist in the world between steps, and
// Destroy works at the end of a frame; tests that loop over cases therefore destroy their objects
// and step once more before the next case. The exact event counts depend on one fixed step per
// frame, which the first test checks.
TEST_F(PhysicsTest, OneFixedStepPerFrame) {
    struct Counter final : engine::Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto& counter = Object("Counter", glm::vec3(0.0f), false).AddComponent<Counter>();
    Step(10);
    EXPECT_EQ(counter.steps, 10);
}

// A trigger sphere driven across a static box, 0.1 units per step: Enter on the first step whose pose
// touches, Stay on each later touching step, Exit on the first step apart; both objects hear every event.
TEST_F(PhysicsTest, ScriptedMoveGivesEnterStayExitOnBothObjects) {
    Box("Wall", {0, 0, 0}, {1, 1, 1}, false);
    auto& magnet = Sphere("Magnet", {-2.0f, 0, 0}, 0.5f, true);
    std::vector<int> enters, stays, exits;
    int expectedEnter = -1, expectedExit = -1, lastTouching = -1;
    for (int step = 0; step < 40; ++step) {
        const float x = -2.0f + 0.1f * static_cast<float>(step);
        {
            glm::vec3 edited = magnet.transform().localPosition();
            edited.x = x;
            magnet.transform().SetLocalPosition(edited);
        }
        // Touching: the sphere's centre within radius of the box face (the path runs through the box).
        const bool touching = std::abs(x) <= 1.0f + 1e-4f;
        if (touching && expectedEnter < 0) expectedEnter = step;
        if (touching) lastTouching = step;
        if (!touching && lastTouching >= 0 && expectedExit < 0) expectedExit = step;
        Step();
        for (const std::string& line : Take()) {
            if (line == "Magnet enter Wall")
                enters.push_back(step);
            else if (line == "Magnet stay Wall")
                stays.push_back(step);
            else if (line == "Magnet exit Wall")
                exits.push_back(step);
            else if (line != "Wall enter Magnet" && line != "Wall stay Magnet" && line != "Wall exit Magnet")
                ADD_FAILURE() << "unexpected " << line;
        }
    }
    ASSERT_GE(expectedEnter, 0);
    ASSERT_GE(expectedExit, 0);
    // Float steps of 0.1 may land a hair either side of exact touching at the two ends.
    ASSERT_EQ(enters.size(), 1u);
    EXPECT_NEAR(enters[0], expectedEnter, 1);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_NEAR(exits[0], expectedExit, 1);
    EXPECT_EQ(static_cast<int>(stays.size()), exits[0] - enters[0] - 1);
    for (std::size_t i = 0; i < stays.size(); ++i) EXPECT_EQ(stays[i], enters[0] + 1 + static_cast<int>(i));
}

TEST_F(PhysicsTest, BothSidesHearEventsWithTheOtherCollider) {
    Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto& bot = Sphere("Bot", {5, 0, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Take(), Lines{});
    bot.transform().SetLocalPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone enter Bot", "Bot enter Zone"}));
    // Still objects keep their contact (Bullet does not retest them; their points stay valid).
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_EQ(Take(), (Lines{"Zone stay Bot", "Bot stay Zone"}));
    }
    bot.transform().SetLocalPosition({5, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone exit Bot", "Bot exit Zone"}));
    Step();
    EXPECT_EQ(Take(), Lines{});
}

// Within Bullet's contact margin (0.02) but apart: no contact.
TEST_F(PhysicsTest, MarginIsNotContact) {
    struct Case {
        const char* name;
        float gap;
        bool touching;
    };
    const Case cases[] = {
        {"apart 0.01", 0.01f, false}, {"apart 0.003", 0.003f, false}, {"overlap 0.01", -0.01f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& box = Box("Box", {0, 0, 0}, {1, 1, 1}, true);
        // Half edge 0.5 plus radius 0.5 puts the surfaces exactly c.gap apart, for instance a
        // centre at x = 1.01 for a gap of 0.01. A negative gap makes them overlap.
        auto& sphere = Sphere("Ball", {0.5f + 0.5f + c.gap, 0, 0}, 0.5f, false);
        // A second pair, sphere against sphere, with the same gap along z. It stands far enough
        // from the box pair for the two not to touch each other.
        auto& sphere2 = Sphere("Ball2", {0, 0, 2.0f + 0.5f + 0.5f + c.gap}, 0.5f, true);
        auto& other = Sphere("Ball3", {0, 0, 2.0f}, 0.5f, false);
        Step(2);
        Lines lines = Take();
        const bool boxTouch = std::find(lines.begin(), lines.end(), "Box enter Ball") != lines.end();
        const bool sphereTouch = std::find(lines.begin(), lines.end(), "Ball2 enter Ball3") != lines.end();
        EXPECT_EQ(boxTouch, c.touching);
        EXPECT_EQ(sphereTouch, c.touching);
        // The casts give the box and the spheres one common pointer type, which the braced list
        // needs for its element type to be deduced.
        for (engine::Collider* col :
             {static_cast<engine::Collider*>(&box), static_cast<engine::Collider*>(&sphere),
              static_cast<engine::Collider*>(&sphere2), static_cast<engine::Collider*>(&other)})
            eng().Destroy(col->gameObject());
        Step();
        // Drops the events of this case, including the Exit lines from destroying objects in
        // contact, so that the next case starts with an empty log.
        Take();
    }
}

TEST_F(PhysicsTest, SolidPairsNeverNotify) {
    Box("A", {0, 0, 0}, {1, 1, 1}, false);
    Sphere("B", {0.2f, 0, 0}, 0.5f, false);
    Step(3);
    EXPECT_EQ(Take(), Lines{});
    // The two shapes overlap, yet a pair without a trigger is not counted as a contact either.
    EXPECT_EQ(world().contactPairCount(), 0u);
}

TEST_F(PhysicsTest, TriggerBecomingSolidStopsAndSolidBecomingTriggerStarts) {
    auto& magnet = Sphere("Magnet", {0, 0, 0}, 1.0f, true);
    Box("Part", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, false);
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet enter Part", "Part enter Magnet"}));
    magnet.SetIsTrigger(false);  // the magnet is full
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet exit Part", "Part exit Magnet"}));
    Step(3);
    EXPECT_EQ(Take(), Lines{});
    magnet.SetIsTrigger(true);  // room again
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet enter Part", "Part enter Magnet"}));
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet stay Part", "Part stay Magnet"}));
}

TEST_F(PhysicsTest, ChangingBoxCenterAndSizeAtRunTime) {
    auto& magnetBox = Box("Magnet", {0, 0, 0}, {1, 1, 1}, true);
    Sphere("DropArea", {3, 0, 0}, 0.5f, false);
    Step();
    EXPECT_EQ(Take(), Lines{});
    magnetBox.SetCenter({2.0f, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet enter DropArea", "DropArea enter Magnet"}));
    magnetBox.SetCenter({0, 0, 0});
    magnetBox.SetSize({4.0f, 0.5f, 0.5f});  // reaches x = 2, sphere starts at 2.5
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet exit DropArea", "DropArea exit Magnet"}));
    magnetBox.SetSize({5.2f, 0.5f, 0.5f});  // reaches 2.6
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet enter DropArea", "DropArea enter Magnet"}));
}

TEST_F(PhysicsTest, LeavingObjectsEndContactsWithExit) {
    // Each way of leaving differs in when the contact ends and in whether the part can still hear
    // it.
    struct Case {
        const char* name;
        int how;  // 0 deactivate, 1 disable the collider, 2 destroy the object, 3 destroy the collider
    };
    for (const Case& c : {Case{"deactivate", 0}, Case{"disable collider", 1}, Case{"destroy object", 2},
                          Case{"destroy collider", 3}}) {
        SCOPED_TRACE(c.name);
        auto& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
        auto& part = Sphere("Part", {0, 0, 0}, 0.3f, false);
        Step();
        // A fatal check, since the lines expected after leaving make sense only if the contact had
        // begun.
        ASSERT_EQ(Take(), (Lines{"Zone enter Part", "Part enter Zone"}));
        switch (c.how) {
            case 0:
                part.gameObject().SetActive(false);
                break;
            case 1:
                part.SetEnabled(false);
                break;
            case 2:
                eng().Destroy(part.gameObject());
                break;
            case 3:
                eng().Destroy(part);
                break;
        }
        Step();
        // Destroy waits for the end of the frame, so that frame's step still has the contact. The part's
        // own components are off (inactive or destroyed) except when only the collider went.
        Lines expected;
        // Deactivating or disabling acts before the step, so there is no Stay. Case 3 gives Zone
        // stay, Part stay, Zone exit, Part exit, while case 0 gives just Zone exit.
        if (c.how >= 2) expected = {"Zone stay Part", "Part stay Zone"};
        expected.push_back("Zone exit Part");
        if (c.how == 1 || c.how == 3) expected.push_back("Part exit Zone");
        EXPECT_EQ(Take(), expected);
        Step(2);
        EXPECT_EQ(Take(), Lines{});
        // Coming back while still overlapping is a new contact and starts with Enter.
        if (c.how == 0) {
            part.gameObject().SetActive(true);
            Step();
            EXPECT_EQ(Take(), (Lines{"Zone enter Part", "Part enter Zone"}));
        }
        if (c.how == 1) {
            part.SetEnabled(true);
            Step();
            EXPECT_EQ(Take(), (Lines{"Zone enter Part", "Part enter Zone"}));
        }
        eng().Destroy(zone.gameObject());
        // In cases 2 and 3 the collider behind `part` has been destroyed, so the reference must
        // not be used any more.
        if (c.how < 2) eng().Destroy(part.gameObject());
        Step();
        Take();
        EXPECT_EQ(world().contactPairCount(), 0u);
    }
}

// A handler that deactivates or destroys things mid-delivery: no stale calls, Enter always closed by Exit.
TEST_F(PhysicsTest, HandlersMayDeactivateAndDestroy) {
    // Acts inside the Enter callback, while the world is still delivering the events of that step,
    // with the second bot's Enter possibly still to come.
    struct Killer final : engine::Component {
        bool destroy = false;
        void OnTriggerEnter(engine::Collider& other) override {
            if (destroy)
                engine().Destroy(other.gameObject());
            else
                other.gameObject().SetActive(false);
        }
    };
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroy" : "deactivate");
        auto& trap = Box("Trap", {0, 0, 0}, {2, 2, 2}, true);
        trap.gameObject().AddComponent<Killer>().destroy = destroy;
        // Both bots lie inside the trap, 0.4 apart, so two contacts start in the same step and
        // removing one bot must not lose the other's Enter.
        Sphere("Bot1", {0.5f, 0, 0}, 0.3f, false);
        Sphere("Bot2", {-0.5f, 0, 0}, 0.3f, false);
        // A deactivated bot's Exit comes after the next step; a destroyed one's when it is destroyed at
        // the end of the frame. Either way: one Enter, then one Exit, and no Stay in between.
        Step(2);
        Lines lines = Take();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Trap enter Bot1"), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Trap enter Bot2"), 1);
        // Find returns the end when a line is missing, so a lost Enter would give the largest
        // index and fail here.
        EXPECT_LT(std::find(lines.begin(), lines.end(), "Trap enter Bot1") - lines.begin(),
                  std::find(lines.begin(), lines.end(), "Trap exit Bot1") - lines.begin());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Trap exit Bot1"), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Trap exit Bot2"), 1);
        // Searches for the word in whole lines, so a Stay heard by a bot counts as well as one
        // heard by the trap.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("stay") != std::string::npos; }),
                  0);
        Step();
        EXPECT_EQ(Take(), Lines{});
        eng().Destroy(trap.gameObject());
        Step();
    }
}

TEST_F(PhysicsTest, SameObjectAndSameBodyDoNotNotifyEachOther) {
    auto& car = Object("Car", {0, 0, 0});
    car.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(1.0f));
    car.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 2.0f).SetIsTrigger(true);
    auto& arm = scene().CreateGameObject("Arm", &car.transform());
    arm.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.5f).SetIsTrigger(true);
    Step(2);
    // The arm is another object: it meets the car's box and sphere (no Rigidbody joins them).
    Lines lines = Take();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Car enter Arm"), 2);
    auto& rb = car.AddComponent<engine::Rigidbody>();
    rb.isKinematic = true;
    Step();
    EXPECT_EQ(Take(), (Lines{"Car exit Arm", "Car exit Arm"}));
}

TEST_F(PhysicsTest, ParentedColliderFollowsItsParent) {
    auto& vehicle = Object("Vehicle", {0, 0, 0}, false);
    auto& magnet = scene().CreateGameObject("Magnet", &vehicle.transform());
    magnet.transform().SetLocalPosition({0, 0, 2});
    magnet.AddComponent<Recorder>(log);
    magnet.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.5f).SetIsTrigger(true);
    Box("Part", {10, 0, 2}, {1, 1, 1}, false);
    Step();
    EXPECT_EQ(Take(), Lines{});
    vehicle.transform().SetLocalPosition({10, 0, 0});
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet enter Part", "Part enter Magnet"}));
    vehicle.transform().SetEulerAngles({0, 90, 0});  // the magnet swings to +x of the vehicle: (12, 0, 0)
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet exit Part", "Part exit Magnet"}));
}

TEST_F(PhysicsTest, LayerCollisionMatrix) {
    auto& zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto& bot = Sphere("Bot", {0, 0, 0}, 0.5f, false);
    zone.gameObject().SetLayer(8);
    bot.gameObject().SetLayer(9);
    world().IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped, because the setting has to hold for both orders.
    EXPECT_TRUE(world().GetIgnoreLayerCollision(9, 8));
    Step(2);
    EXPECT_EQ(Take(), Lines{});
    world().IgnoreLayerCollision(8, 9, false);
    // Nothing has moved; lifting the rule is enough for the existing overlap to start with Enter.
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone enter Bot", "Bot enter Zone"}));
    bot.gameObject().SetLayer(10);
    // The bot is in contact when its layer pair becomes ignored, so the step has to close that
    // contact with Exit.
    world().IgnoreLayerCollision(8, 10);
    Step();
    EXPECT_EQ(Take(), (Lines{"Zone exit Bot", "Bot exit Zone"}));
    engine::Log::Capture cap;
    world().IgnoreLayerCollision(8, 40);
    EXPECT_TRUE(cap.Contains("layers are 0..31", LogLevel::Warning));
}

TEST_F(PhysicsTest, DegenerateShapesWarnAndMakeNoContact) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        glm::vec3 boxSize;
        float radius;
        glm::vec3 position;
        const char* warning;
    };
    const Case cases[] = {
        {"zero box edge", {1, 0, 1}, 0.5f, {0, 0, 0}, "BoxCollider on \"Zone\": size"},
        {"negative box edge", {1, -1, 1}, 0.5f, {0, 0, 0}, "must be positive and finite"},
        {"NaN box edge", {1, nan, 1}, 0.5f, {0, 0, 0}, "must be positive and finite"},
        {"zero radius", {1, 1, 1}, 0.0f, {0, 0, 0}, "SphereCollider on \"Ball\": radius"},
        {"negative radius", {1, 1, 1}, -2.0f, {0, 0, 0}, "SphereCollider on \"Ball\": radius"},
        {"NaN position", {1, 1, 1}, 0.5f, {nan, 0, 0}, "position or rotation is not finite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::Capture cap;
        auto& zone = Box("Zone", {0, 0, 0}, c.boxSize, true);
        auto& ball = Sphere("Ball", c.position, c.radius, false);
        Step(3);
        EXPECT_EQ(Take(), Lines{});
        EXPECT_TRUE(cap.Contains(c.warning, LogLevel::Warning));
        EXPECT_EQ(cap.Count(LogLevel::Warning), 1u);  // once, not every step
        EXPECT_TRUE(world().OverlapSphere({0, 0, 0}, 0.1f).size() <= 1u);
        // Fixed: contacts begin.
        zone.SetSize({1, 1, 1});
        ball.SetRadius(0.5f);
        ball.transform().SetLocalPosition({0, 0, 0});
        Step();
        EXPECT_EQ(Take(), (Lines{"Zone enter Ball", "Ball enter Zone"}));
        eng().Destroy(zone.gameObject());
        eng().Destroy(ball.gameObject());
        Step();
        Take();
    }
}

TEST_F(PhysicsTest, ZeroScaleIsDegenerate) {
    engine::Log::Capture cap;
    auto& zone = Box("Zone", {0, 0, 0}, {1, 1, 1}, true);
    zone.transform().SetLocalScale({1, 0, 1});
    Sphere("Ball", {0, 0, 0}, 0.5f, false);
    Step(2);
    EXPECT_EQ(Take(), Lines{});
    EXPECT_TRUE(cap.Contains("must be positive and finite", LogLevel::Warning));
}

// Switching the trigger flag every step must not leave stale contacts or allocate unbounded state.
TEST_F(PhysicsTest, ManyTogglesKeepPairsConsistent) {
    auto& magnet = Sphere("Magnet", {0, 0, 0}, 1.0f, true, false);
    for (int i = 0; i < 20; ++i)
        Box("Part" + std::to_string(i), {0.1f * i, 0, 0}, {0.2f, 0.2f, 0.2f}, false, false);
    Step();
    EXPECT_EQ(world().contactPairCount(), 12u);  // parts 0..11 (near faces at x <= 1) reach the unit sphere
    for (int i = 0; i < 10; ++i) {
        magnet.SetIsTrigger((i % 2) == 1);
        Step();
        EXPECT_EQ(world().contactPairCount(), magnet.isTrigger() ? 12u : 0u);
    }
}

// Components without a Stay handler drop out of Stay delivery; that must not cost a handler on the same
// object a single Stay, nor one added while the contact lasts, nor anyone's Enter or Exit.
TEST_F(PhysicsTest, StayReachesEveryHandlerBesideComponentsWithoutOne) {
    struct EnterExitOnly final : engine::Component {
        int enters = 0, exits = 0;
        void OnTriggerEnter(engine::Collider&) override { ++enters; }
        void OnTriggerExit(engine::Collider&) override { ++exits; }
    };
    struct Plain final : engine::Component {};
    Box("Wall", {0, 0, 0}, {1, 1, 1}, false, false);
    auto& magnet = Sphere("Magnet", {0.8f, 0, 0}, 0.5f, true, false);
    engine::GameObject& go = magnet.gameObject();
    go.AddComponent<Plain>();
    auto& edges = go.AddComponent<EnterExitOnly>();
    go.AddComponent<Recorder>(log);
    Step(4);  // Enter, then three Stays
    EXPECT_EQ(Take(), (Lines{"Magnet enter Wall", "Magnet stay Wall", "Magnet stay Wall", "Magnet stay Wall"}));
    go.AddComponent<Recorder>(log);  // joins while the contact lasts: hears the Stays from now on
    Step(2);
    EXPECT_EQ(Take(), (Lines{"Magnet stay Wall", "Magnet stay Wall", "Magnet stay Wall", "Magnet stay Wall"}));
    {
        glm::vec3 edited = magnet.transform().localPosition();
        edited.x = 3.0f;
        magnet.transform().SetLocalPosition(edited);
    }
    Step();
    EXPECT_EQ(Take(), (Lines{"Magnet exit Wall", "Magnet exit Wall"}));
    EXPECT_EQ(edges.enters, 1);
    EXPECT_EQ(edges.exits, 1);
}

// A side of a contact where no component hears Stay is passed over. Who hears changes as handlers
// join (also from inside another handler, with contacts of the step still to come), go, are
// disabled, and as colliders join or leave a body: after every change each Stay reaches exactly the
// handlers that handing every Stay to every receiver reaches.
TEST_F(PhysicsTest, StaysReachEveryHandlerAsHandlersComeAndGo) {
    struct Plain final : engine::Component {};
    // Gives `target` a recorder from inside its first Stay.
    struct Joiner final : engine::Component {
        engine::GameObject* target = nullptr;
        Lines* log = nullptr;
        void OnTriggerStay(engine::Collider&) override {
            if (target) target->AddComponent<Recorder>(*log);
            target = nullptr;
        }
    };
    engine::GameObject& zone = Box("Zone", {0, 0, 0}, {10, 2, 10}, true, false).gameObject();
    zone.AddComponent<Plain>();
    engine::GameObject& body = Object("Body", {0, 0, 0}, false);
    body.AddComponent<engine::Rigidbody>().isKinematic = true;
    engine::GameObject& p1 = Sphere("P1", {-2, 0, 0}, 0.3f, false, false).gameObject();
    p1.transform().SetParent(&body.transform(), true);
    engine::GameObject& p2 = Sphere("P2", {2, 0, 0}, 0.3f, false, false).gameObject();
    Step(2);
    ASSERT_EQ(Take(), Lines{});

    Recorder* zoneRecorder = nullptr;
    Recorder* p2Recorder = nullptr;
    struct Case {
        const char* change;
        std::function<void()> apply;
        Lines expected;  // one step after the change, contacts (Zone, P1) then (Zone, P2)
    };
    const Case cases[] = {
        {"nobody hears", [] {}, {}},
        {"P2 hears", [&] { p2Recorder = &p2.AddComponent<Recorder>(log); }, {"P2 stay Zone"}},
        {"the zone hears", [&] { zoneRecorder = &zone.AddComponent<Recorder>(log); },
         {"Zone stay P1", "Zone stay P2", "P2 stay Zone"}},
        {"P1's body hears", [&] { body.AddComponent<Recorder>(log); },
         {"Zone stay P1", "Body stay Zone", "Zone stay P2", "P2 stay Zone"}},
        {"a component without a handler joins P1", [&] { p1.AddComponent<Plain>(); },
         {"Zone stay P1", "Body stay Zone", "Zone stay P2", "P2 stay Zone"}},
        {"the zone's handler goes", [&] { eng().Destroy(*zoneRecorder); },
         {"Body stay Zone", "P2 stay Zone"}},
        {"the zone's handler is gone", [] {}, {"Body stay Zone", "P2 stay Zone"}},
        {"P2's handler is disabled", [&] { p2Recorder->SetEnabled(false); }, {"Body stay Zone"}},
        {"P1's first Stay gives the zone a handler",
         [&] {
             auto& joiner = p1.AddComponent<Joiner>();
             joiner.target = &zone;
             joiner.log = &log;
         },
         {"Body stay Zone", "Zone stay P2"}},
        {"the step after", [] {}, {"Zone stay P1", "Body stay Zone", "Zone stay P2"}},
        {"P2's handler goes", [&] { eng().Destroy(*p2Recorder); }, {"Zone stay P1", "Body stay Zone", "Zone stay P2"}},
        // A component made anywhere has every side looked at again: P2 is found to hear nothing.
        {"P1 leaves the body", [&] { p1.transform().SetParent(nullptr, true); p1.AddComponent<Plain>(); },
         {"Zone stay P1", "Zone stay P2"}},
        {"P2 joins the body", [&] { p2.transform().SetParent(&body.transform(), true); },
         {"Zone stay P1", "Zone stay P2", "Body stay Zone"}},
        {"P2 hears again", [&] { p2.AddComponent<Recorder>(log); },
         {"Zone stay P1", "Zone stay P2", "P2 stay Zone", "Body stay Zone"}},
    };
    for (const Case& c : cases) {
        c.apply();
        Step();
        EXPECT_EQ(Take(), c.expected) << c.change;
    }
}

// A collider that takes the slot of one that just left, at the same place, touches what the old one
// touched: Bullet reports the very same pairs in the very same order as before, yet the contact is a
// new one (an Enter), never the old one's Stay; the same holds for a collider switched off and on.
TEST_F(PhysicsTest, ANewColliderInAnOldSlotEntersWhereTheOldOneStayed) {
    Box("Zone", {0, 0, 0}, {10, 2, 10}, true);
    Sphere("Q", {-2, 0, 0}, 0.3f, false);
    engine::GameObject* part = &Sphere("P1", {1, 0, 0}, 0.3f, false).gameObject();
    Step(2);
    Take();
    struct Case {
        const char* change;
        std::function<void()> apply;
        Lines expected;
    };
    const Case cases[] = {
        {"steady", [] {}, {"Zone stay Q", "Q stay Zone", "Zone stay P1", "P1 stay Zone"}},
        // (its own recorder goes with it)
        {"P1 goes at the end of the frame", [&] { eng().Destroy(*part); },
         {"Zone stay Q", "Q stay Zone", "Zone stay P1", "P1 stay Zone", "Zone exit P1"}},
        {"P2 takes its slot and place", [&] { part = &Sphere("P2", {1, 0, 0}, 0.3f, false).gameObject(); },
         {"Zone enter P2", "P2 enter Zone", "Zone stay Q", "Q stay Zone"}},
        {"steady again", [] {}, {"Zone stay Q", "Q stay Zone", "Zone stay P2", "P2 stay Zone"}},
        {"P2 is switched off and on within the frame",
         [&] {
             part->SetActive(false);
             part->SetActive(true);
         },
         {"Zone exit P2", "P2 exit Zone", "Zone enter P2", "P2 enter Zone", "Zone stay Q", "Q stay Zone"}},
        {"steady at last", [] {}, {"Zone stay Q", "Q stay Zone", "Zone stay P2", "P2 stay Zone"}},
    };
    for (const Case& c : cases) {
        c.apply();
        Step();
        EXPECT_EQ(Take(), c.expected) << c.change;
    }
}

// Steps whose contacts are those of the step before deliver the same Stays in the same order (by
// creation of the colliders, whatever slots they took) as steps after a change; an Exit and an Enter
// in one step, and the steady steps after them, each give what the change calls for.
TEST_F(PhysicsTest, SteadyContactsKeepTheirOrderAcrossChanges) {
    // Two colliders made and destroyed first, so later ones reuse their slots out of creation order.
    auto& early1 = Sphere("Early1", {50, 0, 0}, 0.3f, false, false);
    auto& early2 = Sphere("Early2", {60, 0, 0}, 0.3f, false, false);
    Step();
    eng().Destroy(early1.gameObject());
    eng().Destroy(early2.gameObject());
    Step();
    Box("Zone", {0, 0, 0}, {10, 2, 10}, true);
    auto& p0 = Sphere("P0", {-2, 0, 0}, 0.3f, false);
    auto& p1 = Sphere("P1", {0, 0, 0}, 0.3f, false);
    Sphere("P2", {2, 0, 0}, 0.3f, false);
    Step();
    Take();
    auto stays = [](std::initializer_list<const char*> parts) {
        Lines out;
        for (const char* p : parts) {
            out.push_back(std::string("Zone stay ") + p);
            out.push_back(std::string(p) + " stay Zone");
        }
        return out;
    };
    for (int i = 0; i < 3; ++i) {
        Step();
        EXPECT_EQ(Take(), stays({"P0", "P1", "P2"})) << "steady step " << i;
    }
    // P1 leaves and a new P3 comes in within one step.
    p1.transform().SetLocalPosition({30, 0, 0});
    Sphere("P3", {0, 0, 3}, 0.3f, false);
    Step();
    Lines expected{"Zone exit P1", "P1 exit Zone", "Zone enter P3", "P3 enter Zone"};
    for (const std::string& line : stays({"P0", "P2"})) expected.push_back(line);
    EXPECT_EQ(Take(), expected);
    Step();
    EXPECT_EQ(Take(), stays({"P0", "P2", "P3"}));
    // P1 comes back; a step later P0 leaves by having its collider disabled.
    p1.transform().SetLocalPosition({0, 0, 0});
    Step();
    expected = {"Zone enter P1", "P1 enter Zone"};
    for (const std::string& line : stays({"P0", "P2", "P3"})) expected.push_back(line);
    EXPECT_EQ(Take(), expected);
    Step();
    EXPECT_EQ(Take(), stays({"P0", "P1", "P2", "P3"}));
    p0.SetEnabled(false);
    Step();
    expected = {"Zone exit P0", "P0 exit Zone"};
    for (const std::string& line : stays({"P1", "P2", "P3"})) expected.push_back(line);
    EXPECT_EQ(Take(), expected);
    Step();
    EXPECT_EQ(Take(), stays({"P1", "P2", "P3"}));
}

}  // namespace
}  // namespace physics_test
