#include "game/levels/LevelLoader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/render/OutlineHighlight.h"
#include "game/content/models/PartModels.h"
#include "game/content/models/PropModels.h"
#include "game/content/models/VehicleModels.h"
#include "game/levels/DataLimits.h"
#include "game/levels/FieldTable.h"
#include "game/levels/LevelTables.h"

#include "game/buildphase/Collectables.h"
#include "game/buildphase/PlayerSpawner.h"
#include "game/buildphase/RobotPositioner.h"

namespace game::content {

namespace {

using nlohmann::json;

// ---- field tables ------------------------------------------------------------------------------

constexpr std::string_view kShapes[] = {"island", "rect", "rounded"};
constexpr std::string_view kThemes[] = {"grass", "sand", "snow", "rust"};

const FieldInfo<LevelDef> kLevelFields[] = {
    {"title", &LevelDef::title, "", 0, limits::kMaxTitleLength,
     "designer's name for the layout (shown by levelcheck)"},
    {"seed", &LevelDef::seed, "", 0, 1000000, "seeds the generators: the same seed gives the same layout"},
    {"xClamp", &LevelDef::xClamp, "world units", -200, 200,
     "vehicle bounds along x (min, max), inside the ground"},
    {"zClamp", &LevelDef::zClamp, "world units", -200, 200,
     "vehicle bounds along z (min, max), inside the ground"},
};
constexpr std::string_view kLevelOtherKeys[] = {"ground", "nodes"};

const FieldInfo<GroundDef> kGroundFields[] = {
    {"shape", &GroundDef::shape, "", 0, 0,
     "island: round with a sand rim; rect; rounded: rectangle with round corners", kShapes},
    {"theme", &GroundDef::theme, "", 0, 0, "colours of the top and the rim", kThemes},
    {"size", &GroundDef::size, "world units", 4, 150, "width along x and depth along z"},
    {"at", &GroundDef::at, "world units", -100, 100, "centre (x, z)"},
};

const FieldInfo<NodeDef> kNodeFields[] = {
    {"template", &NodeDef::templateName, "", 0, limits::kMaxNameLength,
     "\"Part\", \"DropArea\", \"RobotPositioner\", \"PlayerSpawner\" or a registered template "
     "(\"Prop/Crate\")"},
    {"name", &NodeDef::name, "", 0, limits::kMaxNameLength, "object name (empty: the template's own)"},
    {"at", &NodeDef::at, "world units", -200, 200,
     "position relative to the parent; y is height above the ground"},
    {"yaw", &NodeDef::yaw, "degrees", -360, 360, "turn about the up axis"},
    {"scale", &NodeDef::scale, "", 0.1, 10, "uniform scale (props)"},
    {"parent", &NodeDef::parent, "", -1, 100000,
     "index of an earlier template node in \"nodes\"; -1: the level"},
};
constexpr std::string_view kNodeOtherKeys[] = {"set"};

const FieldInfo<PartDef> kPartFields[] = {
    {"stage", &PartDef::stage, "", 1, 11, "part stage; the magnet must have reached it"},
    {"variant", &PartDef::variant, "", 0, limits::kMaxNameLength,
     "one visual of the stage (\"Gear\"); empty: one at random"},
    {"speed", &PartDef::speed, "world units per second", 0.1, 20, "pull speed towards the magnet"},
    {"arrow", &PartDef::arrow, "", 0, 0,
     "a tutorial arrow over the part while the first tutorial hint shows"},
};

const FieldInfo<DropAreaDef> kDropAreaFields[] = {
    {"size", &DropAreaDef::size, "world units", 2, 20, "trigger width (x) and depth (z)"},
};

const FieldInfo<ClusterDef> kClusterFields[] = {
    {"stage", &ClusterDef::stage, "", 1, 11, "stage of the parts"},
    {"upTo", &ClusterDef::upTo, "", 0, 11, "0, or a later stage: the parts cycle through stage..upTo"},
    {"count", &ClusterDef::count, "", 1, 300, "number of parts"},
    {"at", &ClusterDef::at, "world units", -200, 200, "centre of the disc"},
    {"radius", &ClusterDef::radius, "world units", 0.2, 40, "radius of the disc"},
    {"seed", &ClusterDef::seed, "", 0, 1000000, "mixed with the level's seed"},
    {"variant", &ClusterDef::variant, "", 0, limits::kMaxNameLength,
     "one visual for all (\"Gear\"); empty: each picks at random"},
    {"arrow", &ClusterDef::arrow, "", 0, 0, "a tutorial arrow over every part it makes"},
};
const FieldInfo<TrailDef> kTrailFields[] = {
    {"stage", &TrailDef::stage, "", 1, 11, "stage of the parts"},
    {"upTo", &TrailDef::upTo, "", 0, 11, "0, or a later stage: the parts cycle through stage..upTo"},
    {"count", &TrailDef::count, "", 1, 300, "number of parts"},
    {"from", &TrailDef::from, "world units", -200, 200, "first end"},
    {"to", &TrailDef::to, "world units", -200, 200, "last end"},
    {"jitter", &TrailDef::jitter, "world units", 0, 5, "random offset of each part"},
    {"seed", &TrailDef::seed, "", 0, 1000000, "mixed with the level's seed"},
    {"variant", &TrailDef::variant, "", 0, limits::kMaxNameLength,
     "one visual for all; empty: each picks at random"},
    {"arrow", &TrailDef::arrow, "", 0, 0, "a tutorial arrow over every part it makes"},
};
const FieldInfo<PileDef> kPileFields[] = {
    {"stage", &PileDef::stage, "", 1, 11, "stage of the parts"},
    {"upTo", &PileDef::upTo, "", 0, 11, "0, or a later stage: the parts cycle through stage..upTo"},
    {"count", &PileDef::count, "", 1, 300, "number of parts"},
    {"at", &PileDef::at, "world units", -200, 200, "centre of the pile's foot"},
    {"radius", &PileDef::radius, "world units", 0.3, 10, "radius of the bottom layer"},
    {"seed", &PileDef::seed, "", 0, 1000000, "mixed with the level's seed"},
    {"variant", &PileDef::variant, "", 0, limits::kMaxNameLength,
     "one visual for all; empty: each picks at random"},
    {"arrow", &PileDef::arrow, "", 0, 0, "a tutorial arrow over every part it makes"},
};

// ---- helpers -----------------------------------------------------------------------------------

bool IsBuiltIn(std::string_view name) {
    return name == kPartNode || name == kDropAreaNode || name == kRobotPositionerNode ||
           name == kPlayerSpawnerNode;
}

// Levenshtein distance, for "did you mean" hints on unknown names.
std::size_t Distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

std::string Suggest(std::string_view name, const std::vector<std::string>& known) {
    std::string best;
    std::size_t bestDistance = 3;  // more than two edits away is no hint
    for (const std::string& k : known) {
        const std::size_t d = Distance(name, k);
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best.empty() ? std::string() : " (did you mean \"" + best + "\"?)";
}

std::vector<std::string> KnownTemplateNames() {
    std::vector<std::string> names = {std::string(kPartNode), std::string(kDropAreaNode),
                                      std::string(kRobotPositionerNode), std::string(kPlayerSpawnerNode)};
    for (const std::string& p : PropNames()) names.push_back(p);
    return names;
}

std::string Fmt(float v) {
    return fieldtable::Number(std::round(v * 100.0f) / 100.0f);
}

// A deterministic seed for generator `index` of a level.
std::uint64_t MixSeed(int levelSeed, int generatorSeed, std::size_t index) {
    std::uint64_t x = static_cast<std::uint64_t>(levelSeed) * 0x9E3779B97F4A7C15ull;
    x ^= static_cast<std::uint64_t>(generatorSeed) + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2);
    x ^= static_cast<std::uint64_t>(index) * 0xBF58476D1CE4E5B9ull;
    x ^= x >> 31;
    return x;
}

int StageFor(int stage, int upTo, int i) {
    if (upTo <= stage) return stage;
    return stage + i % (upTo - stage + 1);
}

// Checks a generator's stage range and variant; false when unusable.
bool CheckStages(int stage, int& upTo, const std::string& variant, std::string_view file,
                 const std::string& ptr, Diagnostics& d) {
    if (upTo != 0 && upTo < stage) {
        d.Error(file, PointerJoin(ptr, "upTo"),
                "expected 0 or a stage not below \"stage\" (" + std::to_string(stage) + "), got " +
                    std::to_string(upTo));
        upTo = 0;
    }
    if (!variant.empty()) {
        const int last = upTo > stage ? upTo : stage;
        for (int s = stage; s <= last; ++s)
            if (PartVisualName(s - 1, variant).empty()) {
                d.Error(file, PointerJoin(ptr, "variant"),
                        "unknown variant \"" + variant + "\" for stage " + std::to_string(s));
                return false;
            }
    }
    return true;
}

NodeDef MakePart(int stage, const std::string& variant, glm::vec3 at, float yaw, const std::string& ptr,
                 bool arrow) {
    NodeDef n;
    n.part.arrow = arrow;
    n.templateName = std::string(kPartNode);
    n.at = at;
    n.yaw = yaw;
    n.part.stage = stage;
    n.part.variant = variant;
    n.pointer = ptr;
    return n;
}

constexpr float kGolden = 2.39996323f;  // golden angle, radians: even sunflower spacing in a disc

void ExpandCluster(const ClusterDef& c, int levelSeed, std::size_t index, const std::string& ptr,
                   std::vector<NodeDef>& out) {
    engine::Random rng(MixSeed(levelSeed, c.seed, index));
    const float turn = rng.Range(0.0f, 6.2831853f);
    for (int i = 0; i < c.count; ++i) {
        const float r = c.radius * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(c.count));
        const float a = turn + kGolden * static_cast<float>(i) + rng.Range(-0.25f, 0.25f);
        const float rr = r * rng.Range(0.9f, 1.05f);
        const glm::vec3 at = c.at + glm::vec3(std::cos(a) * rr, 0.0f, std::sin(a) * rr);
        out.push_back(MakePart(StageFor(c.stage, c.upTo, i), c.variant, glm::vec3(at.x, c.at.y, at.z),
                               rng.Range(0.0f, 360.0f), ptr, c.arrow));
    }
}

void ExpandTrail(const TrailDef& t, int levelSeed, std::size_t index, const std::string& ptr,
                 std::vector<NodeDef>& out) {
    engine::Random rng(MixSeed(levelSeed, t.seed, index));
    const glm::vec3 span = t.to - t.from;
    glm::vec3 side(-span.z, 0.0f, span.x);
    const float sideLength = glm::length(side);
    side = sideLength > 1e-5f ? side / sideLength : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 along = glm::length(span) > 1e-5f ? glm::normalize(span) : glm::vec3(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < t.count; ++i) {
        const float f = t.count == 1 ? 0.5f : static_cast<float>(i) / static_cast<float>(t.count - 1);
        glm::vec3 at = t.from + span * f;
        at += side * rng.Range(-t.jitter, t.jitter) + along * rng.Range(-t.jitter, t.jitter) * 0.5f;
        out.push_back(
            MakePart(StageFor(t.stage, t.upTo, i), t.variant, at, rng.Range(0.0f, 360.0f), ptr, t.arrow));
    }
}

void ExpandPile(const PileDef& p, int levelSeed, std::size_t index, const std::string& ptr,
                std::vector<NodeDef>& out) {
    engine::Random rng(MixSeed(levelSeed, p.seed, index));
    // Layers shrink upwards like a heap; each holds as many parts as its area fits at the parts' size.
    const int topStage = p.upTo > p.stage ? p.upTo : p.stage;
    const float partR = 0.5f * (PartRadius(p.stage - 1) + PartRadius(topStage - 1));
    int placed = 0;
    for (int layer = 0; placed < p.count; ++layer) {
        const float r = std::max(p.radius * (1.0f - 0.28f * static_cast<float>(layer)), partR * 0.5f);
        int fits = std::max(1, static_cast<int>(std::floor((r * r) / (partR * partR) * 0.8f)));
        if (r <= partR * 0.5f + 1e-4f) fits = 1;  // the top: one part at a time
        const int n = std::min(fits, p.count - placed);
        const float turn = rng.Range(0.0f, 6.2831853f);
        // Layers sit low: most parts are flatter than wide, so a heap settles into itself.
        const float height = static_cast<float>(layer) * partR * 0.7f;
        for (int i = 0; i < n; ++i, ++placed) {
            const float rr =
                n == 1 ? 0.0f : r * std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n));
            const float a = turn + kGolden * static_cast<float>(i);
            const glm::vec3 at = p.at + glm::vec3(std::cos(a) * rr, height, std::sin(a) * rr);
            out.push_back(MakePart(StageFor(p.stage, p.upTo, placed), p.variant, at, rng.Range(0.0f, 360.0f),
                                   ptr, p.arrow));
        }
        if (layer > 200) break;  // cannot happen with count <= 300; keeps the loop finite on any data
    }
}

