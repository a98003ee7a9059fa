// Meshes are well formed and outward facing; materials are shared until a renderer asks for its own.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/Core.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Render.h"

namespace {

using engine::Material;
using engine::Mesh;
using engine::MeshVertex;
using engine::ShaderKind;

// One row of the primitive tables. It holds the accessor rather than the mesh, so a test can call
// it twice and compare addresses; size is the expected extent of the bounds on x, y and z.
struct MeshCase {
    const char* name;
    const Mesh& (*get)();
    glm::vec3 size;
};

// RoundedBox takes a radius, and a default argument is not part of a function's type, so this
// wrapper gives it the no-argument signature that get needs.
const Mesh& RoundedDefault() { return Mesh::RoundedBox(); }

// Runs every primitive through the same checks: cached address, whole triangles, bounds, winding
// and unit normals. The index checks are ASSERTs because the triangle loop relies on them.
TEST(MeshTest, PrimitivesAreClosedUnitSizedAndWindOutwards) {
    const MeshCase cases[] = {
        {"Box", &Mesh::Box, {1, 1, 1}},         {"RoundedBox", &RoundedDefault, {1, 1, 1}},
        {"Sphere", &Mesh::Sphere, {1, 1, 1}},   {"Cylinder", &Mesh::Cylinder, {1, 1, 1}},
        {"Capsule", &Mesh::Capsule, {1, 2, 1}}, {"Cone", &Mesh::Cone, {1, 1, 1}},
        {"Plane", &Mesh::Plane, {1, 0, 1}},     {"Quad", &Mesh::Quad, {1, 1, 0}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& m = c.get();
        EXPECT_EQ(&m, &c.get()) << "cached: one mesh per kind";
        ASSERT_FALSE(m.indices().empty());
        ASSERT_EQ(m.indices().size() % 3, 0u);
        const glm::vec3 size = m.boundsMax() - m.boundsMin();
        // A flat primitive has an extent of 0 on one axis: y for Plane, z for Quad.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(size[k], c.size[k], 1e-3f);
        const glm::vec3 centre = 0.5f * (m.boundsMin() + m.boundsMax());
        EXPECT_LT(glm::length(centre), 1e-3f) << "centred on the origin";
        for (std::size_t t = 0; t < m.indices().size(); t += 3) {
            const std::uint32_t ia = m.indices()[t], ib = m.indices()[t + 1], ic = m.indices()[t + 2];
            // Has to come before the vertex lookups below, which do no range check of their own.
            ASSERT_LT(std::max({ia, ib, ic}), m.vertices().size());
            const glm::vec3 a = m.vertices()[ia].position, b = m.vertices()[ib].position, d = m.vertices()[ic].position;
            // Left as a plain sum, since only the sign of the dot product matters. For a =
            // (0,0,0), b = (1,0,0), d = (0,0,1) with normals (0,1,0), the cross product is
            // (0,-1,0) and the dot is -3, which passes. A triangle with no area gives 0 and fails.
            const glm::vec3 n = m.vertices()[ia].normal + m.vertices()[ib].normal + m.vertices()[ic].normal;
            // Left-handed world: counter-clockwise on screen from the outside = cross against the normal.
            ASSERT_LT(glm::dot(glm::cross(b - a, d - a), n), 0.0f) << "triangle " << t / 3;
        }
        for (const engine::MeshVertex& v : m.vertices()) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
    }
    // Each radius has its own cache entry, and asking for the same radius again returns the same
    // object.
    EXPECT_NE(&Mesh::RoundedBox(0.1f), &Mesh::RoundedBox(0.3f));
    EXPECT_EQ(&Mesh::RoundedBox(0.3f), &Mesh::RoundedBox(0.3f));
    EXPECT_EQ(&Mesh::RoundedBox(-4.0f), &Mesh::RoundedBox(0.01f)) << "radius clamped";
}

TEST(MeshTest, RoundPrimitivesHaveCoarserVersionsOfTheSameSize) {
    const MeshCase cases[] = {
        {"RoundedBox", &RoundedDefault, {1, 1, 1}}, {"Sphere", &Mesh::Sphere, {1, 1, 1}},
        {"Cylinder", &Mesh::Cylinder, {1, 1, 1}},   {"Capsule", &Mesh::Capsule, {1, 2, 1}},
        {"Cone", &Mesh::Cone, {1, 1, 1}},
    };
    for (const MeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh& fine = c.get();
        ASSERT_NE(fine.coarser(), nullptr);
        EXPECT_EQ(fine.coarser(), c.get().coarser()) << "built once";
        EXPECT_LE(fine.coarser()->indices().size() * 2, fine.indices().size()) << "the first step halves the triangles";
        int levels = 0;
        float spent = 0.0f;  // the error stated so far, against the fine mesh
        for (const Mesh* finer = &fine; finer->coarser(); finer = finer->coarser()) {
            const Mesh* coarse = finer->coarser();
            SCOPED_TRACE(coarse->name());
            ASSERT_LT(++levels, 4) << "the chain ends";
            EXPECT_LT(coarse->vertices().size(), finer->vertices().size());
            EXPECT_LT(coarse->indices().size(), finer->indices().size());
            ASSERT_FALSE(coarse->indices().empty());
            // The error is what the renderer weighs against pixels: real, and small against the size.
            EXPECT_GT(finer->coarserError(), 0.0f);
            EXPECT_LT(finer->coarserError(), 0.12f);
            spent += finer->coarserError();
            for (int k = 0; k < 3; ++k) {  // the size stays, up to the stated error
                EXPECT_NEAR(coarse->boundsMin()[k], fine.boundsMin()[k], spent + 1e-3f);
                EXPECT_NEAR(coarse->boundsMax()[k], fine.boundsMax()[k], spent + 1e-3f);
            }
            for (std::size_t t = 0; t < coarse->indices().size(); t += 3) {
                const auto& v = coarse->vertices();
                const auto& i = coarse->indices();
                const glm::vec3 n = v[i[t]].normal + v[i[t + 1]].normal + v[i[t + 2]].normal;
                ASSERT_LT(glm::dot(glm::cross(v[i[t + 1]].position - v[i[t]].position, v[i[t + 2]].position - v[i[t]].position), n),
                          0.0f)
                    << "triangle " << t / 3 << " winds outwards";
            }
        }
        EXPECT_EQ(levels, 2);
    }
    EXPECT_EQ(Mesh::Box().coarser(), nullptr) << "nothing coarser than a box";
    Mesh custom("Custom", {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}}, {0, 1, 2});
    custom.SetCoarser(&custom);
    EXPECT_EQ(custom.coarser(), nullptr) << "a mesh is not its own coarser version";
}

TEST(MeshTest, RoundedBoxCutEdgesKeepTheFacesAndCloseTheSurface) {
    // The coarsest rounded box: six inset faces, a quad per edge, a triangle per corner; every edge
    // of the surface shared by exactly two triangles (no cracks for light or shadow to leak through).
    const Mesh* cut = Mesh::RoundedBox(0.2f).coarser()->coarser();
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->indices().size() / 3, 6u * 2u + 12u * 2u + 8u);
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    const auto& i = cut->indices();
    for (std::size_t t = 0; t < i.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            std::uint32_t a = i[t + e], b = i[t + (e + 1) % 3];
            if (a > b) std::swap(a, b);
            ++edges[{a, b}];
        }
    for (const auto& [edge, count] : edges) EXPECT_EQ(count, 2) << edge.first << "-" << edge.second;
    for (const MeshVertex& v : cut->vertices()) {
        const glm::vec3 a = glm::abs(v.position);
        EXPECT_NEAR(std::max({a.x, a.y, a.z}), 0.5f, 1e-5f) << "every vertex lies on the unit box";
        EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-5f);
    }
}

