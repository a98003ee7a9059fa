// Bake: box triangulation, the Recast pipeline's results, determinism, bad input, and the surface
// component collecting its sources.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "nav_test_util.h"

namespace {

using engine::NavArea;
using engine::NavBuildBox;
using navtest::NavFixture;

// Each triangle takes three entries of t, and each entry is a vertex number that covers three
// floats of v. The result is not normalized: its direction comes from the winding and its length
// is twice the triangle's area.
glm::vec3 TriNormal(const std::vector<float>& v, const std::vector<int>& t, int tri) {
    auto p = [&](int i) { return glm::vec3(v[t[tri * 3 + i] * 3], v[t[tri * 3 + i] * 3 + 1], v[t[tri * 3 + i] * 3 + 2]); };
    // Recast's convention: (b - a) x (c - a).
    return glm::cross(p(1) - p(0), p(2) - p(0));
}

struct TransformCase {
    const char* name;
    glm::mat4 m;
};

TEST(NavBoxTriangles, EveryFaceNormalPointsOutOfTheBox) {
    // The two mirrored cases have a negative determinant (-1 and 2 * -0.5 * 3 = -3). Such a matrix
    // turns the winding around, so the normals point outward there only if the triangulation makes
    // up for it.
    const TransformCase cases[] = {
        {"identity", glm::mat4(1.0f)},
        {"moved", glm::translate(glm::mat4(1.0f), glm::vec3(3.0f, -2.0f, 7.0f))},
        {"turned", glm::rotate(glm::mat4(1.0f), glm::radians(37.0f), glm::vec3(0.0f, 1.0f, 0.0f))},
        {"tilted", glm::rotate(glm::mat4(1.0f), glm::radians(20.0f), glm::vec3(1.0f, 0.0f, 0.3f))},
        {"mirrored x", glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f))},
        {"mirrored y and stretched", glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, -0.5f, 3.0f))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The centre is off the origin and the three sizes differ, so a mix-up of axes or a centre
        // left untransformed shows in the results.
        NavBuildBox box{c.m, glm::vec3(0.5f, 0.25f, -1.0f), glm::vec3(2.0f, 1.0f, 4.0f), NavArea::Walkable};
        std::vector<float> v;
        std::vector<int> t;
        engine::AppendBoxTriangles(box, v, t);
        // Eight shared corners of three floats make 24, and twelve triangles of three indices make
        // 36.
        ASSERT_EQ(v.size(), 24u);
        ASSERT_EQ(t.size(), 36u);
        const glm::vec3 centre = glm::vec3(c.m * glm::vec4(box.center, 1.0f));
        int upFacing = 0;
        for (int tri = 0; tri < 12; ++tri) {
            const glm::vec3 n = TriNormal(v, t, tri);
            glm::vec3 mid(0.0f);
            for (int i = 0; i < 3; ++i)
                mid += glm::vec3(v[t[tri * 3 + i] * 3], v[t[tri * 3 + i] * 3 + 1], v[t[tri * 3 + i] * 3 + 2]) / 3.0f;
            // A box is convex, so an outward normal has a positive dot product with the vector
            // from the box centre to the middle of its face. A triangle without area gives 0 and
            // fails too.
            EXPECT_GT(glm::dot(n, mid - centre), 0.0f) << "triangle " << tri;
            // 0.7 is roughly the cosine of 45 degrees. In the case tilted by 20 degrees the top
            // still has a y of 0.94, while the sides stay at 0.34 or less.
            if (glm::normalize(n).y > 0.7f) ++upFacing;
        }
        // Whatever the transform, the box keeps one upward face (two triangles) unless tilted past 45°.
        EXPECT_EQ(upFacing, 2);
    }
}