// World (x, z) of every node, following the parents (yaw and scale of each parent applied).
std::vector<glm::vec2> WorldXZ(const LevelDef& level) {
    std::vector<glm::vec2> out(level.nodes.size());
    std::vector<float> yaw(level.nodes.size()), scale(level.nodes.size());
    for (std::size_t i = 0; i < level.nodes.size(); ++i) {
        const NodeDef& n = level.nodes[i];
        glm::vec2 p(n.at.x, n.at.z);
        float y = n.yaw, s = n.scale;
        if (n.parent >= 0 && static_cast<std::size_t>(n.parent) < i) {
            const auto pi = static_cast<std::size_t>(n.parent);
            const float rad = glm::radians(yaw[pi]);
            // A turn by yaw about +y maps local (x, z) to (x cos + z sin, -x sin + z cos).
            const glm::vec2 local = p * scale[pi];
            p = out[pi] + glm::vec2(local.x * std::cos(rad) + local.y * std::sin(rad),
                                    -local.x * std::sin(rad) + local.y * std::cos(rad));
            y += yaw[pi];
            s *= scale[pi];
        }
        out[i] = p;
        yaw[i] = y;
        scale[i] = s;
    }
    return out;
}

// Is (x, z) on the ground, `margin` world units in from its edge?
bool OnGround(const GroundDef& g, glm::vec2 p, float margin) {
    const glm::vec2 half = g.size * 0.5f - glm::vec2(margin);
    if (half.x <= 0.0f || half.y <= 0.0f) return false;
    const glm::vec2 d = p - g.at;
    switch (g.Shape()) {
        case GroundShape::island: {
            // The sand rim is ground too. The slab is a 16-sided polygon: its edges run up to 2 %
            // inside the ellipse.
            const glm::vec2 q = d / ((half + glm::vec2(kIslandRimWidth)) * 0.98f);
            return glm::dot(q, q) <= 1.0f + 1e-4f;
        }
        case GroundShape::rounded: {
            // Corners as BuildGround draws them: quarter ellipses of 15 % of each side.
            const glm::vec2 r = glm::max(0.15f * g.size - glm::vec2(margin), glm::vec2(1e-3f));
            const glm::vec2 a = glm::abs(d);
            if (a.x > half.x + 1e-4f || a.y > half.y + 1e-4f) return false;
            const glm::vec2 inner = half - r;
            if (a.x <= inner.x || a.y <= inner.y) return true;
            const glm::vec2 q = (a - inner) / r;
            return glm::dot(q, q) <= 1.0f + 1e-4f;
        }
        case GroundShape::rect:
        default:
            return std::abs(d.x) <= half.x + 1e-4f && std::abs(d.y) <= half.y + 1e-4f;
    }
}

