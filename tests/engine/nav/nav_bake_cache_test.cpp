// The process-wide bake memo: a hit gives the bytes a fresh bake gives, any change in a box or a setting
// bakes anew, a reloaded scene reuses the bake and its NavWorld owns a copy of its own, and the memo stays
// bounded.
#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <limits>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "nav_test_util.h"

namespace {

using engine::NavArea;
using engine::NavBakeCache;
using engine::NavBuildBox;
using engine::NavMeshBakeResult;
using engine::NavMeshBuildSettings;

// A ground with a pillar on it and a turned wall: enough for several regions.
std::vector<NavBuildBox> ArenaBoxes() {
    return {
        {glm::mat4(1.0f), {0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 16.0f}, NavArea::Walkable},
        {glm::translate(glm::mat4(1.0f), glm::vec3(2.0f, 1.0f, -1.0f)), {0.0f, 0.0f, 0.0f}, {1.5f, 2.0f, 1.5f},
         NavArea::Obstacle},
        {glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-4.0f, 0.5f, 3.0f)), glm::radians(30.0f),
                     glm::vec3(0.0f, 1.0f, 0.0f)),
         {0.0f, 0.0f, 0.0f}, {6.0f, 1.0f, 0.5f}, NavArea::Walkable},
    };
}

void ExpectSameBake(const NavMeshBakeResult& a, const NavMeshBakeResult& b) {
    EXPECT_EQ(a.ok, b.ok);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.data, b.data);  // byte for byte
    EXPECT_EQ(a.dataHash, b.dataHash);
    EXPECT_EQ(a.polygonCount, b.polygonCount);
    EXPECT_EQ(a.vertexCount, b.vertexCount);
    EXPECT_EQ(a.sourceCount, b.sourceCount);
    EXPECT_EQ(a.cellHeight, b.cellHeight);
    EXPECT_EQ(a.boundsMin, b.boundsMin);
    EXPECT_EQ(a.boundsMax, b.boundsMax);
}

class NavBakeCacheTest : public ::testing::Test {
protected:
    NavBakeCacheTest() { NavBakeCache::Clear(); }
    ~NavBakeCacheTest() override { NavBakeCache::Clear(); }
};

TEST_F(NavBakeCacheTest, SameInputIsServedFromTheMemoWithTheBytesOfAFreshBake) {
    const std::vector<NavBuildBox> boxes = ArenaBoxes();
    const NavMeshBakeResult fresh = engine::BakeNavMesh(boxes, {});
    ASSERT_TRUE(fresh.ok) << fresh.error;

    const NavMeshBakeResult first = NavBakeCache::Bake(boxes, {});
    EXPECT_EQ(NavBakeCache::stats().misses, 1u);
    ExpectSameBake(first, fresh);

    NavMeshBakeResult hit = NavBakeCache::Bake(boxes, {});
    EXPECT_EQ(NavBakeCache::stats().hits, 1u);
    EXPECT_EQ(NavBakeCache::stats().misses, 1u);
    ExpectSameBake(hit, fresh);
    EXPECT_EQ(hit.milliseconds, 0.0);

    // What a caller does with its copy never reaches the memo.
    hit.data.assign(hit.data.size(), 0xAB);
    ExpectSameBake(NavBakeCache::Bake(boxes, {}), fresh);
    EXPECT_EQ(NavBakeCache::stats().hits, 2u);
}

