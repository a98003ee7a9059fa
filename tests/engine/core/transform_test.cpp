// Transform: world and local poses through parents, reparenting, sibling order, Euler angles, LookAt.
#include "core_test_util.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>
#include <functional>
#include <vector>

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/string_cast.hpp>

namespace coretest {
namespace {

using engine::GameObject;
using engine::Transform;

// Absolute tolerance for values that have passed through several float matrix and quaternion
// products.
constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float eps = kEps) {
    // Compares each component on its own. A NaN fails the comparison, so it is reported as a
    // mismatch with both vectors printed.
    if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << glm::to_string(a) << " vs " << glm::to_string(b);
}
// Same rotation (q and -q are the same turn).
::testing::AssertionResult SameRotation(const glm::quat& a, const glm::quat& b, float eps = kEps) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, and
    // the outer `abs` folds q and -q together. Because the cosine is flat near 1, an `eps` of 1e-4
    // accepts turns up to about 1.6 degrees apart.
    if (std::abs(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) - 1.0f) < eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << glm::to_string(a) << " vs " << glm::to_string(b);
}

// A local pose, relative to the parent if there is one, with `euler` in degrees.
struct Pose {
    glm::vec3 position;
    glm::vec3 euler;
    glm::vec3 scale;
};

class Transforms : public EngineTest {
protected:
    void SetUp() override { LoadEmptyScene(); }
    GameObject& Make(const char* name, const Pose& p, Transform* parent = nullptr) {
        GameObject& go = scene().CreateGameObject(name, parent);
        go.transform().SetLocalPosition(p.position);
        go.transform().SetLocalRotation(Transform::Euler(p.euler));
        go.transform().SetLocalScale(p.scale);
        return go;
    }
};

