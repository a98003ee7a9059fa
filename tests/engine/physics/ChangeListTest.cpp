// The physics world looks only at colliders that may have changed since its last sync (told by the
// transforms' change list, the collider setters, registration and its own bookkeeping). Whatever was
// skipped must still be what a sync of everything would give Bullet: after each change in the table,
// every registered collider's synced volume, trigger flag and layer are bit for bit those computed
// afresh from its fields and transforms.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::Collider;
using engine::ColliderWorldShape;
using engine::GameObject;
using engine::Transform;

bool SameBits(const ColliderWorldShape& a, const ColliderWorldShape& b) {
    return a.shape == b.shape && a.validShape == b.validShape && a.validPose == b.validPose &&
           std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0 &&
           std::memcmp(&a.halfExtents, &b.halfExtents, sizeof a.halfExtents) == 0 &&
           std::memcmp(&a.radius, &b.radius, sizeof a.radius) == 0;
}

// Moves its object in Update (after this frame's sync, so the transform is on the change list) and
// destroys it: the object is freed at the end of the frame while still listed.
class MoveThenDestroy final : public engine::Component {
public:
    void Update() override {
        transform().SetLocalPosition(transform().localPosition() + glm::vec3(1.0f, 0.0f, 0.0f));
        engine().Destroy(gameObject());
    }
};

class ChangeListTest : public PhysicsTest {
protected:
    GameObject& Node(const char* name, Transform* parent, const glm::vec3& position) {
        GameObject& go = scene().CreateGameObject(name, parent);
        go.transform().SetLocalPosition(position);
        return go;
    }

    // Colliders whose synced state is not the fresh one (registered ones only).
    std::vector<std::string> Stale() {
        std::vector<std::string> stale;
        for (Collider* c : colliders) {
            if (!c || !c->registered()) continue;
            engine::PhysicsWorld::SyncedCollider synced;
            if (!world().Synced(*c, synced)) {
                stale.push_back(c->gameObject().name + " (not in this world)");
                continue;
            }
            if (!SameBits(synced.shape, c->ComputeWorldShape()) || synced.trigger != c->isTrigger() ||
                synced.layer != c->gameObject().layer())
                stale.push_back(c->gameObject().name);
        }
        return stale;
    }

    std::vector<Collider*> colliders;
};