bool InBounds(const LevelDef& l, glm::vec2 p) {
    return p.x >= l.xClamp.x - 1e-4f && p.x <= l.xClamp.y + 1e-4f && p.y >= l.zClamp.x - 1e-4f &&
           p.y <= l.zClamp.y + 1e-4f;
}

std::string RootNameOf(std::string_view fileName) {
    std::string_view s = fileName;
    if (const auto slash = s.find_last_of('/'); slash != std::string_view::npos) s = s.substr(slash + 1);
    if (s.size() > 5 && s.substr(s.size() - 5) == ".json") s = s.substr(0, s.size() - 5);
    return s.empty() ? std::string("Level") : std::string(s);
}

constexpr float kDropAreaHeight = 6.0f;  // world units, from the ground up

const glm::vec4 kReachableOutline{1.0f, 1.0f, 1.0f, 1.0f};  // white reads on every ground theme
const glm::vec4 kTooHighOutline{1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kPartOutlineWidth = 0.05f;  // world units

engine::GameObject& BuildPart(engine::Scene& scene, engine::Transform* parent, const NodeDef& n) {
    const int stage0 = std::clamp(n.part.stage, 1, kLevelStageCount) - 1;
    engine::GameObject& go = scene.CreateGameObject(n.name.empty() ? std::string("Part") : n.name, parent);
    go.transform().SetLocalPosition(n.at + glm::vec3(0.0f, kPartLyingHeight, 0.0f));
    go.transform().SetLocalRotation(engine::Transform::Euler({0.0f, n.yaw, 0.0f}));
    // A solid sphere round the visual (which stands on the ground, its bottom kPartLyingHeight below
    // the object): the magnet's trigger meets it.
    const float radius = PartRadius(stage0);
    auto& collider = go.AddComponent<engine::SphereCollider>();
    collider.SetRadius(radius);
    collider.SetCenter({0.0f, radius - kPartLyingHeight, 0.0f});
    auto& outline = go.AddComponent<engine::OutlineHighlight>();
    outline.outlineColor = kReachableOutline;
    outline.outlineWidth = kPartOutlineWidth * (1.0f + 0.08f * static_cast<float>(stage0));
    std::vector<std::string> visuals;
    if (!n.part.variant.empty()) {
        std::string full = PartVisualName(stage0, n.part.variant);
        if (!full.empty()) visuals.push_back(std::move(full));
    }
    if (visuals.empty()) visuals = PartVisuals(stage0);
    auto& c = go.AddComponent<Collectables>();
    c.speed = n.part.speed;
    c.gameObjects = std::move(visuals);
    c.highlightEffect = outline;
    c.outlineColor = kReachableOutline;
    c.outlineColorRed = kTooHighOutline;
    if (n.part.arrow) c.arrow = BuildPartArrow(scene, &go.transform(), 1.0f + 1.6f * radius);
    return go;
}

engine::GameObject& BuildDropArea(engine::Scene& scene, engine::Transform* parent, const NodeDef& n) {
    engine::GameObject& go =
        scene.CreateGameObject(n.name.empty() ? std::string(kDropAreaNode) : n.name, parent);
    go.tag = "DropArea";
    go.transform().SetLocalPosition(n.at);
    go.transform().SetLocalRotation(engine::Transform::Euler({0.0f, n.yaw, 0.0f}));
    auto& trigger = go.AddComponent<engine::BoxCollider>();
    trigger.SetIsTrigger(true);
    // Tall enough for every magnet form: the crane's magnet box rides up to about 4 units high.
    trigger.SetSize({n.dropArea.size.x, kDropAreaHeight, n.dropArea.size.y});
    trigger.SetCenter({0.0f, 0.5f * kDropAreaHeight, 0.0f});
    BuildDropAreaPad(scene, go.transform(), n.dropArea.size);
    return go;
}

engine::GameObject& BuildMarker(engine::Scene& scene, engine::Transform* parent, const NodeDef& n) {
    engine::GameObject& go = scene.CreateGameObject(n.name.empty() ? n.templateName : n.name, parent);
    go.transform().SetLocalPosition(n.at);
    go.transform().SetLocalRotation(engine::Transform::Euler({0.0f, n.yaw, 0.0f}));
    if (n.templateName == kRobotPositionerNode) {
        go.AddComponent<RobotPositioner>().isRobot = false;
    } else {
        go.AddComponent<PlayerSpawner>();
    }
    return go;
}

}  // namespace

