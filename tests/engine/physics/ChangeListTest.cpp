// The physics world looks only at colliders that may have changed since its last sync (told by the
// transforms' change list, the collider setters, registration and its own bookkeeping). Whatever it
// skipped must be what a world that looks at everything has: the same scene is built in two engines,
// one world syncing every collider at every sync, and after each change in the table every collider's
// synced volume, trigger flag, layer and Bullet state (in the world, awake) are bit for bit the same
// in both, and the volumes are those computed afresh from the fields and transforms.
#include <cstring>
#include <functional>
#include <memory>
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

// One engine on a headless clock of one fixed step per frame, an empty scene, and the test's scene in it:
// Rig > Arm > Hand (box trigger) and Arm > Finger (sphere); Lone (sphere trigger); a falling crate (a
// dynamic body the world writes back); still boxes; transforms without colliders to move things under.
struct World {
    engine::HeadlessPlatform platform{[] {
        engine::HeadlessPlatform::Options o;
        o.frameSeconds = 0.02;
        return o;
    }()};
    engine::Engine eng{platform, engine::EngineConfig{MAGBOTS_ASSET_DIR}};
    GameObject *rig, *arm, *hand, *finger, *other, *carrier, *crate;
    engine::BoxCollider* handBox;
    engine::SphereCollider *fingerBall, *lone;
    std::vector<Collider*> colliders;  // null once destroyed

    explicit World(bool syncEverything) {
        eng.scenes().Register(0, "Physics", [](engine::Scene&) {});
        eng.scenes().LoadScene(0);
        eng.Run(0.0);
        physics().syncEveryCollider = syncEverything;
        rig = &Node("Rig", nullptr, {0.0f, 1.0f, 0.0f});
        arm = &Node("Arm", rig, {1.0f, 0.0f, 0.0f});
        hand = &Node("Hand", arm, {0.5f, 0.0f, 0.0f});
        handBox = &Add<engine::BoxCollider>(*hand, glm::vec3(0.0f), glm::vec3(0.4f));
        handBox->SetIsTrigger(true);
        finger = &Node("Finger", arm, {0.0f, 0.5f, 0.0f});
        fingerBall = &Add<engine::SphereCollider>(*finger, glm::vec3(0.0f), 0.2f);
        lone = &Add<engine::SphereCollider>(Node("Lone", nullptr, {5.0f, 0.0f, 0.0f}), glm::vec3(0.0f), 0.5f);
        lone->SetIsTrigger(true);
        crate = &Node("Crate", nullptr, {-5.0f, 3.0f, 0.0f});
        Add<engine::BoxCollider>(*crate, glm::vec3(0.0f), glm::vec3(1.0f));
        crate->AddComponent<engine::Rigidbody>();
        other = &Node("Other", nullptr, {0.0f, 0.0f, 7.0f});
        carrier = &Node("Carrier", nullptr, {0.0f, -2.0f, 0.0f});
        for (int i = 0; i < 6; ++i) {
            GameObject& still =
                Node(("Still" + std::to_string(i)).c_str(), nullptr, {float(i) * 3.0f, -4.0f, 2.0f});
            Add<engine::BoxCollider>(still, glm::vec3(0.0f), glm::vec3(1.0f)).SetIsTrigger(i % 2 == 1);
        }
    }
    engine::Scene& scene() { return eng.activeScene(); }
    engine::PhysicsWorld& physics() { return scene().System<engine::PhysicsWorld>(); }
    GameObject& Node(const char* name, GameObject* parent, const glm::vec3& position) {
        GameObject& go = scene().CreateGameObject(name, parent ? &parent->transform() : nullptr);
        go.transform().SetLocalPosition(position);
        return go;
    }
    template <class C, class... Args>
    C& Add(GameObject& go, Args&&... args) {
        C& c = go.AddComponent<C>(std::forward<Args>(args)...);
        colliders.push_back(&c);
        return c;
    }
    // Colliders whose synced volume, trigger flag or layer is not what their fields and transforms give.
    std::vector<std::string> Stale() {
        std::vector<std::string> stale;
        for (Collider* c : colliders) {
            engine::PhysicsWorld::SyncedCollider synced;
            if (!c || !physics().Synced(*c, synced)) continue;
            if (!SameBits(synced.shape, c->ComputeWorldShape()) || synced.trigger != c->isTrigger() ||
                synced.layer != c->gameObject().layer())
                stale.push_back(c->gameObject().name);
        }
        return stale;
    }
};