TEST(NavBake, FlatGroundGivesPolygonsAtGroundLevel) {
    // A 1 m thick box centred at y = -0.5 has its top at exactly 0. In x and z it reaches from -5
    // to 5.
    const NavBuildBox ground{glm::mat4(1.0f), {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f}, NavArea::Walkable};
    const engine::NavMeshBakeResult r = engine::BakeNavMesh(std::span(&ground, 1), {});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(r.polygonCount, 0);
    EXPECT_FALSE(r.data.empty());
    EXPECT_EQ(r.sourceCount, 1);
    // The bounds are those of the source box, at -5 and 5. They are not drawn in by the agent
    // radius as the walkable area is.
    EXPECT_NEAR(r.boundsMin.x, -5.0f, 0.01f);
    EXPECT_NEAR(r.boundsMax.z, 5.0f, 0.01f);
    EXPECT_FLOAT_EQ(r.cellHeight, 0.125f);  // half the default cell size
}

TEST(NavBake, SameSourcesGiveTheSameBytesAndAnObstacleChangesThem) {
    std::vector<NavBuildBox> boxes = {
        {glm::mat4(1.0f), {0.0f, -0.5f, 0.0f}, {30.0f, 1.0f, 30.0f}, NavArea::Walkable},
        {glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 1.0f, 2.0f)), {}, {2.0f, 2.0f, 3.0f}, NavArea::Obstacle},
        {glm::rotate(glm::mat4(1.0f), 0.6f, glm::vec3(0, 1, 0)), {-6.0f, 1.0f, 0.0f}, {1.0f, 2.0f, 8.0f},
         NavArea::Obstacle},
    };
    const auto a = engine::BakeNavMesh(boxes, {});
    const auto b = engine::BakeNavMesh(boxes, {});
    ASSERT_TRUE(a.ok && b.ok);
    // The whole byte buffer is compared, so any value that varies between runs, even in padding,
    // would fail here.
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.dataHash, b.dataHash);
    // Takes away the turned obstacle, the last in the list, so the hash must react to a change in
    // the sources.
    boxes.pop_back();
    const auto c = engine::BakeNavMesh(boxes, {});
    ASSERT_TRUE(c.ok);
    EXPECT_NE(a.dataHash, c.dataHash);
}

TEST(NavBake, BadInputFailsWithAReasonInsteadOfAborting) {
    const float nan = std::nanf("");
    glm::mat4 nanMatrix(1.0f);
    // glm stores columns first, so [3][0] is the x translation.
    nanMatrix[3][0] = nan;
    struct Case {
        const char* name;
        std::vector<NavBuildBox> boxes;
        engine::NavMeshBuildSettings settings;
        const char* reason;
    };
    const NavBuildBox ground{glm::mat4(1.0f), {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f}, NavArea::Walkable};
    // A 100 m ground at 0.01 m per cell would need 10,000 by 10,000 cells, so the bake must refuse
    // before it allocates such a grid.
    engine::NavMeshBuildSettings tiny;
    tiny.cellSize = 0.01f;
    // The ground is 10 m wide, so no point is more than 5 m from an edge. Keeping 8 m away from
    // the edges leaves nothing.
    engine::NavMeshBuildSettings fat;
    fat.agentRadius = 8.0f;
    // Boxes with non-finite values give the same reason as an empty list, "nothing to bake". The
    // walls case is a flat sheet of zero thickness stood upright, so it has area but no face that
    // points up.
    const Case cases[] = {
        {"nothing", {}, {}, "nothing to bake"},
        {"only obstacles", {{glm::mat4(1.0f), {}, {10.0f, 1.0f, 10.0f}, NavArea::Obstacle}}, {}, "no walkable"},
        {"walls only (no up-facing faces)",
         {{glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), glm::vec3(1, 0, 0)) *
               glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0)),
           {}, {4.0f, 0.0f, 4.0f}, NavArea::Walkable}},
         {},
         "no walkable"},
        {"non-finite transform", {{nanMatrix, {}, {10.0f, 1.0f, 10.0f}, NavArea::Walkable}}, {}, "nothing to bake"},
        {"non-finite size", {{glm::mat4(1.0f), {}, {nan, 1.0f, 10.0f}, NavArea::Walkable}}, {}, "nothing to bake"},
        {"grid too large", {{glm::mat4(1.0f), {}, {100.0f, 1.0f, 100.0f}, NavArea::Walkable}}, tiny, "too large"},
        {"agent wider than the ground", {ground}, fat, "no walkable area left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = engine::BakeNavMesh(c.boxes, c.settings);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.data.empty());
        // Looks for a part of the message, so the wording around it may change but these fragments
        // may not.
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    }
}

