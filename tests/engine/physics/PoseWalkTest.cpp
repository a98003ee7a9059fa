// The physics world keeps each collider's pose walk between steps (ColliderPoseWalk) and walks again
// only from the lowest changed level up. Whatever changed, the kept walk must give the shape a fresh
// walk gives, bit for bit.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "PhysicsFixture.h"

namespace physics_test {
namespace {

using engine::ColliderPoseWalk;
using engine::ColliderWorldShape;
using engine::Transform;

// The same bits, or NaN in both (which NaN an operation yields may follow its operands' order).
bool SameFloat(float a, float b) {
    return std::memcmp(&a, &b, sizeof(float)) == 0 || (std::isnan(a) && std::isnan(b));
}
template <int N>
bool SameFloats(const float (&a)[N], const float (&b)[N]) {
    for (int i = 0; i < N; ++i)
        if (!SameFloat(a[i], b[i])) return false;
    return true;
}
::testing::AssertionResult SameShape(const ColliderWorldShape& kept, const ColliderWorldShape& fresh) {
    const float a[] = {kept.position.x,    kept.position.y,    kept.position.z,    kept.rotation.w,
                       kept.rotation.x,    kept.rotation.y,    kept.rotation.z,    kept.halfExtents.x,
                       kept.halfExtents.y, kept.halfExtents.z, kept.radius};
    const float b[] = {fresh.position.x,    fresh.position.y,    fresh.position.z,    fresh.rotation.w,
                       fresh.rotation.x,    fresh.rotation.y,    fresh.rotation.z,    fresh.halfExtents.x,
                       fresh.halfExtents.y, fresh.halfExtents.z, fresh.radius};
    if (kept.shape == fresh.shape && kept.validShape == fresh.validShape && kept.validPose == fresh.validPose &&
        SameFloats(a, b))
        return ::testing::AssertionSuccess();
    auto text = [](const float (&v)[11]) {
        std::string out;
        for (float f : v) out += std::to_string(f) + " ";
        return out;
    };
    return ::testing::AssertionFailure() << "kept " << text(a) << "\nfresh " << text(b);
}

TEST_F(PhysicsTest, KeptPoseWalkGivesTheFreshShapeAfterEveryChange) {
    // A chain of ten levels, deeper than the walk keeps, with turns, offsets and uneven scales.
    std::vector<Transform*> chain;
    for (int i = 0; i < 10; ++i) {
        engine::GameObject& go =
            scene().CreateGameObject("Level" + std::to_string(i), chain.empty() ? nullptr : chain.back());
        Transform& t = go.transform();
        t.SetLocalPosition({0.5f * float(i) - 1.0f, 0.25f * float(i % 3), -0.75f * float(i % 4)});
        t.SetLocalRotation(Transform::Euler({7.0f * float(i), 13.0f * float(i), -5.0f * float(i)}));
        t.SetLocalScale(glm::vec3(1.0f + 0.1f * float(i % 3), 1.0f, 0.9f + 0.05f * float(i)));
        chain.push_back(&t);
    }
    engine::GameObject& other = scene().CreateGameObject("Other");
    other.transform().SetLocalPosition({3, -2, 1});
    other.transform().SetLocalRotation(Transform::Euler({0, 45, 0}));

    auto& top = chain[0]->gameObject().AddComponent<engine::SphereCollider>(glm::vec3(0.1f, 0.2f, 0.3f), 0.5f);
    auto& middle = chain[4]->gameObject().AddComponent<engine::SphereCollider>(glm::vec3(0, 0.4f, 0), 0.7f);
    auto& deepest = chain[9]->gameObject().AddComponent<engine::BoxCollider>(glm::vec3(0.2f, 0, -0.1f),
                                                                              glm::vec3(1, 2, 3));
    auto& eighth = chain[7]->gameObject().AddComponent<engine::BoxCollider>(glm::vec3(0), glm::vec3(0.5f));
    const std::vector<engine::Collider*> colliders{&top, &middle, &deepest, &eighth};
    std::vector<ColliderPoseWalk> walks(colliders.size());
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"nothing", [] {}},
        {"the root moves",
         [&] {
             glm::vec3 edited = chain[0]->localPosition();
             edited.x += 2.0f;
             chain[0]->SetLocalPosition(edited);
         }},
        {"the root turns",
         [&] {
             chain[0]->SetLocalRotation(Transform::Euler({0, 30, 0}));
         }},
        {"a middle level moves",
         [&] {
             glm::vec3 edited = chain[3]->localPosition();
             edited.z -= 0.5f;
             chain[3]->SetLocalPosition(edited);
         }},
        {"the middle collider's own level scales",
         [&] {
             glm::vec3 edited = chain[4]->localScale();
             edited.y = 2.0f;
             chain[4]->SetLocalScale(edited);
         }},
        {"the level above the middle collider turns",
         [&] {
             glm::quat edited = chain[3]->localRotation();
             edited.x += 0.01f;
             chain[3]->SetLocalRotation(edited);
         }},
        {"the eighth level moves (the last one kept)",
         [&] {
             glm::vec3 edited = chain[7]->localPosition();
             edited.y += 1.0f;
             chain[7]->SetLocalPosition(edited);
         }},
        {"the ninth level moves (beyond what is kept)",
         [&] {
             glm::vec3 edited = chain[8]->localPosition();
             edited.y += 1.0f;
             chain[8]->SetLocalPosition(edited);
         }},
        {"the deepest level moves",
         [&] {
             glm::vec3 edited = chain[9]->localPosition();
             edited.x -= 1.0f;
             chain[9]->SetLocalPosition(edited);
         }},
        {"two levels at once",
         [&] {
             {
                 glm::vec3 edited = chain[1]->localPosition();
                 edited.y += 0.5f;
                 chain[1]->SetLocalPosition(edited);
             }
             chain[6]->SetLocalRotation(Transform::Euler({10, 0, 0}));
         }},
        {"a centre moves",
         [&] {
             middle.SetCenter({0.3f, middle.center().y, middle.center().z});
         }},
        {"minus zero in a centre",
         [&] {
             middle.SetCenter({-0.0f, middle.center().y, middle.center().z});
         }},
        {"zero again",
         [&] {
             middle.SetCenter({0.0f, middle.center().y, middle.center().z});
         }},
        {"minus zero in a level",
         [&] {
             glm::vec3 edited = chain[2]->localPosition();
             edited.x = -0.0f;
             chain[2]->SetLocalPosition(edited);
         }},
        {"radius and size",
         [&] {
             middle.SetRadius(0.9f);
             deepest.SetSize({deepest.size().x, deepest.size().y, 4.0f});
         }},
        {"the same values written again", [&] { chain[5]->SetLocalPosition(chain[5]->localPosition()); }},
        {"an unrelated transform",
         [&] {
             glm::vec3 edited = other.transform().localPosition();
             edited.x += 1.0f;
             other.transform().SetLocalPosition(edited);
         }},
        {"NaN scale in a level",
         [&] {
             glm::vec3 edited = chain[2]->localScale();
             edited.x = nan;
             chain[2]->SetLocalScale(edited);
         }},
        {"NaN replaced",
         [&] {
             glm::vec3 edited = chain[2]->localScale();
             edited.x = 1.25f;
             chain[2]->SetLocalScale(edited);
         }},
        {"a middle level moves under another root", [&] { chain[5]->SetParent(&other.transform(), false); }},
        {"the new root moves",
         [&] {
             glm::vec3 edited = other.transform().localPosition();
             edited.z += 3.0f;
             other.transform().SetLocalPosition(edited);
         }},
        {"the old upper levels move",
         [&] {
             glm::vec3 edited = chain[1]->localPosition();
             edited.x += 5.0f;
             chain[1]->SetLocalPosition(edited);
         }},
        {"back under its old parent", [&] { chain[5]->SetParent(chain[4], true); }},
        {"a level becomes a root", [&] { chain[6]->SetParent(nullptr, true); }},
        {"the first root moves again",
         [&] {
             glm::vec3 edited = chain[0]->localPosition();
             edited.y -= 1.0f;
             chain[0]->SetLocalPosition(edited);
         }},
    };
    auto check = [&](bool lookedFirst) {
        const std::uint64_t pass = Transform::NewChangePass();
        for (std::size_t i = 0; i < colliders.size(); ++i) {
            SCOPED_TRACE(colliders[i]->gameObject().name);
            // As in the world's sweep: the change stamp looked at first, in the same pass.
            if (lookedFirst) (void)colliders[i]->transform().ChangeStamp(pass);
            const ColliderWorldShape kept = colliders[i]->ComputeWorldShape(walks[i]);
            EXPECT_TRUE(SameShape(kept, colliders[i]->ComputeWorldShape()));
        }
    };
    check(true);
    bool lookedFirst = false;
    for (const auto& [name, apply] : changes) {
        SCOPED_TRACE(name);
        apply();
        check(lookedFirst);
        check(!lookedFirst);  // and once more with nothing changed
        lookedFirst = !lookedFirst;
    }
}