TEST_F(ChangeListTest, EverySkippedColliderIsWhatASyncOfEverythingGives) {
    // Rig > Arm > Hand (box trigger) and Arm > Finger (sphere); Lone (sphere); a falling crate (a
    // dynamic body the world writes back); still boxes; transforms without colliders to move things under.
    GameObject& rig = Node("Rig", nullptr, {0.0f, 1.0f, 0.0f});
    GameObject& arm = Node("Arm", &rig.transform(), {1.0f, 0.0f, 0.0f});
    GameObject& hand = Node("Hand", &arm.transform(), {0.5f, 0.0f, 0.0f});
    auto& handBox = hand.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(0.4f));
    handBox.SetIsTrigger(true);
    GameObject& finger = Node("Finger", &arm.transform(), {0.0f, 0.5f, 0.0f});
    auto& fingerBall = finger.AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.2f);
    auto& lone = Sphere("Lone", {5.0f, 0.0f, 0.0f}, 0.5f, true, false);
    GameObject& crate = Node("Crate", nullptr, {-5.0f, 3.0f, 0.0f});
    auto& crateBox = crate.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(1.0f));
    crate.AddComponent<engine::Rigidbody>();
    GameObject& other = Node("Other", nullptr, {0.0f, 0.0f, 7.0f});
    GameObject& carrier = Node("Carrier", nullptr, {0.0f, -2.0f, 0.0f});
    colliders = {&handBox, &fingerBall, &lone, &crateBox};
    for (int i = 0; i < 6; ++i)
        colliders.push_back(
            &Box("Still" + std::to_string(i), {float(i) * 3.0f, -4.0f, 2.0f}, glm::vec3(1.0f), i % 2));
    GameObject* doomed = nullptr;
    GameObject* added = nullptr;
    Step();
    world().SyncTransforms();
    ASSERT_EQ(Stale(), std::vector<std::string>{});

    struct Change {
        const char* name;
        std::function<void()> apply;
        bool visible;  // changes what a collider should be synced as (so a dropped notice shows)
    };
    const Change changes[] = {
        {"the collider's own transform moves",
         [&] {
             hand.transform().SetLocalPosition({0.7f, 0.0f, 0.0f});
         },
         true},
        {"its parent turns",
         [&] {
             arm.transform().SetLocalRotation(Transform::Euler({0, 30, 0}));
         },
         true},
        {"its grandparent moves",
         [&] {
             rig.transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
         },
         true},
        {"its grandparent scales", [&] { rig.transform().SetLocalScale(glm::vec3(1.5f)); }, true},
        {"the same bits written again",
         [&] {
             hand.transform().SetLocalPosition(hand.transform().localPosition());
             rig.transform().SetLocalScale(rig.transform().localScale());
             EXPECT_TRUE(Transform::physicsChanges().empty()) << "a write of the same bits is no change";
         },
         false},
        {"a world pose setter on the parent",
         [&] {
             arm.transform().SetPosition({2.0f, 2.0f, 1.0f});
         },
         true},
        {"the parent moves under a transform without colliders",
         [&] { arm.transform().SetParent(&other.transform(), false); }, true},
        {"that new parent moves",
         [&] {
             other.transform().SetLocalPosition({1.0f, 0.0f, 9.0f});
         },
         true},
        {"the old grandparent moves (no longer above)",
         [&] {
             rig.transform().SetLocalPosition({4.0f, 4.0f, 4.0f});
         },
         false},
        {"under a new top level that moves in the same frame",
         [&] {
             other.transform().SetParent(&carrier.transform(), false);
             carrier.transform().SetLocalRotation(Transform::Euler({0, 0, 20}));
         },
         true},
        {"the new top level moves again",
         [&] {
             carrier.transform().SetLocalPosition({0.0f, -3.0f, 1.0f});
         },
         true},
        {"sibling order", [&] { finger.transform().SetSiblingIndex(0); }, false},
        {"the collider becomes a root keeping its world pose",
         [&] { hand.transform().SetParent(nullptr, true); }, false},
        {"and moves as a root",
         [&] {
             hand.transform().SetLocalPosition({3.0f, 3.0f, 3.0f});
         },
         true},
        {"a centre",
         [&] {
             fingerBall.SetCenter({0.0f, 0.1f, 0.0f});
         },
         true},
        {"a box size",
         [&] {
             handBox.SetSize({0.4f, 0.8f, 0.4f});
         },
         true},
        {"a radius", [&] { lone.SetRadius(0.75f); }, true},
        {"the trigger flag", [&] { fingerBall.SetIsTrigger(true); }, true},
        {"a still box's trigger flag", [&] { colliders[4]->SetIsTrigger(true); }, true},
        {"a layer", [&] { lone.gameObject().SetLayer(3); }, true},
        {"deactivated, moved and activated again",
         [&] {
             other.SetActive(false);
             other.transform().SetLocalPosition({-1.0f, 0.0f, 9.0f});
             carrier.transform().SetLocalPosition({0.0f, -1.0f, 1.0f});
             other.SetActive(true);
         },
         false},  // registration syncs at once
        {"deactivated", [&] { carrier.SetActive(false); }, false},
        {"moved while inactive",
         [&] {
             carrier.transform().SetLocalPosition({2.0f, -1.0f, 1.0f});
         },
         false},
        {"activated again", [&] { carrier.SetActive(true); }, false},
        {"a new collider under a moving level",
         [&] {
             added = &Node("Added", &finger.transform(), {0.0f, 0.2f, 0.0f});
             colliders.push_back(&added->AddComponent<engine::SphereCollider>(glm::vec3(0.0f), 0.1f));
             finger.transform().SetLocalPosition({0.0f, 0.6f, 0.0f});
         },
         true},
        {"a listed collider destroyed",
         [&] {
             doomed = &Node("Doomed", &arm.transform(), {0.0f, 0.0f, 1.0f});
             doomed->AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(0.3f));
             doomed->AddComponent<MoveThenDestroy>();
         },
         false},
        {"the world moves the body only", [] {}, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.apply();
        if (c.visible) {
            EXPECT_FALSE(Stale().empty()) << "the change shows before the sync";
        }
        world().SyncTransforms();
        EXPECT_EQ(Stale(), std::vector<std::string>{}) << "after SyncTransforms";
        Step();
        // The step wrote the falling crate back; the next sync must pick that up too.
        world().SyncTransforms();
        EXPECT_EQ(Stale(), std::vector<std::string>{}) << "after a step";
    }
    EXPECT_LT(crate.transform().position().y, 2.0f) << "the crate fell: the world wrote its body back";
}

}  // namespace
}  // namespace physics_test