// Every scale here is uniform. The round-trip test multiplies parent scales component by
// component, and with unequal axes under a rotated parent that product would no longer describe
// the world scale.
const Pose kParents[] = {
    {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
    {{5, -2, 3}, {0, 90, 0}, {1, 1, 1}},
    {{1, 2, 3}, {30, 45, 60}, {2, 2, 2}},
    {{-4, 0, 7}, {-80, 170, 10}, {0.5f, 0.5f, 0.5f}},
};

TEST_F(Transforms, WorldAndLocalRoundTripThroughTwoParents) {
    // Each pose serves as both outer and inner parent, giving 16 combinations.
    for (const Pose& outer : kParents) {
        for (const Pose& inner : kParents) {
            GameObject& a = Make("A", outer);
            GameObject& b = Make("B", inner, &a.transform());
            GameObject& c = Make("C", {{1, 0, 2}, {10, 20, 30}, {1, 1, 1}}, &b.transform());
            Transform& t = c.transform();

            // World pose from composing the matrices by hand.
            const glm::mat4 m = a.transform().localToWorldMatrix() * glm::translate(glm::mat4(1), inner.position) *
                                glm::mat4_cast(Transform::Euler(inner.euler)) * glm::scale(glm::mat4(1), inner.scale) *
                                glm::translate(glm::mat4(1), glm::vec3(1, 0, 2));
            // Column 3 of the matrix is its translation. C's own rotation and scale are left out
            // of `m` because they do not move C's origin.
            EXPECT_TRUE(Near(t.position(), glm::vec3(m[3])));
            // Rotations compose from the outermost parent inward; swapping the factors would give
            // a different turn.
            EXPECT_TRUE(SameRotation(t.rotation(), Transform::Euler(outer.euler) * Transform::Euler(inner.euler) *
                                                       Transform::Euler({10, 20, 30})));
            EXPECT_TRUE(Near(t.lossyScale(), outer.scale * inner.scale));

            // Setting the world pose lands exactly there and keeps the parent.
            const glm::vec3 target{3, -1, 4};
            const glm::quat turn = Transform::Euler({15, -40, 5});
            // The setters take world values, so they have to undo the position, rotation and scale
            // of both parents to find the local fields.
            t.SetPosition(target);
            t.SetRotation(turn);
            EXPECT_EQ(t.parent(), &b.transform());
            EXPECT_TRUE(Near(t.position(), target));
            EXPECT_TRUE(SameRotation(t.rotation(), turn));
            // Points and directions go out and back.
            const glm::vec3 p{0.3f, -2.0f, 1.5f};
            // The point passes through scale, rotation and translation and back, so a wrong
            // inverse order shows up in the cases with scaled or turned parents.
            EXPECT_TRUE(Near(t.InverseTransformPoint(t.TransformPoint(p)), p));
            EXPECT_TRUE(Near(t.InverseTransformDirection(t.TransformDirection(p)), p));
            EXPECT_TRUE(Near(t.forward(), turn * glm::vec3(0, 0, 1)));
            // The object is turned by `turn` at this point, yet it moves by exactly (1,1,1) in the
            // world, so `Translate` works along world axes.
            t.Translate({1, 1, 1});
            EXPECT_TRUE(Near(t.position(), target + glm::vec3(1)));
            eng.Destroy(a);
            // `Destroy` is deferred, so the tick is what clears this combination away before the
            // next one reuses the names.
            eng.Tick();
        }
    }
}

TEST_F(Transforms, SetParentKeepsWorldPoseOrLocalPose) {
    for (bool worldPositionStays : {true, false}) {
        SCOPED_TRACE(worldPositionStays);
        GameObject& p = Make("P", {{2, 0, 0}, {0, 90, 0}, {2, 2, 2}});
        GameObject& c = Make("C", {{0, 1, 5}, {0, 0, 30}, {1, 1, 1}});
        const glm::vec3 worldPos = c.transform().position();
        const glm::quat worldRot = c.transform().rotation();
        const glm::vec3 localPos = c.transform().localPosition();
        c.transform().SetParent(&p.transform(), worldPositionStays);
        EXPECT_EQ(c.transform().parent(), &p.transform());
        EXPECT_EQ(p.transform().GetChild(0), &c.transform());
        if (worldPositionStays) {
            EXPECT_TRUE(Near(c.transform().position(), worldPos));
            EXPECT_TRUE(SameRotation(c.transform().rotation(), worldRot));
            EXPECT_TRUE(Near(c.transform().lossyScale(), glm::vec3(1)));
        } else {
            EXPECT_TRUE(Near(c.transform().localPosition(), localPos));
            EXPECT_TRUE(Near(c.transform().lossyScale(), glm::vec3(2)));
        }
        // Back to the root: the world pose stays when asked.
        const glm::vec3 before = c.transform().position();
        c.transform().SetParent(nullptr, true);
        EXPECT_EQ(c.transform().parent(), nullptr);
        EXPECT_TRUE(Near(c.transform().position(), before));
        EXPECT_EQ(c.transform().GetSiblingIndex(), scene().roots().size() - 1);
        eng.Destroy(p);
        eng.Destroy(c);
        eng.Tick();
    }
}

TEST_F(Transforms, SetParentRefusesCycles) {
    GameObject& a = scene().CreateGameObject("A");
    GameObject& b = scene().CreateGameObject("B", &a.transform());
    GameObject& c = scene().CreateGameObject("C", &b.transform());
    // C sits below A through B, so this call would close a loop, and the next would make A its own
    // parent. Both are ignored and A stays a root.
    a.transform().SetParent(&c.transform());
    a.transform().SetParent(&a.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    // C is a grandchild of A, so `IsChildOf` follows the whole parent chain. `Find` below likewise
    // reaches deeper than direct children and returns null when no name matches.
    EXPECT_TRUE(c.transform().IsChildOf(a.transform()));
    EXPECT_FALSE(a.transform().IsChildOf(c.transform()));
    EXPECT_EQ(&c.transform().root(), &a.transform());
    EXPECT_EQ(a.transform().Find("C"), &c.transform());
    EXPECT_EQ(a.transform().Find("Missing"), nullptr);
}

TEST_F(Transforms, SiblingOrderFollowsCreationAndSetSiblingIndex) {
    GameObject& p = scene().CreateGameObject("P");
    std::vector<Transform*> kids;
    // The indices in `kids` stay tied to the creation order: `kids[3]` is "d" wherever it sits
    // among its siblings.
    for (const char* n : {"a", "b", "c", "d"}) kids.push_back(&scene().CreateGameObject(n, &p.transform()).transform());
    auto names = [&] {
        std::string s;
        for (Transform* t : p.transform().children()) s += t->gameObject().name;
        return s;
    };
    EXPECT_EQ(names(), "abcd");
    EXPECT_EQ(kids[2]->GetSiblingIndex(), 2u);
    // Moving "d" to the front shifts the others back by one and keeps their order.
    kids[3]->SetSiblingIndex(0);
    EXPECT_EQ(names(), "dabc");
    kids[3]->SetSiblingIndex(99);  // clamped to the end
    EXPECT_EQ(names(), "abcd");
    // "b" leaves and the gap closes. When it comes back it is appended, giving "acdb": its former
    // place is not remembered.
    kids[1]->SetParent(nullptr);
    EXPECT_EQ(names(), "acd");
    kids[1]->SetParent(&p.transform());
    EXPECT_EQ(names(), "acdb");
    // An index past the last child gives null.
    EXPECT_EQ(p.transform().GetChild(9), nullptr);

    // Roots have an order too.
    GameObject& r2 = scene().CreateGameObject("R2");
    r2.transform().SetSiblingIndex(0);
    EXPECT_EQ(scene().roots().front(), &r2.transform());
    EXPECT_EQ(r2.transform().GetSiblingIndex(), 0u);
}

TEST(TransformEuler, RoundTripsAndHandedness) {
    // Euler angles in degrees, z then x then y; a positive yaw turns forward toward +x.
    EXPECT_TRUE(Near(Transform::Euler({0, 90, 0}) * glm::vec3(0, 0, 1), glm::vec3(1, 0, 0)));
    EXPECT_TRUE(Near(Transform::Euler({90, 0, 0}) * glm::vec3(0, 0, 1), glm::vec3(0, -1, 0)));  // pitch down
    EXPECT_TRUE(Near(Transform::Euler({0, 0, 90}) * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)));
    // At a pitch of 90 or -90 yaw and roll turn about the same axis, and a pitch beyond 90 has an
    // equivalent triple with a smaller one. The angles may therefore come back different, so the
    // loop compares rotations.
    const glm::vec3 cases[] = {{0, 0, 0},    {10, 20, 30},  {-30, 45, 170}, {89, 10, 0},   {90, 30, 0},
                               {-90, 45, 0}, {45, -135, 90}, {0, 359, 0},   {180, 0, 0},   {120, 200, -60}};
    for (const glm::vec3& e : cases) {
        const glm::quat q = Transform::Euler(e);
        const glm::vec3 back = Transform::ToEuler(q);
        EXPECT_TRUE(SameRotation(Transform::Euler(back), q, 1e-4f)) << glm::to_string(e) << " -> " << glm::to_string(back);
        for (int i = 0; i < 3; ++i) {
            // Results lie in [0, 360), so an input of -30 can come back as 330 but not as a
            // negative number.
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
    }
    // Plain angles come back as they went in.
    EXPECT_TRUE(Near(Transform::ToEuler(Transform::Euler({10, 20, 30})), glm::vec3(10, 20, 30), 1e-3f));
    // The yaw of -90 returns as -90 + 360 = 270.
    EXPECT_TRUE(Near(Transform::ToEuler(Transform::Euler({0, -90, 0})), glm::vec3(0, 270, 0), 1e-3f));
}

TEST_F(Transforms, EulerAccessorsThroughAParent) {
    GameObject& p = Make("P", {{0, 0, 0}, {0, 90, 0}, {1, 1, 1}});
    GameObject& c = Make("C", {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, &p.transform());
    // Sets the world angles: under a parent yawed by 90, a world yaw of 180 leaves 180 - 90 = 90
    // as the local yaw.
    c.transform().SetEulerAngles({0, 180, 0});
    EXPECT_TRUE(Near(c.transform().localEulerAngles(), glm::vec3(0, 90, 0), 1e-3f));
    EXPECT_TRUE(Near(c.transform().eulerAngles(), glm::vec3(0, 180, 0), 1e-3f));
    // With no local turn the child takes the parent's yaw of 90, which points forward along +x.
    c.transform().SetLocalEulerAngles({0, 0, 0});
    EXPECT_TRUE(Near(c.transform().forward(), glm::vec3(1, 0, 0)));
}

TEST_F(Transforms, LookAtPointsForwardAtTheTargetWithUpKeptUp) {
    struct Case {
        glm::vec3 from, target, worldUp;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 5}, {0, 1, 0}},   {{0, 0, 0}, {3, 0, 0}, {0, 1, 0}},  {{1, 2, 3}, {-4, 0, 9}, {0, 1, 0}},
        {{0, 5, 0}, {0, 0, 0}, {0, 1, 0}},   // straight down: up cannot be kept
        {{0, 0, 0}, {0, 7, 0}, {0, 1, 0}},   // straight up
        {{0, 0, 0}, {0, 0, 4}, {0, 0, 1}},   // along the given up vector
        {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}},
    };
    // The offset and the 30 degree yaw make the parented pass fail if `LookAt` stored a world
    // rotation as the local one.
    GameObject& parent = Make("Parent", {{1, 1, 1}, {0, 30, 0}, {1, 1, 1}});
    for (bool parented : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(glm::to_string(c.target) + (parented ? " parented" : ""));
            GameObject& go = scene().CreateGameObject("Looker", parented ? &parent.transform() : nullptr);
            go.transform().SetPosition(c.from);
            go.transform().LookAt(c.target, c.worldUp);
            const glm::vec3 f = go.transform().forward();
            // When the view direction is parallel to `worldUp` their cross product is zero, and
            // normalizing it would give NaN. The checks on `f` and `up` cover those cases.
            EXPECT_FALSE(glm::any(glm::isnan(f)));
            EXPECT_TRUE(Near(f, glm::normalize(c.target - c.from)));
            const glm::vec3 up = go.transform().up();
            EXPECT_FALSE(glm::any(glm::isnan(up)));
            EXPECT_NEAR(glm::dot(up, f), 0.0f, kEps);
            EXPECT_NEAR(glm::length(go.transform().right()), 1.0f, kEps);
            // Up leans toward the world up whenever the two are not parallel.
            if (std::abs(glm::dot(glm::normalize(c.worldUp), f)) < 0.99f) {
                EXPECT_GT(glm::dot(up, c.worldUp), 0.0f);
                // The basis is orthonormal with right = up × forward.
                EXPECT_TRUE(Near(go.transform().right(), glm::cross(up, f)));
            }
            eng.Destroy(go);
        }
    }
    // A target at the object's own position leaves the rotation alone.
    GameObject& still = Make("Still", {{1, 2, 3}, {0, 45, 0}, {1, 1, 1}});
    const glm::quat before = still.transform().rotation();
    // The direction to the target has zero length and cannot be normalized, so the rotation must
    // be kept.
    still.transform().LookAt({1, 2, 3});
    EXPECT_TRUE(SameRotation(still.transform().rotation(), before));
}