TEST(NavBake, NonsenseSettingsAreClampedToSomethingBakeable) {
    const NavBuildBox ground{glm::mat4(1.0f), {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f}, NavArea::Walkable};
    engine::NavMeshBuildSettings s;
    s.cellSize = 0.0f;
    s.cellHeight = -1.0f;
    // NaN compares false with everything, so a clamp made of plain comparisons can let it through;
    // it needs its own case beside the zero and negative values.
    s.agentHeight = std::nanf("");
    s.agentRadius = -3.0f;
    s.maxSlope = 400.0f;
    const auto r = engine::BakeNavMesh(std::span(&ground, 1), s);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_GT(r.polygonCount, 0);
}

// ---- surface in a scene --------------------------------------------------------------------------

TEST_F(NavFixture, SurfaceBakesInStartAndLogsTheTime) {
    engine::Log::Capture cap;
    AddGround({0, 0, 0}, {20, 20});
    engine::NavMeshSurface& surface = AddSurface("Arena");
    // Adding the surface does not bake. The mesh appears with the first tick, when Start runs.
    EXPECT_FALSE(world().hasMesh());
    eng.Tick();
    EXPECT_TRUE(world().hasMesh());
    EXPECT_TRUE(surface.lastBake().ok);
    EXPECT_GT(world().polygonCount(), 0);
    EXPECT_TRUE(cap.Contains("NavMeshSurface 'Arena': baked", engine::LogLevel::Info));
    EXPECT_TRUE(cap.Contains(" ms", engine::LogLevel::Info));
    EXPECT_EQ(cap.Count(engine::LogLevel::Warning), 0u);
}

TEST_F(NavFixture, ObstaclesAreCarvedOutWithTheAgentClearance) {
    AddGround({0, 0, 0}, {20, 20});
    AddObstacle({0, 0, 0}, {2, 2, 2});
    AddSurface();
    eng.Tick();
    ASSERT_TRUE(world().hasMesh());
    glm::vec3 hit;
    // Inside the obstacle and within the 0.5 m clearance around it: no mesh.
    EXPECT_FALSE(world().SamplePosition({0.0f, 0.0f, 0.0f}, 0.5f, hit));
    EXPECT_FALSE(world().SamplePosition({0.0f, 2.0f, 0.0f}, 0.5f, hit)) << "the obstacle's top is walkable";
    // The obstacle's face is at x = 1 and the clearance reaches to 1.5. A search of 0.1 m around
    // 1.2 ends at 1.3, still inside the clearance.
    EXPECT_FALSE(world().SamplePosition({1.2f, 0.0f, 0.0f}, 0.1f, hit));
    // Just outside the clearance: mesh, on the ground.
    ASSERT_TRUE(world().SamplePosition({1.8f, 0.0f, 0.0f}, 0.2f, hit));
    EXPECT_NEAR(hit.y, 0.0f, 0.05f);
    // The nearest point to the obstacle's centre is on the clearance edge.
    ASSERT_TRUE(world().SamplePosition({0.0f, 0.0f, 0.0f}, 3.0f, hit));
    // The larger of |x| and |z| is the distance from the centre measured in squares, which fits
    // the square outline: half size 1 plus clearance 0.5. The 0.3 m tolerance covers rounding to
    // cells of 0.25 m.
    EXPECT_NEAR(std::max(std::abs(hit.x), std::abs(hit.z)), 1.5f, 0.3f);
}

