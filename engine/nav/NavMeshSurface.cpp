#include "engine/nav/NavMeshSurface.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <DetourNavMesh.h>
#endif

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/nav/NavWorld.h"

namespace engine {

namespace {

// The layer must be below 32, the width of the mask.
bool InMask(const GameObject& go, std::uint32_t mask) { return (mask >> go.layer()) & 1u; }

// The bake is a pure function of its boxes and settings, and a scene that is loaded again (every
// attempt reloads the arena) bakes the same input.
struct BakeMemo {
    std::vector<std::uint32_t> key;  // the input's bits (BakeKey)
    NavMeshBakeResult result;        // pristine: only ever copied out
};

struct BakeMemory {
    std::mutex mutex;
    std::vector<BakeMemo> memo;  // newest last, at most NavBakeCache::kCapacity
    std::uint64_t hits = 0;
    std::uint64_t misses = 0;
    std::uint64_t shipped = 0;
    bool useShipped = true;
};

BakeMemory& Memory() {
    static BakeMemory memory;
    return memory;
}

void BakeKey(std::span<const NavBuildBox> boxes, const NavMeshBuildSettings& s, std::vector<std::uint32_t>& key) {
    auto bits = [&key](float v) { key.push_back(std::bit_cast<std::uint32_t>(v)); };
    key.clear();
    key.reserve(boxes.size() * 23 + 8);
    key.push_back(static_cast<std::uint32_t>(boxes.size()));
    for (float v : {s.agentRadius, s.agentHeight, s.agentClimb, s.maxSlope, s.cellSize, s.cellHeight, s.minRegionArea})
        bits(v);
    for (const NavBuildBox& b : boxes) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) bits(b.localToWorld[c][r]);
        for (float v : {b.center.x, b.center.y, b.center.z, b.size.x, b.size.y, b.size.z}) bits(v);
        key.push_back(static_cast<std::uint32_t>(b.area));
    }
}

// A shipped bake's file: this header, the key's words, the Detour data; little-endian, as every
// platform the game ships on.
struct ShippedHeader {
    char magic[8];
    std::uint32_t keyWords;
    std::uint32_t dataBytes;
    std::int32_t polygonCount, vertexCount, sourceCount;
    float cellHeight;
    float boundsMin[3], boundsMax[3];
    std::uint64_t dataHash;  // NavBytesHash of the data: a damaged file is refused
};
static_assert(sizeof(ShippedHeader) == 64, "the file header has no padding");
static_assert(std::endian::native == std::endian::little, "shipped bakes are little-endian");
constexpr char kShippedMagic[8] = {'M', 'B', 'N', 'A', 'V', 'M', 'S', '1'};

std::string ShippedName(const std::vector<std::uint32_t>& key) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
    char name[32];
    std::snprintf(name, sizeof(name), "%016llx.navmesh",
                  static_cast<unsigned long long>(NavBytesHash({bytes, key.size() * sizeof(std::uint32_t)})));
    return name;
}

#ifndef __EMSCRIPTEN__
// The shipped bake of `key` in `folder`, if there is a sound one. A missing file is the normal case
// for any scene but the shipped ones; a file under the key's name that is not sound is reported.
bool LoadShipped(const std::string& folder, const std::vector<std::uint32_t>& key, NavMeshBakeResult& out) {
    const std::filesystem::path path = std::filesystem::path(folder) / ShippedName(key);
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto refuse = [&path](const char* why) {
        Log::Warning("NavMeshSurface: shipped bake " + path.string() + " " + why + "; baking instead");
        return false;
    };
    ShippedHeader h;
    if (file.size() < sizeof h) return refuse("is too short");
    std::memcpy(&h, file.data(), sizeof h);
    if (std::memcmp(h.magic, kShippedMagic, sizeof h.magic) != 0) return refuse("is not a bake of this game");
    const std::size_t keyBytes = std::size_t{h.keyWords} * sizeof(std::uint32_t);
    if (file.size() != sizeof h + keyBytes + h.dataBytes) return refuse("has the wrong size");
    // Another input under the same name (a hash collision, or the scene changed since): not ours.
    if (h.keyWords != key.size() || std::memcmp(file.data() + sizeof h, key.data(), keyBytes) != 0) return false;
    const auto* data = reinterpret_cast<const unsigned char*>(file.data() + sizeof h + keyBytes);
    if (NavBytesHash({data, h.dataBytes}) != h.dataHash) return refuse("is damaged");
    dtMeshHeader mesh;
    if (h.dataBytes < sizeof mesh) return refuse("holds no navigation mesh");
    std::memcpy(&mesh, data, sizeof mesh);
    if (mesh.magic != DT_NAVMESH_MAGIC || mesh.version != DT_NAVMESH_VERSION)
        return refuse("was made by another Detour version");
    out = {};
    out.ok = true;
    out.data.assign(data, data + h.dataBytes);
    out.polygonCount = h.polygonCount;
    out.vertexCount = h.vertexCount;
    out.sourceCount = h.sourceCount;
    out.cellHeight = h.cellHeight;
    out.boundsMin = {h.boundsMin[0], h.boundsMin[1], h.boundsMin[2]};
    out.boundsMax = {h.boundsMax[0], h.boundsMax[1], h.boundsMax[2]};
    out.dataHash = h.dataHash;
    return true;
}
#endif

}  // namespace