// Colliders whose synced state differs between the two worlds, or that one world has and the other not.
std::vector<std::string> Differences(World& a, World& b) {
    std::vector<std::string> out;
    EXPECT_EQ(a.colliders.size(), b.colliders.size());
    for (std::size_t i = 0; i < a.colliders.size() && i < b.colliders.size(); ++i) {
        engine::PhysicsWorld::SyncedCollider sa, sb;
        const bool ra = a.colliders[i] && a.physics().Synced(*a.colliders[i], sa);
        const bool rb = b.colliders[i] && b.physics().Synced(*b.colliders[i], sb);
        if (ra != rb || (ra && (!SameBits(sa.shape, sb.shape) || sa.trigger != sb.trigger ||
                                sa.layer != sb.layer || sa.inWorld != sb.inWorld || sa.active != sb.active)))
            out.push_back("collider " + std::to_string(i));
    }
    return out;
}

TEST(ChangeListTest, EverySkippedColliderIsWhatASyncOfEverythingGives) {
    auto tracked = std::make_unique<World>(false);
    auto everything = std::make_unique<World>(true);
    World* worlds[] = {tracked.get(), everything.get()};
    auto syncBoth = [&] {
        for (World* w : worlds) w->physics().SyncTransforms();
    };
    auto stepBoth = [&] {
        for (World* w : worlds) w->eng.Tick();
    };
    stepBoth();
    syncBoth();
    ASSERT_EQ(tracked->Stale(), std::vector<std::string>{});
    ASSERT_EQ(Differences(*tracked, *everything), std::vector<std::string>{});

    struct Change {
        const char* name;
        std::function<void(World&)> apply;
        bool visible;  // changes what a collider should be synced as (so a dropped notice shows)
    };
    const Change changes[] = {
        {"the collider's own transform moves",
         [](World& w) {
             w.hand->transform().SetLocalPosition({0.7f, 0.0f, 0.0f});
         },
         true},
        {"its parent turns",
         [](World& w) {
             w.arm->transform().SetLocalRotation(Transform::Euler({0, 30, 0}));
         },
         true},
        {"its grandparent moves",
         [](World& w) {
             w.rig->transform().SetLocalPosition({0.0f, 2.0f, 0.0f});
         },
         true},
        {"its grandparent scales", [](World& w) { w.rig->transform().SetLocalScale(glm::vec3(1.5f)); }, true},
        {"the same bits written again",
         [](World& w) {
             w.hand->transform().SetLocalPosition(w.hand->transform().localPosition());
             w.rig->transform().SetLocalScale(w.rig->transform().localScale());
             EXPECT_TRUE(Transform::physicsChanges().empty()) << "a write of the same bits is no change";
         },
         false},
        {"a world pose setter on the parent",
         [](World& w) {
             w.arm->transform().SetPosition({2.0f, 2.0f, 1.0f});
         },
         true},
        {"the parent moves under a transform without colliders",
         [](World& w) { w.arm->transform().SetParent(&w.other->transform(), false); }, true},
        {"that new parent moves",
         [](World& w) {
             w.other->transform().SetLocalPosition({1.0f, 0.0f, 9.0f});
         },
         true},
        {"the old grandparent moves (no longer above)",
         [](World& w) {
             w.rig->transform().SetLocalPosition({4.0f, 4.0f, 4.0f});
         },
         false},
        {"under a new top level that moves in the same frame",
         [](World& w) {
             w.other->transform().SetParent(&w.carrier->transform(), false);
             w.carrier->transform().SetLocalRotation(Transform::Euler({0, 0, 20}));
         },
         true},
        {"the new top level moves again",
         [](World& w) {
             w.carrier->transform().SetLocalPosition({0.0f, -3.0f, 1.0f});
         },
         true},
        {"sibling order", [](World& w) { w.finger->transform().SetSiblingIndex(0); }, false},
        {"the collider becomes a root keeping its world pose",
         [](World& w) { w.hand->transform().SetParent(nullptr, true); }, false},
        {"and moves as a root",
         [](World& w) {
             w.hand->transform().SetLocalPosition({3.0f, 3.0f, 3.0f});
         },
         true},
        {"a centre",
         [](World& w) {
             w.fingerBall->SetCenter({0.0f, 0.1f, 0.0f});
         },
         true},
        {"a box size",
         [](World& w) {
             w.handBox->SetSize({0.4f, 0.8f, 0.4f});
         },
         true},
        {"a radius", [](World& w) { w.lone->SetRadius(0.75f); }, true},
        {"the trigger flag", [](World& w) { w.fingerBall->SetIsTrigger(true); }, true},
        {"a still box's trigger flag", [](World& w) { w.colliders[4]->SetIsTrigger(true); }, true},
        {"a layer", [](World& w) { w.lone->gameObject().SetLayer(3); }, true},
        {"deactivated, moved and activated again",
         [](World& w) {
             w.other->SetActive(false);
             w.other->transform().SetLocalPosition({-1.0f, 0.0f, 9.0f});
             w.carrier->transform().SetLocalPosition({0.0f, -1.0f, 1.0f});
             w.other->SetActive(true);
         },
         false},  // registration syncs at once
        {"deactivated", [](World& w) { w.carrier->SetActive(false); }, false},
        {"moved while inactive",
         [](World& w) {
             w.carrier->transform().SetLocalPosition({2.0f, -1.0f, 1.0f});
         },
         false},
        {"activated again", [](World& w) { w.carrier->SetActive(true); }, false},
        {"a new collider under a moving level",
         [](World& w) {
             w.Add<engine::SphereCollider>(w.Node("Added", w.finger, {0.0f, 0.2f, 0.0f}), glm::vec3(0.0f),
                                           0.1f);
             w.finger->transform().SetLocalPosition({0.0f, 0.6f, 0.0f});
         },
         true},
        {"a listed collider destroyed",
         [](World& w) {
             GameObject& doomed = w.Node("Doomed", w.arm, {0.0f, 0.0f, 1.0f});
             doomed.AddComponent<engine::BoxCollider>(glm::vec3(0.0f), glm::vec3(0.3f));
             doomed.AddComponent<MoveThenDestroy>();
         },
         false},
        {"an object kept across loads (its collider goes to the other scene's world)",
         [](World& w) { w.eng.scenes().DontDestroyOnLoad(w.lone->gameObject()); }, false},
        {"the world moves the body only", [](World&) {}, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        for (World* w : worlds) c.apply(*w);
        if (c.visible) {
            EXPECT_FALSE(tracked->Stale().empty()) << "the change shows before the sync";
        }
        syncBoth();
        EXPECT_EQ(tracked->Stale(), std::vector<std::string>{}) << "after SyncTransforms";
        EXPECT_EQ(Differences(*tracked, *everything), std::vector<std::string>{}) << "after SyncTransforms";
        // Each step writes the falling crate back, and puts to sleep in Bullet what stopped changing.
        for (int frame = 0; frame < 2; ++frame) {
            stepBoth();
            EXPECT_EQ(Differences(*tracked, *everything), std::vector<std::string>{}) << "after a step";
        }
        syncBoth();
        EXPECT_EQ(tracked->Stale(), std::vector<std::string>{}) << "after a step";
        EXPECT_EQ(Differences(*tracked, *everything), std::vector<std::string>{}) << "after a step";
    }
    EXPECT_LT(tracked->crate->transform().position().y, 2.0f)
        << "the crate fell: the world wrote its body back";
}

}  // namespace
}  // namespace physics_test