// In the world: a sphere four levels down a chain whose root moves and whose middle turns every step
// is where a fresh walk puts it, step after step.
TEST_F(PhysicsTest, ColliderDeepInAMovingChainIsFoundWhereItIs) {
    engine::GameObject& root = scene().CreateGameObject("Vehicle");
    engine::GameObject& model = scene().CreateGameObject("Model", &root.transform());
    engine::GameObject& mount = scene().CreateGameObject("Mount", &model.transform());
    mount.transform().SetLocalPosition({0, 1, 0});
    engine::GameObject& part = scene().CreateGameObject("Part", &mount.transform());
    part.transform().SetLocalPosition({0.5f, 0, 0.25f});
    auto& sphere = part.AddComponent<engine::SphereCollider>(glm::vec3(0, 0.1f, 0), 0.3f);
    for (int step = 0; step < 30; ++step) {
        SCOPED_TRACE(step);
        root.transform().SetLocalPosition({0.4f * float(step), 0, 0.1f * float(step)});
        model.transform().SetLocalRotation(Transform::Euler({0, 9.0f * float(step), 0}));
        Step();
        const glm::vec3 at = sphere.ComputeWorldShape().position;
        EXPECT_EQ(world().OverlapSphere(at, 0.01f), (std::vector<engine::Collider*>{&sphere}));
        EXPECT_TRUE(world().OverlapSphere(at + glm::vec3(0.32f, 0, 0), 0.01f).empty());
    }
}

}  // namespace
}  // namespace physics_test