TEST_F(Transforms, LayerIsClampedAndTagCompares) {
    GameObject& go = scene().CreateGameObject("G");
    // Layers run from 0 to 31, so 40 becomes 31 and -3 becomes 0.
    go.SetLayer(40);
    EXPECT_EQ(go.layer(), 31);
    go.SetLayer(-3);
    EXPECT_EQ(go.layer(), 0);
    // A new object carries the tag "Untagged" until it is given another.
    EXPECT_TRUE(go.CompareTag("Untagged"));
    go.tag = "Player";
    EXPECT_EQ(scene().FindWithTag("Player"), &go);
    std::vector<GameObject*> all;
    scene().FindAllWithTag("Player", all);
    EXPECT_EQ(all.size(), 1u);
}

// The change stamp must notice a write to the pose through any path, on the transform or anywhere up
// its chain, and stay the same while nothing was written (the physics sync skips what it did not see).
TEST_F(Transforms, ChangeStampNoticesEveryWriteUpTheChainAndOnlyThose) {
    GameObject& root = Make("Root", kParents[1]);
    GameObject& mid = Make("Mid", kParents[2], &root.transform());
    GameObject& leaf = Make("Leaf", kParents[3], &mid.transform());
    GameObject& other = Make("Other", kParents[0]);
    Transform& t = leaf.transform();

    struct Write {
        const char* name;
        std::function<void()> apply;
        bool seenByLeaf;
    };
    const Write writes[] = {
        {"leaf localPosition",
         [&] {
             glm::vec3 edited = t.localPosition();
             edited.x += 0.25f;
             t.SetLocalPosition(edited);
         },
         true},
        {"leaf localRotation",
         [&] {
             t.SetLocalRotation(Transform::Euler({0, 10, 0}) * t.localRotation());
         },
         true},
        {"leaf localScale",
         [&] {
             glm::vec3 edited = t.localScale();
             edited.z = 3.0f;
             t.SetLocalScale(edited);
         },
         true},
        {"leaf SetPosition", [&] { t.SetPosition(t.position() + glm::vec3(0, 1, 0)); }, true},
        {"leaf SetEulerAngles",
         [&] {
             t.SetEulerAngles({0, 33, 0});
         },
         true},
        {"leaf LookAt",
         [&] {
             t.LookAt({40, 0, 0});
         },
         true},
        {"mid localPosition",
         [&] {
             glm::vec3 edited = mid.transform().localPosition();
             edited.y -= 1.0f;
             mid.transform().SetLocalPosition(edited);
         },
         true},
        {"root localRotation",
         [&] {
             root.transform().SetLocalRotation(Transform::Euler({5, 0, 0}));
         },
         true},
        {"root localScale", [&] { root.transform().SetLocalScale(glm::vec3(1.5f)); }, true},
        {"zero over minus zero",
         [&] {
             t.SetLocalPosition({-0.0f, 1.0f, 2.0f});
         },
         true},
        {"minus zero over zero",
         [&] {
             t.SetLocalPosition({0.0f, 1.0f, 2.0f});
         },
         true},
        {"same value written again", [&] { t.SetLocalPosition(t.localPosition()); }, false},
        {"an unrelated transform",
         [&] {
             glm::vec3 edited = other.transform().localPosition();
             edited.x += 1.0f;
             other.transform().SetLocalPosition(edited);
         },
         false},
        {"reparent keeping the world pose", [&] { t.SetParent(&other.transform(), true); }, true},
        {"reparent keeping the local pose", [&] { t.SetParent(&mid.transform(), false); }, true},
        {"a former parent",
         [&] {
             glm::vec3 edited = other.transform().localPosition();
             edited.x += 1.0f;
             other.transform().SetLocalPosition(edited);
         },
         false},
    };
    std::uint64_t last = t.ChangeStamp(Transform::NewChangePass());
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        // Looking again without a write answers the same, in a new pass and within the same pass.
        const std::uint64_t pass = Transform::NewChangePass();
        EXPECT_EQ(t.ChangeStamp(pass), last);
        w.apply();
        EXPECT_EQ(t.ChangeStamp(pass), last) << "within one pass the answer is kept";
        const std::uint64_t now = t.ChangeStamp(Transform::NewChangePass());
        if (w.seenByLeaf)
            EXPECT_GT(now, last);
        else
            EXPECT_EQ(now, last);
        last = now;
    }
}