TEST_F(NavFixture, SurfaceCollectsOnlyEnabledSourcesInScopeAndLayer) {
    engine::NavMeshSurface& surface = AddSurface("Arena");
    surface.collectObjects = engine::NavMeshSurface::CollectObjects::Children;
    // All layers but 9, the one the "OtherLayer" box is put on below.
    surface.layerMask = ~(1u << 9);
    engine::GameObject& inside = AddBox("Inside", {0, -0.5f, 0}, {10, 1, 10}, NavArea::Walkable);
    inside.transform().SetParent(&surface.transform());
    AddBox("Outside", {30, -0.5f, 0}, {10, 1, 10}, NavArea::Walkable);  // not a child
    engine::GameObject& off = AddBox("Disabled", {0, -0.5f, 30}, {10, 1, 10}, NavArea::Walkable);
    off.transform().SetParent(&surface.transform());
    off.GetComponent<engine::NavMeshSource>()->SetEnabled(false);
    engine::GameObject& layered = AddBox("OtherLayer", {0, -0.5f, -30}, {10, 1, 10}, NavArea::Walkable);
    layered.transform().SetParent(&surface.transform());
    layered.SetLayer(9);
    engine::GameObject& marker = AddBox("NotCarving", {3, 1, 3}, {1, 2, 1}, NavArea::Walkable);
    marker.transform().SetParent(&surface.transform());
    marker.AddComponent<engine::NavMeshObstacle>(glm::vec3(0.0f), glm::vec3(1, 2, 1)).carve = false;

    std::vector<NavBuildBox> boxes;
    surface.CollectSources(boxes);
    // Five boxes exist. "Outside" falls out by parent, "Disabled" by its source and "OtherLayer"
    // by the mask, which leaves "Inside" and "NotCarving".
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].area, NavArea::Walkable);
    EXPECT_EQ(boxes[1].area, NavArea::Walkable);  // carve off: its own source counts as it is

    eng.Tick();
    glm::vec3 hit;
    EXPECT_TRUE(world().SamplePosition({0, 0, 0}, 0.5f, hit));
    // The same three exclusions seen in the baked mesh: each probe sits over the top of one
    // excluded box.
    EXPECT_FALSE(world().SamplePosition({30, 0, 0}, 0.5f, hit));
    EXPECT_FALSE(world().SamplePosition({0, 0, 30}, 0.5f, hit));
    EXPECT_FALSE(world().SamplePosition({0, 0, -30}, 0.5f, hit));
}

TEST_F(NavFixture, CarvingObstacleReplacesTheSourceOnItsObject) {
    engine::NavMeshSurface& surface = AddSurface();
    AddGround({0, 0, 0}, {10, 10});
    engine::GameObject& crate = AddObstacle({2, 0, 2}, {1, 1, 1});
    // Made larger than the crate's own 1 m box, so the size in the collected list tells which
    // component supplied it.
    crate.GetComponent<engine::NavMeshObstacle>()->size = {2, 1, 2};
    std::vector<NavBuildBox> boxes;
    surface.CollectSources(boxes);
    // Two entries, not three: the ground and the crate. The crate's source must not be listed
    // beside its obstacle, or the same object would count twice.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].area, NavArea::Obstacle);
    EXPECT_EQ(boxes[1].size, glm::vec3(2, 1, 2));
}

TEST_F(NavFixture, BakeWithNothingWalkableWarnsAndLeavesAgentsStanding) {
    engine::Log::Capture cap;
    AddBox("Wall", {0, 1, 0}, {10, 2, 1}, NavArea::Obstacle);
    engine::NavMeshAgent& agent = AddAgent("Bot", {0, 0, 3});
    AddSurface("Arena");
    eng.Tick();
    EXPECT_FALSE(world().hasMesh());
    EXPECT_TRUE(cap.Contains("NavMeshSurface 'Arena': no walkable surfaces", engine::LogLevel::Warning));
    // The bake has run and failed, so the request is refused at once instead of waiting for a mesh
    // as it does before the first bake.
    EXPECT_FALSE(agent.SetDestination({5, 0, 5}));
    EXPECT_TRUE(cap.Contains("has no navigation mesh", engine::LogLevel::Warning));
    for (int i = 0; i < 30; ++i) eng.Tick();
    EXPECT_EQ(agent.transform().position(), glm::vec3(0, 0, 3));
    EXPECT_FALSE(agent.isOnNavMesh());
    // Without a path the remaining distance is 0, so this value alone does not mean that the agent
    // has arrived.
    EXPECT_EQ(agent.remainingDistance(), 0.0f);
}

}  // namespace