// ---- public ------------------------------------------------------------------------------------

GroundShape GroundDef::Shape() const {
    if (shape == "rect") return GroundShape::rect;
    if (shape == "rounded") return GroundShape::rounded;
    return GroundShape::island;
}

GroundTheme GroundDef::Theme() const {
    if (theme == "sand") return GroundTheme::sand;
    if (theme == "snow") return GroundTheme::snow;
    if (theme == "rust") return GroundTheme::rust;
    return GroundTheme::grass;
}

std::span<const FieldInfo<LevelDef>> LevelFields() {
    return kLevelFields;
}
std::span<const FieldInfo<GroundDef>> GroundFields() {
    return kGroundFields;
}
std::span<const FieldInfo<NodeDef>> NodeFields() {
    return kNodeFields;
}
std::span<const FieldInfo<PartDef>> PartFields() {
    return kPartFields;
}
std::span<const FieldInfo<DropAreaDef>> DropAreaFields() {
    return kDropAreaFields;
}
std::span<const FieldInfo<ClusterDef>> ClusterFields() {
    return kClusterFields;
}
std::span<const FieldInfo<TrailDef>> TrailFields() {
    return kTrailFields;
}
std::span<const FieldInfo<PileDef>> PileFields() {
    return kPileFields;
}

bool ReadLevel(const json& level, std::string_view file, LevelDef& out, Diagnostics& d,
               const engine::Templates* templates) {
    const std::size_t errorsBefore = d.ErrorCount();
    out = LevelDef{};
    if (!level.is_object()) {
        d.Error(file, "", "expected a level object {\"ground\": ..., \"nodes\": [...]}");
        return false;
    }
    ReadFields<LevelDef>(level, kLevelFields, out, file, "", d, kLevelOtherKeys);
    if (auto g = level.find("ground"); g != level.end())
        ReadFields<GroundDef>(*g, kGroundFields, out.ground, file, "/ground", d);
    auto nodesIt = level.find("nodes");
    if (nodesIt == level.end()) {
        d.Error(file, "/nodes", "expected an array of nodes");
        return false;
    }
    if (!nodesIt->is_array()) {
        d.Error(file, "/nodes", "expected an array of nodes, got " + fieldtable::Shown(*nodesIt));
        return false;
    }
    if (nodesIt->size() > limits::kMaxLevelNodes) {
        d.Error(file, "/nodes",
                "expected at most " + std::to_string(limits::kMaxLevelNodes) + " entries, got " +
                    std::to_string(nodesIt->size()));
        return false;
    }
    // File index of a template node -> its index in out.nodes (-1: a generator or a refused node).
    std::vector<int> built(nodesIt->size(), -1);
    std::vector<std::string> known;
    std::size_t parts = 0, generatorEntries = 0;
    // Past the part limit the rest of the file is not read: the level is refused as a whole.
    auto partsFit = [&](std::size_t more, const std::string& ptr) {
        if (parts + more <= limits::kMaxLevelParts) {
            parts += more;
            return true;
        }
        d.Error(file, ptr,
                "expected at most " + std::to_string(limits::kMaxLevelParts) +
                    " parts in a level, this entry makes " + std::to_string(parts + more));
        return false;
    };
    for (std::size_t i = 0; i < nodesIt->size(); ++i) {
        const json& node = (*nodesIt)[i];
        const std::string ptr = PointerJoin("/nodes", i);
        if (!node.is_object()) {
            d.Error(file, ptr, "expected a node object, got " + fieldtable::Shown(node));
            continue;
        }
        const bool isTemplate = node.contains("template");
        const char* generators[] = {"cluster", "trail", "pile"};
        const char* generator = nullptr;
        for (const char* g : generators)
            if (node.contains(g)) generator = g;
        if (isTemplate == (generator != nullptr) || (generator && node.size() != 1)) {
            d.Error(file, ptr,
                    "expected either {\"template\": ...} or exactly one of {\"cluster\": {...}}, {\"trail\": "
                    "{...}}, "
                    "{\"pile\": {...}}");
            continue;
        }
        if (generator) {
            const std::string gptr = PointerJoin(ptr, generator);
            if (++generatorEntries > limits::kMaxLevelGenerators) {
                d.Error(file, gptr,
                        "expected at most " + std::to_string(limits::kMaxLevelGenerators) +
                            " generators in a level");
                break;
            }
            const json& g = node[generator];
            const std::size_t before = d.ErrorCount();
            bool fits = true;
            if (std::string_view(generator) == "cluster") {
                ClusterDef c;
                ReadFields<ClusterDef>(g, kClusterFields, c, file, gptr, d);
                if (d.ErrorCount() == before && CheckStages(c.stage, c.upTo, c.variant, file, gptr, d) &&
                    (fits = partsFit(static_cast<std::size_t>(c.count), gptr)))
                    ExpandCluster(c, out.seed, i, gptr, out.nodes);
            } else if (std::string_view(generator) == "trail") {
                TrailDef t;
                ReadFields<TrailDef>(g, kTrailFields, t, file, gptr, d);
                if (d.ErrorCount() == before && CheckStages(t.stage, t.upTo, t.variant, file, gptr, d) &&
                    (fits = partsFit(static_cast<std::size_t>(t.count), gptr)))
                    ExpandTrail(t, out.seed, i, gptr, out.nodes);
            } else {
                PileDef p;
                ReadFields<PileDef>(g, kPileFields, p, file, gptr, d);
                if (d.ErrorCount() == before && CheckStages(p.stage, p.upTo, p.variant, file, gptr, d) &&
                    (fits = partsFit(static_cast<std::size_t>(p.count), gptr)))
                    ExpandPile(p, out.seed, i, gptr, out.nodes);
            }
            if (!fits) break;
            continue;
        }
        NodeDef n;
        n.pointer = ptr;
        const std::size_t before = d.ErrorCount();
        ReadFields<NodeDef>(node, kNodeFields, n, file, ptr, d, kNodeOtherKeys);
        if (d.ErrorCount() != before) continue;
        const std::string tptr = PointerJoin(ptr, "template");
        if (n.templateName.empty()) {
            d.Error(file, tptr, "expected a template name");
            continue;
        }
        const bool builtIn = IsBuiltIn(n.templateName);
        if (!builtIn && templates && !templates->Has(n.templateName)) {
            if (known.empty()) known = KnownTemplateNames();
            d.Error(file, tptr, "unknown \"" + n.templateName + "\"" + Suggest(n.templateName, known));
            continue;
        }
        if (n.parent >= 0) {
            const auto p = static_cast<std::size_t>(n.parent);
            if (p >= i || built[p] < 0) {
                d.Error(
                    file, PointerJoin(ptr, "parent"),
                    "expected the index of an earlier template node or -1, got " + std::to_string(n.parent));
                continue;
            }
            n.parent = built[p];
        }
        const auto set = node.find("set");
        const std::string sptr = PointerJoin(ptr, "set");
        if (n.templateName == kPartNode) {
            if (set != node.end()) ReadFields<PartDef>(*set, kPartFields, n.part, file, sptr, d);
            if (!n.part.variant.empty() && PartVisualName(n.part.stage - 1, n.part.variant).empty())
                d.Error(
                    file, PointerJoin(sptr, "variant"),
                    "unknown variant \"" + n.part.variant + "\" for stage " + std::to_string(n.part.stage));
        } else if (n.templateName == kDropAreaNode) {
            if (set != node.end()) ReadFields<DropAreaDef>(*set, kDropAreaFields, n.dropArea, file, sptr, d);
        } else if (set != node.end()) {
            d.Error(file, sptr, "expected no \"set\": only \"Part\" and \"DropArea\" nodes take fields");
        }
        if (d.ErrorCount() != before) continue;
        if (n.templateName == kPartNode && !partsFit(1, ptr)) break;
        built[i] = static_cast<int>(out.nodes.size());
        out.nodes.push_back(std::move(n));
    }
    return d.ErrorCount() == errorsBefore;
}