// The pose setters and the watch channels: a write that changes a bit takes a new stamp and counts on
// the channels of the written transform (and only those); a write of the very bits stored, a move to
// where it already is, or a change of an unwatched transform counts nowhere. Sibling order counts on
// the channels without being a pose change.
TEST_F(Transforms, SettersStampAndCountOnlyEffectiveChangesOfWatchedTransforms) {
    GameObject& root = Make("Root", kParents[1]);
    GameObject& both = Make("Both", kParents[2], &root.transform());
    GameObject& uiOnly = Make("UiOnly", kParents[3], &root.transform());
    GameObject& free = Make("Unwatched", kParents[0], &root.transform());
    GameObject& doomed = Make("Doomed", kParents[0]);
    Transform& t = both.transform();
    Transform& u = uiOnly.transform();
    for (int twice = 0; twice < 2; ++twice) {  // watching again changes nothing
        t.Watch(engine::TransformWatch::Physics);
        t.Watch(engine::TransformWatch::Ui);
        u.Watch(engine::TransformWatch::Ui);
        doomed.transform().Watch(engine::TransformWatch::Physics);
    }
    EXPECT_TRUE(t.watched(engine::TransformWatch::Physics));
    EXPECT_FALSE(u.watched(engine::TransformWatch::Physics));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    t.SetLocalScale({nan, 1.0f, 1.0f});

    struct Change {
        const char* name;
        std::function<void()> apply;
        Transform* stamped;  // whose own stamp is new, or null
        int physics, ui;     // what each channel counts
    };
    const Change changes[] = {
        {"position",
         [&] {
             t.SetLocalPosition({0.0f, 2.0f, 3.0f});
         },
         &t, 1, 1},
        {"the same position",
         [&] {
             t.SetLocalPosition({0.0f, 2.0f, 3.0f});
         },
         nullptr, 0, 0},
        {"minus zero over zero",
         [&] {
             t.SetLocalPosition({-0.0f, 2.0f, 3.0f});
         },
         &t, 1, 1},
        {"rotation",
         [&] {
             t.SetLocalRotation(Transform::Euler({0, 12, 0}));
         },
         &t, 1, 1},
        {"the same NaN scale",
         [&] {
             t.SetLocalScale({nan, 1.0f, 1.0f});
         },
         nullptr, 0, 0},
        {"scale",
         [&] {
             t.SetLocalScale({1.0f, 1.0f, 2.0f});
         },
         &t, 1, 1},
        {"position and rotation, one of them new",
         [&] {
             t.SetLocalPositionAndRotation(t.localPosition(), Transform::Euler({0, 13, 0}));
         },
         &t, 1, 1},
        {"position and rotation as they are",
         [&] { t.SetLocalPositionAndRotation(t.localPosition(), t.localRotation()); }, nullptr, 0, 0},
        {"a world setter", [&] { t.SetPosition(t.position() + glm::vec3(0, 1, 0)); }, &t, 1, 1},
        {"Euler angles",
         [&] {
             t.SetLocalEulerAngles({0, 40, 0});
         },
         &t, 1, 1},
        {"the Ui-only transform",
         [&] {
             u.SetLocalPosition({4.0f, 0.0f, 0.0f});
         },
         &u, 0, 1},
        {"an unwatched transform",
         [&] {
             free.transform().SetLocalPosition({9.0f, 0.0f, 0.0f});
         },
         &free.transform(), 0, 0},
        {"a watched transform's parent",
         [&] {
             root.transform().SetLocalPosition({0.0f, 5.0f, 0.0f});
         },
         &root.transform(), 0, 0},
        {"sibling order", [&] { t.SetSiblingIndex(2); }, nullptr, 1, 1},
        {"sibling order as it is", [&] { t.SetSiblingIndex(2); }, nullptr, 0, 0},
        {"the Ui-only transform to the back", [&] { u.SetSiblingIndex(2); }, nullptr, 0, 1},
        {"reparent keeping the local pose", [&] { t.SetParent(&free.transform(), false); }, &t, 1, 1},
        {"to the parent it has", [&] { t.SetParent(&free.transform(), true); }, nullptr, 0, 0},
        {"to the root keeping the world pose", [&] { t.SetParent(nullptr, true); }, &t, 1, 1},
        {"destroyed",
         [&] {
             eng.Destroy(doomed);
             Ticks(1);
         },
         nullptr, 1, 0},
    };
    const Transform* all[] = {&t, &u, &free.transform(), &root.transform()};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        std::uint64_t before[4];
        for (int i = 0; i < 4; ++i) before[i] = all[i]->LocalStamp();
        const std::uint64_t physics = Transform::WatchedChanges(engine::TransformWatch::Physics);
        const std::uint64_t ui = Transform::WatchedChanges(engine::TransformWatch::Ui);
        c.apply();
        for (int i = 0; i < 4; ++i) {
            if (all[i] == c.stamped)
                EXPECT_GT(all[i]->LocalStamp(), before[i]) << all[i]->gameObject().name;
            else
                EXPECT_EQ(all[i]->LocalStamp(), before[i]) << all[i]->gameObject().name;
        }
        EXPECT_EQ(Transform::WatchedChanges(engine::TransformWatch::Physics) - physics,
                  std::uint64_t(c.physics));
        EXPECT_EQ(Transform::WatchedChanges(engine::TransformWatch::Ui) - ui, std::uint64_t(c.ui));
    }
}