TEST_F(NavBakeCacheTest, AnyChangeInABoxOrASettingBakesAnew) {
    struct Change {
        const char* name;
        std::function<void(std::vector<NavBuildBox>&, NavMeshBuildSettings&)> apply;
    };
    const float next = std::nextafter(2.0f, 3.0f);  // one step in the last bit
    const Change changes[] = {
        {"matrix entry by one ulp", [](auto& b, auto&) { b[1].localToWorld[3][0] = std::nextafter(2.0f, 3.0f); }},
        {"matrix rotation part", [](auto& b, auto&) { b[2].localToWorld[0][2] += 0.001f; }},
        {"center", [](auto& b, auto&) { b[0].center.z = 0.25f; }},
        {"center -0 for 0", [](auto& b, auto&) { b[0].center.x = -0.0f; }},
        {"size", [next](auto& b, auto&) { b[1].size.y = next; }},
        {"area", [](auto& b, auto&) { b[2].area = NavArea::Obstacle; }},
        {"box added", [](auto& b, auto&) { b.push_back({glm::mat4(1.0f), {6, 0.5f, 5}, {1, 1, 1}, NavArea::Obstacle}); }},
        {"box removed", [](auto& b, auto&) { b.pop_back(); }},
        {"boxes reordered", [](auto& b, auto&) { std::swap(b[1], b[2]); }},
        {"agentRadius", [](auto&, auto& s) { s.agentRadius = 0.6f; }},
        {"agentHeight", [](auto&, auto& s) { s.agentHeight = 1.5f; }},
        {"agentClimb", [](auto&, auto& s) { s.agentClimb = 0.3f; }},
        {"maxSlope", [](auto&, auto& s) { s.maxSlope = 30.0f; }},
        {"cellSize", [](auto&, auto& s) { s.cellSize = 0.3f; }},
        {"cellHeight", [](auto&, auto& s) { s.cellHeight = 0.1f; }},
        {"minRegionArea", [](auto&, auto& s) { s.minRegionArea = 3.0f; }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        NavBakeCache::Clear();
        std::vector<NavBuildBox> boxes = ArenaBoxes();
        NavMeshBuildSettings settings;
        ASSERT_TRUE(NavBakeCache::Bake(boxes, settings).ok);
        c.apply(boxes, settings);
        const NavMeshBakeResult changed = NavBakeCache::Bake(boxes, settings);
        EXPECT_EQ(NavBakeCache::stats().misses, 2u);
        EXPECT_EQ(NavBakeCache::stats().hits, 0u);
        ExpectSameBake(changed, engine::BakeNavMesh(boxes, settings));
        // The changed input is remembered too.
        ExpectSameBake(NavBakeCache::Bake(boxes, settings), changed);
        EXPECT_EQ(NavBakeCache::stats().hits, 1u);
    }
}

TEST_F(NavBakeCacheTest, FailedBakesAreNotKeptAndNaNNeverMatches) {
    std::vector<NavBuildBox> nothing;
    EXPECT_FALSE(NavBakeCache::Bake(nothing, {}).ok);
    EXPECT_FALSE(NavBakeCache::Bake(nothing, {}).ok);
    EXPECT_EQ(NavBakeCache::stats().misses, 2u);
    EXPECT_EQ(NavBakeCache::stats().entries, 0u);

    // A NaN setting is sanitised by the bake, so it succeeds; its key holds the NaN's bits.
    NavMeshBuildSettings odd;
    odd.agentClimb = std::numeric_limits<float>::quiet_NaN();
    const std::vector<NavBuildBox> boxes = ArenaBoxes();
    ASSERT_TRUE(NavBakeCache::Bake(boxes, odd).ok);
    NavMeshBuildSettings sane;
    ExpectSameBake(NavBakeCache::Bake(boxes, sane), engine::BakeNavMesh(boxes, sane));
    EXPECT_EQ(NavBakeCache::stats().hits, 0u);
}

TEST_F(NavBakeCacheTest, TheMemoKeepsOnlyTheNewestFewBakes) {
    const std::vector<NavBuildBox> boxes = ArenaBoxes();
    auto settingsNo = [](int i) {
        NavMeshBuildSettings s;
        s.agentRadius = 0.3f + 0.05f * static_cast<float>(i);
        return s;
    };
    const int n = static_cast<int>(NavBakeCache::kCapacity) + 3;
    std::size_t largest = 0;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(NavBakeCache::Bake(boxes, settingsNo(i)).ok);
        EXPECT_LE(NavBakeCache::stats().entries, NavBakeCache::kCapacity);
        largest = std::max(largest, NavBakeCache::stats().bytes);
    }
    EXPECT_EQ(NavBakeCache::stats().entries, NavBakeCache::kCapacity);
    EXPECT_GT(largest, 0u);
    EXPECT_LT(largest, 4u * 1024u * 1024u);
    // The newest are there, the oldest went.
    NavBakeCache::Bake(boxes, settingsNo(n - 1));
    NavBakeCache::Bake(boxes, settingsNo(n - static_cast<int>(NavBakeCache::kCapacity)));
    EXPECT_EQ(NavBakeCache::stats().hits, 2u);
    NavBakeCache::Bake(boxes, settingsNo(0));
    EXPECT_EQ(NavBakeCache::stats().hits, 2u);
    EXPECT_EQ(NavBakeCache::stats().misses, static_cast<std::uint64_t>(n) + 1u);

    NavBakeCache::Clear();
    EXPECT_EQ(NavBakeCache::stats().entries, 0u);
    EXPECT_EQ(NavBakeCache::stats().bytes, 0u);
}