std::array<int, kLevelStageCount> StageCounts(const LevelDef& level) {
    std::array<int, kLevelStageCount> counts{};
    for (const NodeDef& n : level.nodes)
        if (n.templateName == kPartNode && n.part.stage >= 1 && n.part.stage <= kLevelStageCount)
            ++counts[static_cast<std::size_t>(n.part.stage - 1)];
    return counts;
}

void ValidateLevel(const LevelDef& level, std::string_view file, Diagnostics& d) {
    const GroundDef& g = level.ground;
    bool boundsOk = true;
    if (!(level.xClamp.x < level.xClamp.y)) {
        d.Error(file, "/xClamp",
                "expected min < max, got [" + Fmt(level.xClamp.x) + ", " + Fmt(level.xClamp.y) + "]");
        boundsOk = false;
    }
    if (!(level.zClamp.x < level.zClamp.y)) {
        d.Error(file, "/zClamp",
                "expected min < max, got [" + Fmt(level.zClamp.x) + ", " + Fmt(level.zClamp.y) + "]");
        boundsOk = false;
    }
    // The bounds must keep the vehicle on the ground: every corner of the rectangle on it.
    if (boundsOk) {
        const glm::vec2 corners[] = {{level.xClamp.x, level.zClamp.x},
                                     {level.xClamp.y, level.zClamp.x},
                                     {level.xClamp.x, level.zClamp.y},
                                     {level.xClamp.y, level.zClamp.y}};
        for (const glm::vec2& c : corners)
            if (!OnGround(g, c, 0.0f)) {
                d.Error(file, "/xClamp",
                        "bounds corner (" + Fmt(c.x) + ", " + Fmt(c.y) + ") lies off the " + g.shape +
                            " ground of size [" + Fmt(g.size.x) + ", " + Fmt(g.size.y) +
                            "]: expected bounds inside the ground");
                break;
            }
    }
    // The arena and its bridge stand beyond the build area's far edge.
    {
        const glm::vec2 half = g.size * 0.5f;
        const float maxZ = g.at.y + half.y,
                    maxX = std::max(std::abs(g.at.x - half.x), std::abs(g.at.x + half.x));
        if (maxZ > kBuildAreaMaxZ || maxX > kBuildAreaMaxX)
            d.Error(file, "/ground",
                    "ground reaches x = " + Fmt(maxX) + ", z = " + Fmt(maxZ) +
                        ": expected the build area within |x| <= " + Fmt(kBuildAreaMaxX) +
                        " and z <= " + Fmt(kBuildAreaMaxZ) + " (the arena's bridge starts beyond)");
    }
    const std::vector<glm::vec2> world = WorldXZ(level);
    int drops = 0, positioners = 0, spawners = 0, outside = 0;
    for (std::size_t i = 0; i < level.nodes.size(); ++i) {
        const NodeDef& n = level.nodes[i];
        const bool part = n.templateName == kPartNode;
        const bool marker = n.templateName == kDropAreaNode || n.templateName == kRobotPositionerNode ||
                            n.templateName == kPlayerSpawnerNode;
        drops += n.templateName == kDropAreaNode;
        positioners += n.templateName == kRobotPositionerNode;
        spawners += n.templateName == kPlayerSpawnerNode;
        if ((part || marker) && boundsOk && !InBounds(level, world[i])) {
            // One message per generator, not one per part.
            if (part && i > 0 && level.nodes[i - 1].pointer == n.pointer &&
                level.nodes[i - 1].templateName == kPartNode && !InBounds(level, world[i - 1]))
                continue;
            ++outside;
            d.Error(file, n.pointer,
                    std::string(part ? "part" : n.templateName) + " at (" + Fmt(world[i].x) + ", " +
                        Fmt(world[i].y) + ") is outside the bounds x [" + Fmt(level.xClamp.x) + ", " +
                        Fmt(level.xClamp.y) + "], z [" + Fmt(level.zClamp.x) + ", " + Fmt(level.zClamp.y) +
                        "]");
        } else if (!part && !marker && !OnGround(g, world[i], 0.0f)) {
            d.Warning(file, n.pointer,
                      n.templateName + " at (" + Fmt(world[i].x) + ", " + Fmt(world[i].y) +
                          ") stands off the ground");
        }
    }
    // Parts beside the drop area are picked up while the vehicle stands on it (one message per generator).
    for (std::size_t di = 0; di < level.nodes.size(); ++di) {
        const NodeDef& drop = level.nodes[di];
        if (drop.templateName != kDropAreaNode) continue;
        const float rad = glm::radians(drop.yaw);
        std::string lastPointer;
        for (std::size_t i = 0; i < level.nodes.size(); ++i) {
            const NodeDef& n = level.nodes[i];
            if (n.templateName != kPartNode || n.pointer == lastPointer) continue;
            // The part in the drop area's own frame, then its distance to the area's rectangle.
            const glm::vec2 offset = world[i] - world[di];
            const glm::vec2 local(offset.x * std::cos(rad) - offset.y * std::sin(rad),
                                  offset.x * std::sin(rad) + offset.y * std::cos(rad));
            const glm::vec2 outside = glm::max(glm::abs(local) - drop.dropArea.size * 0.5f, glm::vec2(0.0f));
            if (glm::length(outside) < kDropAreaClearance) {
                lastPointer = n.pointer;
                d.Warning(file, n.pointer,
                          "part at (" + Fmt(world[i].x) + ", " + Fmt(world[i].y) + ") lies within " +
                              Fmt(kDropAreaClearance) + " of the drop area at " + drop.pointer +
                              ": expected it further away (picked up on the pad, its load is not dropped)");
            }
        }
    }
    // A part hidden in a prop cannot be seen (one message per generator and prop).
    for (std::size_t pi = 0; pi < level.nodes.size(); ++pi) {
        const NodeDef& prop = level.nodes[pi];
        const float propR = PropRadius(prop.templateName) * prop.scale;
        if (propR <= 0.0f) continue;
        std::string lastPointer;
        for (std::size_t i = 0; i < level.nodes.size(); ++i) {
            const NodeDef& n = level.nodes[i];
            if (n.templateName != kPartNode || n.pointer == lastPointer) continue;
            const float reach = propR + 0.5f * PartRadius(n.part.stage - 1);
            if (glm::length(world[i] - world[pi]) < reach) {
                lastPointer = n.pointer;
                d.Warning(file, n.pointer,
                          "part at (" + Fmt(world[i].x) + ", " + Fmt(world[i].y) + ") lies inside " +
                              prop.templateName + " at " + prop.pointer + ": expected parts in the open");
            }
        }
    }
    auto one = [&](int count, std::string_view kind) {
        if (count == 1) return;
        d.Error(file, "/nodes",
                "expected exactly one \"" + std::string(kind) + "\" node, found " + std::to_string(count));
    };
    one(drops, kDropAreaNode);
    one(positioners, kRobotPositionerNode);
    one(spawners, kPlayerSpawnerNode);

    const auto counts = StageCounts(level);
    int last = -1;
    for (int s = 0; s < kLevelStageCount; ++s)
        if (counts[static_cast<std::size_t>(s)] > 0) last = s;
    if (last < 0) {
        d.Error(file, "/nodes", "expected parts: the level has none");
        return;
    }
    // The director settles one empty stage per completion: two empty stages in a row stop the magnet
    // below every later stage.
    for (int s = 0; s + 1 < last; ++s)
        if (counts[static_cast<std::size_t>(s)] == 0 && counts[static_cast<std::size_t>(s + 1)] == 0) {
            d.Error(file, "/nodes",
                    "stages " + std::to_string(s + 1) + " and " + std::to_string(s + 2) +
                        " are both empty but stage " + std::to_string(last + 1) +
                        " has parts: expected no two consecutive empty stages up to the last filled one");
            break;
        }
}