// A parent shared by many children is compared once per pass, and a change on it reaches each child
// whichever child looks first.
TEST_F(Transforms, ChangeStampOfASharedParentReachesEveryChild) {
    GameObject& parent = Make("Parent", kParents[2]);
    std::vector<Transform*> children;
    for (int i = 0; i < 4; ++i) children.push_back(&Make("Child", kParents[i], &parent.transform()).transform());
    std::vector<std::uint64_t> before;
    const std::uint64_t first = Transform::NewChangePass();
    for (Transform* c : children) before.push_back(c->ChangeStamp(first));
    {
        glm::vec3 edited = parent.transform().localPosition();
        edited.z += 2.0f;
        parent.transform().SetLocalPosition(edited);
    }
    const std::uint64_t second = Transform::NewChangePass();
    for (std::size_t i = children.size(); i-- > 0;) EXPECT_GT(children[i]->ChangeStamp(second), before[i]);
}

// The world matrix a transform keeps between calls, against the matrices computed afresh level by
// level (the product the uncached code made): after every write in the table, at any level and
// through any path, every world-pose answer is bit for bit the fresh one. Each write is first seen by
// a different look (the matrix, a position, an inverse, the physics' change stamp), so a change noticed
// by one look is not lost to the others.
glm::mat4 FreshWorld(const Transform& t) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), t.localPosition()) *
                            glm::mat4_cast(t.localRotation()) * glm::scale(glm::mat4(1.0f), t.localScale());
    return t.parent() ? FreshWorld(*t.parent()) * local : local;
}