// A shipped bake serves a miss with the bytes a fresh bake gives; a file for another input, a damaged
// file or a switched-off lookup bakes anew (a damaged file with a warning), never a wrong mesh.
TEST_F(NavBakeCacheTest, AShippedBakeServesOnlyItsOwnInputAndOnlyWhenIntact) {
    const std::vector<NavBuildBox> boxes = ArenaBoxes();
    const NavMeshBakeResult fresh = engine::BakeNavMesh(boxes, {});
    ASSERT_TRUE(fresh.ok) << fresh.error;
    const std::string folder = ::testing::TempDir() + "/shipped-bakes";
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(NavBakeCache::Bake(boxes, {}).ok);
    std::string error;
    ASSERT_EQ(NavBakeCache::WriteShipped(folder, error), 1) << error;
    std::filesystem::path file;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) file = entry.path();
    ASSERT_EQ(file.extension(), ".navmesh");
    const auto pristine = [&file] {
        std::ifstream in(file, std::ios::binary);
        return std::vector<char>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }();
    auto writeFile = [&file](const std::vector<char>& bytes) {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };

    NavBakeCache::Clear();
    ExpectSameBake(NavBakeCache::Bake(boxes, {}, folder), fresh);
    EXPECT_EQ(NavBakeCache::stats().shipped, 1u);
    EXPECT_EQ(NavBakeCache::stats().misses, 0u);
    // Then it is remembered like a bake.
    ExpectSameBake(NavBakeCache::Bake(boxes, {}, folder), fresh);
    EXPECT_EQ(NavBakeCache::stats().hits, 1u);

    // Another input finds no file of its own and bakes.
    NavMeshBuildSettings other;
    other.agentRadius = 0.6f;
    ExpectSameBake(NavBakeCache::Bake(boxes, other, folder), engine::BakeNavMesh(boxes, other));
    EXPECT_EQ(NavBakeCache::stats().misses, 1u);

    struct Damage {
        const char* name;
        std::function<void(std::vector<char>&)> apply;
        bool warns;
    };
    const Damage damages[] = {
        {"a data byte flipped", [](auto& b) { b[b.size() - 7] ^= 0x10; }, true},
        {"cut short", [](auto& b) { b.resize(b.size() / 2); }, true},
        {"shorter than its header", [](auto& b) { b.resize(20); }, true},
        {"empty", [](auto& b) { b.clear(); }, true},
        {"not a bake", [](auto& b) { b[0] = 'X'; }, true},
        {"another input's key under this name", [](auto& b) { b[64 + 8] ^= 0x01; }, false},
        {"another Detour version", [](auto& b) {
             // The data's header starts right after the file header and the key; its version follows its magic.
             std::uint32_t words;
             std::memcpy(&words, b.data() + 8, sizeof words);
             const std::size_t data = 64 + std::size_t{words} * 4;
             b[data + 4] ^= 0x40;
             // Keep the data hash true, so only the version check can refuse it.
             std::uint64_t hash = 14695981039346656037ull;
             for (std::size_t i = data; i < b.size(); ++i) hash = (hash ^ static_cast<unsigned char>(b[i])) * 1099511628211ull;
             std::memcpy(b.data() + 56, &hash, sizeof hash);
         }, true},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        std::vector<char> bytes = pristine;
        d.apply(bytes);
        writeFile(bytes);
        NavBakeCache::Clear();
        engine::HeadlessPlatform platform;  // collects the warning
        engine::Engine eng(platform);
        ExpectSameBake(NavBakeCache::Bake(boxes, {}, folder), fresh);
        EXPECT_EQ(NavBakeCache::stats().shipped, 0u);
        EXPECT_EQ(NavBakeCache::stats().misses, 1u);
        int warnings = 0;
        for (const engine::LogLine& line : platform.logLines)
            if (line.level == engine::LogLevel::Warning && line.text.find("shipped bake") != std::string::npos) ++warnings;
        EXPECT_EQ(warnings, d.warns ? 1 : 0);
    }

    // Switched off (the navbake tool): the intact file is not read.
    writeFile(pristine);
    NavBakeCache::Clear();
    NavBakeCache::UseShipped(false);
    ExpectSameBake(NavBakeCache::Bake(boxes, {}, folder), fresh);
    NavBakeCache::UseShipped(true);
    EXPECT_EQ(NavBakeCache::stats().shipped, 0u);
    EXPECT_EQ(NavBakeCache::stats().misses, 1u);
    std::filesystem::remove_all(folder);
}