TEST(MeshTest, RendererBoundsSpanEveryPartAndResetWithTheParts) {
    // The box a blob shadow fills: each part's mesh bounds through its local pose.
    engine::MeshRenderer r;
    EXPECT_GT(r.localBoundsMin().x, r.localBoundsMax().x) << "no parts, no bounds";
    r.AddPart(Mesh::Box(), {2.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 1.0f});
    r.AddPart(Mesh::Sphere(), {-1.0f, 0.5f, 0.0f}, glm::vec3(0.5f));
    const glm::vec3 lo = r.localBoundsMin(), hi = r.localBoundsMax();
    EXPECT_NEAR(lo.x, -1.25f, 1e-4f);
    EXPECT_NEAR(hi.x, 2.5f, 1e-4f);
    EXPECT_NEAR(lo.y, -1.0f, 1e-4f);
    EXPECT_NEAR(hi.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hi.z, 0.5f, 1e-4f);
    r.SetMesh(Mesh::Box());
    EXPECT_NEAR(r.localBoundsMax().x, 0.5f, 1e-4f) << "SetMesh starts the bounds over";
    r.ClearParts();
    EXPECT_GT(r.localBoundsMin().x, r.localBoundsMax().x);
}

TEST(MeshTest, CustomMeshDropsTrianglesThatPointPastItsVertices) {
    // Of the seven indices, 0,1,2 is kept, 0,1,9 goes because there are only three vertices, and
    // the trailing 2 does not fill a triangle. Three indices remain.
    Mesh m("Bad", {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}}}, {0, 1, 2, 0, 1, 9, 2});
    EXPECT_EQ(m.indices().size(), 3u);
    EXPECT_NE(m.id(), Mesh::Box().id());
}