NavMeshBakeResult NavBakeCache::Bake(std::span<const NavBuildBox> boxes, const NavMeshBuildSettings& settings,
                                     const std::string& shippedFolder) {
    std::vector<std::uint32_t> key;
    BakeKey(boxes, settings, key);
    BakeMemory& m = Memory();
    std::lock_guard lock(m.mutex);
    for (const BakeMemo& entry : m.memo) {
        if (entry.key != key) continue;
        ++m.hits;
        NavMeshBakeResult hit = entry.result;
        hit.milliseconds = 0.0;
        return hit;
    }
    NavMeshBakeResult bake;
#ifndef __EMSCRIPTEN__
    if (m.useShipped && !shippedFolder.empty() && LoadShipped(shippedFolder, key, bake)) {
        ++m.shipped;
    } else
#endif
    {
        (void)shippedFolder;
        ++m.misses;
        bake = BakeNavMesh(boxes, settings);
    }
    if (bake.ok) {
        if (m.memo.size() == kCapacity) m.memo.erase(m.memo.begin());
        m.memo.push_back({std::move(key), bake});
    }
    return bake;
}

int NavBakeCache::WriteShipped(const std::string& folder, std::string& error) {
    BakeMemory& m = Memory();
    std::lock_guard lock(m.mutex);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return error = "cannot make " + folder + ": " + ec.message(), -1;
    int written = 0;
    for (const BakeMemo& entry : m.memo) {
        const NavMeshBakeResult& r = entry.result;
        ShippedHeader h{};
        std::memcpy(h.magic, kShippedMagic, sizeof h.magic);
        h.keyWords = static_cast<std::uint32_t>(entry.key.size());
        h.dataBytes = static_cast<std::uint32_t>(r.data.size());
        h.polygonCount = r.polygonCount;
        h.vertexCount = r.vertexCount;
        h.sourceCount = r.sourceCount;
        h.cellHeight = r.cellHeight;
        for (int i = 0; i < 3; ++i) {
            h.boundsMin[i] = r.boundsMin[i];
            h.boundsMax[i] = r.boundsMax[i];
        }
        h.dataHash = r.dataHash;
        const std::filesystem::path path = std::filesystem::path(folder) / ShippedName(entry.key);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(entry.key.data()),
                  static_cast<std::streamsize>(entry.key.size() * sizeof(std::uint32_t)));
        out.write(reinterpret_cast<const char*>(r.data.data()), static_cast<std::streamsize>(r.data.size()));
        out.close();
        if (!out) return error = "cannot write " + path.string(), -1;
        ++written;
    }
    return written;
}

void NavBakeCache::UseShipped(bool use) {
    BakeMemory& m = Memory();
    std::lock_guard lock(m.mutex);
    m.useShipped = use;
}

NavBakeCache::Stats NavBakeCache::stats() {
    BakeMemory& m = Memory();
    std::lock_guard lock(m.mutex);
    Stats s;
    s.entries = m.memo.size();
    s.hits = m.hits;
    s.misses = m.misses;
    s.shipped = m.shipped;
    for (const BakeMemo& entry : m.memo)
        s.bytes += entry.key.size() * sizeof(std::uint32_t) + entry.result.data.size() + entry.result.error.size();
    return s;
}

void NavBakeCache::Clear() {
    BakeMemory& m = Memory();
    std::lock_guard lock(m.mutex);
    m.memo.clear();
    m.memo.shrink_to_fit();
    m.hits = 0;
    m.misses = 0;
    m.shipped = 0;
}

// Appends to `out` without clearing it: sources first, then carving obstacles.
void NavMeshSurface::CollectSources(std::vector<NavBuildBox>& out) {
    std::vector<NavMeshSource*> sources;
    std::vector<NavMeshObstacle*> obstacles;
    if (collectObjects == CollectObjects::Children) {
        gameObject().GetComponentsInChildren(sources);
        gameObject().GetComponentsInChildren(obstacles);
    } else {
        gameObject().scene()->FindObjectsOfType(sources);
        gameObject().scene()->FindObjectsOfType(obstacles);
    }
    for (NavMeshSource* s : sources) {
        GameObject& go = s->gameObject();
        if (!s->isActiveAndEnabled() || !InMask(go, layerMask)) continue;
        // A carving obstacle on the same object replaces the source (its box is added below).
        if (NavMeshObstacle* o = go.GetComponent<NavMeshObstacle>(); o && o->isActiveAndEnabled() && o->carve)
            continue;
        out.push_back({go.transform().localToWorldMatrix(), s->center, s->size, s->area});
    }
    for (NavMeshObstacle* o : obstacles) {
        GameObject& go = o->gameObject();
        if (!o->isActiveAndEnabled() || !o->carve || !InMask(go, layerMask)) continue;
        out.push_back({go.transform().localToWorldMatrix(), o->center, o->size, NavArea::Obstacle});
    }
}

bool NavMeshSurface::BuildNavMesh() {
    std::vector<NavBuildBox> boxes;
    CollectSources(boxes);
    const std::string& assets = engine().resources().root();
    NavMeshBakeResult bake = NavBakeCache::Bake(boxes, settings, assets.empty() ? assets : assets + "/" + kShippedFolder);
    NavWorld& world = gameObject().scene()->System<NavWorld>();
    const bool ok = world.SetMesh(bake);
    if (bake.ok) {
        if (ok) {
            char line[160];
            std::snprintf(line, sizeof(line), "NavMeshSurface '%s': baked %d polygons from %d sources in %.1f ms",
                          gameObject().name.c_str(), bake.polygonCount, bake.sourceCount, bake.milliseconds);
            Log::Info(line);
        }
    } else {
        Log::Warning("NavMeshSurface '" + gameObject().name + "': " + bake.error +
                     "; the scene has no navigation mesh and agents stay put");
    }
    bake.data.clear();
    bake.data.shrink_to_fit();
    lastBake_ = std::move(bake);
    lastBake_.ok = ok;
    return ok;
}

void NavMeshSurface::Start() {
    if (bakeOnStart) BuildNavMesh();
}

}  // namespace engine