// Float for float the same bits, or NaN in both (which NaN an operation yields may follow the order
// the compiler gave its operands).
template <class T>
bool SameBits(const T& a, const T& b) {
    static_assert(sizeof(T) % sizeof(float) == 0);
    float fa[sizeof(T) / sizeof(float)], fb[sizeof(T) / sizeof(float)];
    std::memcpy(fa, &a, sizeof(T));
    std::memcpy(fb, &b, sizeof(T));
    for (std::size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
        if (std::memcmp(&fa[i], &fb[i], sizeof(float)) != 0 && !(std::isnan(fa[i]) && std::isnan(fb[i])))
            return false;
    return true;
}

TEST_F(Transforms, KeptWorldMatrixIsTheFreshOneAfterEveryWrite) {
    GameObject& root = Make("Root", kParents[1]);
    GameObject& mid = Make("Mid", kParents[2], &root.transform());
    GameObject& leaf = Make("Leaf", kParents[3], &mid.transform());
    GameObject& sibling = Make("Sibling", kParents[1], &mid.transform());
    GameObject& other = Make("Other", kParents[2]);
    Transform& t = leaf.transform();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const std::pair<const char*, std::function<void()>> writes[] = {
        {"leaf localPosition",
         [&] {
             glm::vec3 edited = t.localPosition();
             edited.x += 0.25f;
             t.SetLocalPosition(edited);
         }},
        {"leaf localRotation",
         [&] {
             t.SetLocalRotation(Transform::Euler({0, 10, 0}) * t.localRotation());
         }},
        {"leaf localScale",
         [&] {
             glm::vec3 edited = t.localScale();
             edited.z = 3.0f;
             t.SetLocalScale(edited);
         }},
        {"leaf SetPosition", [&] { t.SetPosition(t.position() + glm::vec3(0, 1, 0)); }},
        {"leaf SetRotation",
         [&] {
             t.SetRotation(Transform::Euler({20, 0, 5}));
         }},
        {"leaf LookAt",
         [&] {
             t.LookAt({40, 0, 0});
         }},
        {"mid localPosition",
         [&] {
             glm::vec3 edited = mid.transform().localPosition();
             edited.y -= 1.0f;
             mid.transform().SetLocalPosition(edited);
         }},
        {"mid SetPosition",
         [&] {
             mid.transform().SetPosition({3, 3, 3});
         }},
        {"root localRotation",
         [&] {
             root.transform().SetLocalRotation(Transform::Euler({5, 0, 0}));
         }},
        {"root localScale", [&] { root.transform().SetLocalScale(glm::vec3(1.5f, 0.5f, 2.0f)); }},
        {"root Translate",
         [&] {
             root.transform().Translate({0, 0, -4});
         }},
        {"a sibling",
         [&] {
             glm::vec3 edited = sibling.transform().localPosition();
             edited.x += 1.0f;
             sibling.transform().SetLocalPosition(edited);
         }},
        {"an unrelated transform",
         [&] {
             glm::vec3 edited = other.transform().localPosition();
             edited.x += 1.0f;
             other.transform().SetLocalPosition(edited);
         }},
        {"same value written again", [&] { t.SetLocalPosition(t.localPosition()); }},
        {"minus zero over zero",
         [&] {
             mid.transform().SetLocalPosition({0.0f, 1.0f, 2.0f});
         }},
        {"zero over minus zero",
         [&] {
             mid.transform().SetLocalPosition({-0.0f, 1.0f, 2.0f});
         }},
        {"NaN in a parent",
         [&] {
             glm::vec3 edited = root.transform().localPosition();
             edited.y = nan;
             root.transform().SetLocalPosition(edited);
         }},
        {"NaN replaced",
         [&] {
             glm::vec3 edited = root.transform().localPosition();
             edited.y = 2.0f;
             root.transform().SetLocalPosition(edited);
         }},
        {"reparent keeping the world pose", [&] { t.SetParent(&other.transform(), true); }},
        {"the new parent moves",
         [&] {
             other.transform().SetLocalRotation(Transform::Euler({0, 0, 90}));
         }},
        {"the former parent moves", [&] { mid.transform().SetLocalScale(glm::vec3(4.0f)); }},
        {"reparent keeping the local pose", [&] { t.SetParent(&mid.transform(), false); }},
        {"to the root", [&] { t.SetParent(nullptr, true); }},
        {"a root moves",
         [&] {
             t.SetLocalPosition({9, 8, 7});
         }},
        {"back under a parent", [&] { t.SetParent(&sibling.transform(), false); }},
        {"the middle of the chain reparented", [&] { mid.transform().SetParent(&other.transform(), true); }},
    };
    auto check = [&] {
        for (const Transform* x : {&t, &mid.transform(), &root.transform(), &sibling.transform()}) {
            SCOPED_TRACE(x->gameObject().name);
            const glm::mat4 fresh = FreshWorld(*x);
            EXPECT_TRUE(SameBits(x->localToWorldMatrix(), fresh));
            EXPECT_TRUE(SameBits(x->worldToLocalMatrix(), glm::inverse(fresh)));
            const glm::vec3 position =
                x->parent() ? glm::vec3(FreshWorld(*x->parent()) * glm::vec4(x->localPosition(), 1.0f))
                            : x->localPosition();
            EXPECT_TRUE(SameBits(x->position(), position));
            EXPECT_TRUE(SameBits(x->TransformPoint({1, 2, 3}), glm::vec3(fresh * glm::vec4(1, 2, 3, 1))));
            EXPECT_TRUE(SameBits(x->InverseTransformPoint({1, 2, 3}),
                                 glm::vec3(glm::inverse(fresh) * glm::vec4(1, 2, 3, 1))));
        }
    };
    check();
    int firstLook = 0;
    for (const auto& [name, apply] : writes) {
        SCOPED_TRACE(name);
        apply();
        // Someone else looks first: the change it notices must still reach the kept matrices.
        switch (firstLook++ % 5) {
            case 0: (void)t.localToWorldMatrix(); break;
            case 1: (void)mid.transform().position(); break;
            case 2: (void)t.ChangeStamp(Transform::NewChangePass()); break;
            case 3: (void)root.transform().worldToLocalMatrix(); break;
            default: break;
        }
        check();
    }
}

}  // namespace
}  // namespace coretest