TEST(MaterialTest, FloatPropertiesAndHologramDefaults) {
    Material holo(ShaderKind::Hologram, {0.3f, 0.9f, 1.0f, 0.8f});
    EXPECT_FLOAT_EQ(holo.GetFloat("_GlowIntensity"), 1.0f);
    EXPECT_FLOAT_EQ(holo.GetFloat("_GlitchIntensity"), 0.0f);
    EXPECT_TRUE(holo.transparent());
    holo.SetFloat("_GlitchIntensity", 0.08f);
    holo.SetFloat("_GlowIntensity", 0.3f);
    // The named floats also feed the packed shader parameters: glow intensity in x, glitch
    // intensity in y.
    EXPECT_FLOAT_EQ(holo.shaderParams().x, 0.3f);
    EXPECT_FLOAT_EQ(holo.shaderParams().y, 0.08f);
    holo.SetFloat("_Custom", 4.0f);
    EXPECT_TRUE(holo.HasProperty("_Custom"));
    EXPECT_FLOAT_EQ(holo.GetFloat("_Custom"), 4.0f);
    // A missing property reads as 0, so only HasProperty can tell it from one that was set to 0.
    EXPECT_FLOAT_EQ(holo.GetFloat("_Missing"), 0.0f);
    EXPECT_FALSE(holo.HasProperty("_Missing"));

    const Material lit(ShaderKind::Lit, {1, 0, 0, 1});
    EXPECT_FALSE(lit.transparent());
    EXPECT_TRUE(Material(ShaderKind::Unlit, {1, 1, 1, 0.5f}).transparent());
}

// Follows one shared material through two renderers. A takes its own copy early, while B keeps
// pointing at the shared object until materials() is called.
TEST(MaterialTest, RendererCopiesOnlyWhenAsked) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR});
    eng.scenes().Register(0, "M", [](engine::Scene&) {});
    eng.scenes().LoadScene(0);
    eng.Run(0.0);
    auto shared = Material::Create(ShaderKind::Hologram, {0, 1, 1, 1}, "Holo");
    auto& a = eng.activeScene().CreateGameObject("A").AddComponent<engine::MeshRenderer>(Mesh::Box(), shared);
    auto& b = eng.activeScene().CreateGameObject("B").AddComponent<engine::MeshRenderer>(Mesh::Sphere(), shared);
    EXPECT_EQ(a.sharedMaterial(), b.sharedMaterial());

    // Glitching A's own material leaves B and the shared asset alone.
    engine::Material& own = a.material();
    EXPECT_EQ(&own, &a.material()) << "one copy, made once";
    own.SetFloat("_GlowIntensity", 0.2f);
    EXPECT_FLOAT_EQ(shared->GetFloat("_GlowIntensity"), 1.0f);
    EXPECT_FLOAT_EQ(b.sharedMaterial()->GetFloat("_GlowIntensity"), 1.0f);
    EXPECT_EQ(own.name, "Holo");

    // Changes to the shared material still reach renderers that have no copy.
    shared->color = {1, 0, 0, 1};
    EXPECT_EQ(b.sharedMaterial()->color, glm::vec4(1, 0, 0, 1));
    // A's copy was made before the shared colour changed, so it still has (0,1,1,1).
    EXPECT_NE(a.material().color, glm::vec4(1, 0, 0, 1));

    // Several materials: materials() copies each; parts pick theirs, clamped to the last.
    b.SetSharedMaterials({shared, Material::Create(ShaderKind::Lit, {0, 0, 1, 1}), nullptr});
    ASSERT_EQ(b.sharedMaterials().size(), 2u) << "null entries are dropped";
    // Material index 7 is past the two materials left, so the part uses index 1, the blue Lit one.
    // The new part is parts()[1], after the one for the mesh B was created with.
    b.AddPart(Mesh::Cone(), {0, 1, 0}, glm::vec3(0.5f), glm::quat(1, 0, 0, 0), 7);
    EXPECT_EQ(&b.MaterialForPart(b.parts()[1]), b.sharedMaterials()[1].get());
    auto own2 = b.materials();
    ASSERT_EQ(own2.size(), 2u);
    // A different object with equal contents: the copy is taken now, so it already carries the red
    // set on the shared material above.
    EXPECT_NE(own2[0], shared);
    EXPECT_EQ(own2[0]->color, shared->color);

    engine::MeshRenderer& none = eng.activeScene().CreateGameObject("C").AddComponent<engine::MeshRenderer>();
    EXPECT_EQ(none.mesh(), nullptr);
    EXPECT_NE(none.sharedMaterial(), nullptr) << "a renderer always has a material";
    // The renderer without a mesh is counted too, next to A and B; disabling it takes it out of
    // the list at once, with no frame in between.
    EXPECT_EQ(engine::RenderWorld::Of(eng).renderers.size(), 3u);
    none.SetEnabled(false);
    EXPECT_EQ(engine::RenderWorld::Of(eng).renderers.size(), 2u);
}

}  // namespace