// The tile a Detour mesh holds, as bytes (Detour writes its links into the tile when it takes it in, so
// these are the bytes after init, not the baked ones).
std::vector<unsigned char> TileBytes(const dtNavMesh* mesh) {
    if (!mesh) return {};
    const dtMeshTile* tile = mesh->getTile(0);
    if (!tile || !tile->data) return {};
    return {tile->data, tile->data + tile->dataSize};
}

// The tile of a Detour mesh made from freshly baked data, as NavWorld makes it.
std::vector<unsigned char> FreshTileBytes(const std::vector<unsigned char>& baked) {
    auto* data = static_cast<unsigned char*>(dtAlloc(baked.size(), DT_ALLOC_PERM));
    std::copy(baked.begin(), baked.end(), data);
    dtNavMesh* mesh = dtAllocNavMesh();
    std::vector<unsigned char> bytes;
    if (dtStatusSucceed(mesh->init(data, static_cast<int>(baked.size()), DT_TILE_FREE_DATA)))
        bytes = TileBytes(mesh);
    else
        dtFree(data);
    dtFreeNavMesh(mesh);
    return bytes;
}

// A scene as a builder makes it, loaded again and again (as every attempt reloads the arena).
TEST_F(NavBakeCacheTest, AReloadedSceneReusesTheBakeAndItsMeshOwnsItsOwnCopy) {
    engine::HeadlessPlatform platform;
    engine::Engine eng(platform, {MAGBOTS_ASSET_DIR});
    eng.scenes().Register(0, "Arena", [](engine::Scene& scene) {
        for (const NavBuildBox& b : ArenaBoxes()) {
            engine::GameObject& go = scene.CreateGameObject("Box");
            go.transform().SetLocalPosition(glm::vec3(b.localToWorld[3]) + b.center);
            if (b.area == NavArea::Obstacle) {
                go.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), b.size, NavArea::Walkable);
                go.AddComponent<engine::NavMeshObstacle>(glm::vec3(0.0f), b.size);
            } else {
                go.AddComponent<engine::NavMeshSource>(glm::vec3(0.0f), b.size, b.area);
            }
        }
        scene.CreateGameObject("Arena").AddComponent<engine::NavMeshSurface>();
    });

    std::vector<unsigned char> fresh;
    for (int load = 0; load < 3; ++load) {
        SCOPED_TRACE(load);
        engine::Log::Capture cap;
        eng.scenes().LoadScene(0);
        eng.Tick();
        eng.Tick();
        engine::NavWorld& world = eng.activeScene().System<engine::NavWorld>();
        ASSERT_TRUE(world.hasMesh());
        EXPECT_TRUE(cap.Contains("NavMeshSurface 'Arena': baked", engine::LogLevel::Info));
        EXPECT_EQ(NavBakeCache::stats().misses, 1u);
        EXPECT_EQ(NavBakeCache::stats().hits, static_cast<std::uint64_t>(load));
        const std::vector<unsigned char> bytes = TileBytes(world.detourMesh());
        ASSERT_FALSE(bytes.empty());
        if (load == 0) {
            std::vector<NavBuildBox> sources;
            eng.activeScene().FindObjectOfType<engine::NavMeshSurface>()->CollectSources(sources);
            fresh = FreshTileBytes(engine::BakeNavMesh(sources, {}).data);
            ASSERT_FALSE(fresh.empty());
        }
        EXPECT_EQ(bytes, fresh);
    }
    // Each load's mesh frees its own buffer with its scene (DT_TILE_FREE_DATA); had it been the memo's,
    // the next load would copy freed bytes (AddressSanitizer) or bytes unlike a fresh bake.
    EXPECT_EQ(NavBakeCache::stats().entries, 1u);
}

}  // namespace