engine::GameObject& BuildLevel(engine::Scene& scene, const LevelDef& level, std::string_view rootName,
                               Diagnostics& d, std::string_view file) {
    scene.BeginBuild();
    engine::GameObject& root = scene.CreateGameObject(std::string(rootName));
    auto& bounds = root.AddComponent<LevelBounds>();
    bounds.xClamp = level.xClamp;
    bounds.zClamp = level.zClamp;
    BuildGround(scene, &root.transform(), level.ground.Shape(), level.ground.Theme(), level.ground.size,
                level.ground.at);
    engine::Templates& templates = scene.engine().templates();
    std::vector<engine::Transform*> made(level.nodes.size(), nullptr);
    for (std::size_t i = 0; i < level.nodes.size(); ++i) {
        const NodeDef& n = level.nodes[i];
        engine::Transform* parent = &root.transform();
        if (n.parent >= 0 && static_cast<std::size_t>(n.parent) < i &&
            made[static_cast<std::size_t>(n.parent)])
            parent = made[static_cast<std::size_t>(n.parent)];
        engine::GameObject* go = nullptr;
        if (n.templateName == kPartNode) {
            go = &BuildPart(scene, parent, n);
        } else if (n.templateName == kDropAreaNode) {
            go = &BuildDropArea(scene, parent, n);
        } else if (n.templateName == kRobotPositionerNode || n.templateName == kPlayerSpawnerNode) {
            go = &BuildMarker(scene, parent, n);
        } else if (templates.Has(n.templateName)) {
            go = templates.Instantiate(n.templateName, parent);
            if (go) {
                go->transform().SetLocalPosition(n.at);
                go->transform().SetLocalRotation(engine::Transform::Euler({0.0f, n.yaw, 0.0f}) *
                                                 go->transform().localRotation());
                go->transform().SetLocalScale(go->transform().localScale() * n.scale);
                if (!n.name.empty()) go->name = n.name;
            }
        } else {
            d.Error(file, PointerJoin(n.pointer, "template"),
                    "unknown \"" + n.templateName + "\"" + Suggest(n.templateName, KnownTemplateNames()));
        }
        if (go) made[i] = &go->transform();
    }
    scene.EndBuild();
    return root;
}

engine::GameObject* InstantiateLevel(engine::Scene& scene, const json& level, std::string_view file,
                                     Diagnostics& out) {
    Diagnostics local;
    LevelDef def;
    ReadLevel(level, file, def, local, &scene.engine().templates());
    ValidateLevel(def, file, local);
    engine::GameObject& root = BuildLevel(scene, def, RootNameOf(file), local, file);
    local.Log();
    out.items.insert(out.items.end(), local.items.begin(), local.items.end());
    return &root;
}

engine::GameObject* InstantiateLevelAsset(engine::Scene& scene, std::string_view assetPath,
                                          Diagnostics& out) {
    const std::string file = std::string(assetPath) + ".json";
    std::string error;
    auto level = scene.engine().resources().LoadJson(assetPath, &error);
    if (!level) {
        out.Error(file, "", error.empty() ? std::string("missing or unreadable") : error);
        engine::Log::Error(out.items.back().ToString());
        return nullptr;
    }
    return InstantiateLevel(scene, *level, file, out);
}

int HighestLevelTemplate(const engine::Resources& resources) {
    // The folder listing, not a probe of every number: numbered files are few, numbers many.
    int highest = 0;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(resources.root()) / "Levels";
    for (auto it = std::filesystem::directory_iterator(folder, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        constexpr std::string_view kPrefix = "Level ", kSuffix = ".json";
        if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const std::string_view digits =
            std::string_view(name).substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
        int n = 0;
        const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (err != std::errc() || end != digits.data() + digits.size() || digits[0] == '0') continue;
        if (n >= 1 && n <= static_cast<int>(limits::kMaxLevelTemplates) &&
            resources.Exists("Levels/Level " + std::to_string(n)))
            highest = std::max(highest, n);
    }
    return highest;
}

namespace {

// Reads and checks template n; its faults go to `out`. True when it can be played.
bool TemplatePlayable(const engine::Resources& resources, int n, Diagnostics& out) {
    const std::string path = "Levels/Level " + std::to_string(n), file = path + ".json";
    std::string error;
    const auto json = resources.LoadJson(path, &error);
    if (!json) {
        out.Error(file, "", resources.Exists(path) ? error : std::string("missing"));
        return false;
    }
    Diagnostics d;
    LevelDef def;
    ReadLevel(*json, file, def, d);
    ValidateLevel(def, file, d);
    out.items.insert(out.items.end(), d.items.begin(), d.items.end());
    return !d.HasErrors();
}

}  // namespace

std::vector<int> PlayableLevelTemplates(const engine::Resources& resources, Diagnostics& out) {
    std::vector<int> playable;
    const int highest = HighestLevelTemplate(resources);
    for (int n = 1; n <= highest; ++n)
        if (TemplatePlayable(resources, n, out)) playable.push_back(n);
    return playable;
}

bool CheckPlayableLevels(const engine::Resources& resources, std::string& why) {
    // One playable template is enough to start; the game checks each again when it loads it. This runs
    // before the window opens, so it stops at the first that plays (checking all 24 took ~12 ms).
    Diagnostics d;
    const int highest = HighestLevelTemplate(resources);
    for (int n = 1; n <= highest; ++n)
        if (TemplatePlayable(resources, n, d)) return true;
    const std::string folder = (std::filesystem::path(resources.root()) / "Levels").string();
    why = "no level template can be played: " + folder;
    if (highest == 0) {
        why += " holds no \"Level N.json\" (N from 1); reinstall the game or give --assets DIR";
        return false;
    }
    // The first fault of each template says why (levelcheck lists them all).
    why += " holds none that loads without a fault (levelcheck lists them all):";
    std::string last;
    for (const Diagnostic& item : d.items)
        if (item.error && item.file != last) {
            why += "\n  " + item.ToString();
            last = item.file;
        }
    return false;
}

void RegisterLevelTemplates(engine::Engine& engine) {
    engine.templates().Register(std::string(kDropAreaNode), [](engine::Scene& scene) -> engine::GameObject& {
        NodeDef n;
        n.templateName = std::string(kDropAreaNode);
        return BuildDropArea(scene, nullptr, n);
    });
    for (std::string_view marker : {kRobotPositionerNode, kPlayerSpawnerNode})
        engine.templates().Register(std::string(marker),
                                    [marker](engine::Scene& scene) -> engine::GameObject& {
                                        NodeDef n;
                                        n.templateName = std::string(marker);
                                        return BuildMarker(scene, nullptr, n);
                                    });
}

void RegisterLevelContent(engine::Engine& engine) {
    RegisterPartTemplates(engine);
    RegisterPropTemplates(engine);
    RegisterLevelTemplates(engine);
}

}  // namespace game::content
