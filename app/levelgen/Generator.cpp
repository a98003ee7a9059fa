#include "app/levelgen/Generator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/core/Random.h"
#include "game/content/models/PartModels.h"
#include "game/levels/LevelLoader.h"

namespace levelgen {

namespace {

using game::content::Diagnostics;
constexpr float kPi = 3.14159265f;

// Where the vehicle may not drive: this far inside the ground's edge (world units).
constexpr float kRim = 3.5f;
// The build area's far edge: the arena, its island and its bridge stand beyond z = 20.
constexpr float kMaxGroundZ = 19.5f;
constexpr float kMaxVehicleZ = 16.0f;
// The drop area, the hologram behind it and the vehicle's start in front, relative to the home point.
constexpr float kDropToRobot = 3.6f, kDropToStart = -4.0f;
constexpr glm::vec2 kDropSize{4.0f, 3.5f};
// Parts keep clear of the pad (a part picked up on the pad stays on board) and of the start.
constexpr float kHomeClearance = 5.5f;

// Radius of a part of stage s (1..11), world units: footprints grow from 0.76 to 2.76 across.
float PartRadius(int stage) {
    return 0.5f * (0.76f + 0.2f * static_cast<float>(stage - 1));
}

bool ReadRamp(const nlohmann::json& j, const std::string& key, const std::string& file, Ramp& out,
              Diagnostics& d) {
    if (!j.contains(key)) return true;
    const auto& v = j.at(key);
    if (!v.is_object() || !v.contains("from") || !v.contains("to") || !v["from"].is_number() ||
        !v["to"].is_number()) {
        d.Error(file, "/" + key, "expected {\"from\": number, \"to\": number}");
        return false;
    }
    out.from = v["from"].get<float>();
    out.to = v["to"].get<float>();
    return true;
}

bool ReadPair(const nlohmann::json& v, glm::vec2& out) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

bool ReadStrings(const nlohmann::json& v, std::vector<std::string>& out) {
    if (!v.is_array()) return false;
    std::vector<std::string> list;
    for (const auto& s : v) {
        if (!s.is_string()) return false;
        list.push_back(s.get<std::string>());
    }
    out = std::move(list);
    return true;
}

template <class T>
const T& Pick(engine::Random& rng, const std::vector<T>& list) {
    return list[static_cast<std::size_t>(rng.Range(0, static_cast<int>(list.size())))];
}

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    std::string s = buf;
    if (s == "-0.0") s = "0.0";
    return s;
}

std::string Point(glm::vec2 p) {
    return "[" + Num(p.x) + ", 0, " + Num(p.y) + "]";
}

struct Group {
    std::string kind;  // cluster, trail, pile
    int stage = 1;
    int count = 1;
    glm::vec2 at{0.0f}, to{0.0f};
    float radius = 1.0f;
    std::string variant;
};

}  // namespace

float Rules::Progress(int level) const {
    if (span <= 1) return 1.0f;
    return std::clamp(static_cast<float>(level - firstLevel) / static_cast<float>(span - 1), 0.0f, 1.0f);
}

bool ReadRules(const nlohmann::json& j, const std::string& file, Rules& r, Diagnostics& d) {
    if (!j.is_object()) {
        d.Error(file, "", "expected an object of rules");
        return false;
    }
    if (j.contains("firstLevel")) {
        if (j["firstLevel"].is_number_integer() && j["firstLevel"].get<int>() >= 1)
            r.firstLevel = j["firstLevel"].get<int>();
        else
            d.Error(file, "/firstLevel", "expected a whole number >= 1");
    }
    if (j.contains("span")) {
        if (j["span"].is_number_integer() && j["span"].get<int>() >= 1 && j["span"].get<int>() <= 1000)
            r.span = j["span"].get<int>();
        else
            d.Error(file, "/span", "expected a whole number in 1..1000");
    }
    ReadRamp(j, "parts", file, r.parts, d);
    ReadRamp(j, "spread", file, r.spread, d);
    ReadRamp(j, "groupsPerStage", file, r.groupsPerStage, d);
    ReadRamp(j, "props", file, r.props, d);
    if (j.contains("field")) {
        const auto& f = j["field"];
        if (!f.is_object() || !f.contains("from") || !f.contains("to") ||
            !ReadPair(f["from"], r.field.from) || !ReadPair(f["to"], r.field.to))
            d.Error(file, "/field", "expected {\"from\": [width, depth], \"to\": [width, depth]}");
    }
    for (const char* key : {"shapes", "themes"}) {
        auto& list = std::string(key) == "shapes" ? r.shapes : r.themes;
        if (j.contains(key) && (!ReadStrings(j[key], list) || list.empty()))
            d.Error(file, std::string("/") + key, "expected a non-empty list of names");
    }
    if (j.contains("propsByTheme")) {
        if (!j["propsByTheme"].is_object())
            d.Error(file, "/propsByTheme", "expected an object of theme: [props]");
        else
            for (const auto& [theme, props] : j["propsByTheme"].items()) {
                std::vector<std::string> list;
                if (!ReadStrings(props, list))
                    d.Error(file, "/propsByTheme/" + theme, "expected a list of prop templates");
                else
                    r.propsByTheme[theme] = std::move(list);
            }
    }
    if (j.contains("generators")) {
        std::map<std::string, float> g;
        if (j["generators"].is_object())
            for (const auto& [kind, w] : j["generators"].items()) {
                if ((kind != "cluster" && kind != "trail" && kind != "pile") || !w.is_number() ||
                    w.get<float>() < 0.0f)
                    d.Error(file, "/generators/" + kind,
                            "expected cluster, trail or pile with a weight >= 0");
                else
                    g[kind] = w.get<float>();
            }
        if (g.empty())
            d.Error(file, "/generators", "expected at least one of cluster, trail, pile");
        else
            r.generators = std::move(g);
    }
    if (j.contains("stages")) {
        const auto& s = j["stages"];
        if (!s.is_array() || s.size() != r.stages.size()) {
            d.Error(file, "/stages", "expected 11 rows, one per stage");
        } else {
            for (std::size_t i = 0; i < s.size(); ++i) {
                const std::string at = "/stages/" + std::to_string(i);
                if (s[i].contains("weight")) {
                    if (s[i]["weight"].is_number() && s[i]["weight"].get<float>() > 0.0f)
                        r.stages[i].weight = s[i]["weight"].get<float>();
                    else
                        d.Error(file, at + "/weight", "expected a number above 0");
                }
                if (s[i].contains("families")) {
                    std::vector<std::string> f;
                    if (!ReadStrings(s[i]["families"], f)) {
                        d.Error(file, at + "/families", "expected a list of part variants");
                        continue;
                    }
                    const auto& visuals = game::content::PartVisuals(static_cast<int>(i));
                    for (const std::string& name : f) {
                        const std::string full = "Part/" + std::to_string(i + 1) + "/" + name;
                        if (std::find(visuals.begin(), visuals.end(), full) == visuals.end())
                            d.Error(file, at + "/families",
                                    "no part variant \"" + name + "\" in stage " + std::to_string(i + 1));
                    }
                    r.stages[i].families = std::move(f);
                }
            }
        }
    }
    if (r.parts.from < 11.0f || r.parts.to < 11.0f || r.parts.from > 3000.0f || r.parts.to > 3000.0f)
        d.Error(file, "/parts", "expected from 11 to 3000 parts (every stage holds some)");
    for (const glm::vec2 f : {r.field.from, r.field.to})
        if (f.x < 16.0f || f.y < 16.0f || f.x > 80.0f || f.y > 70.0f)
            d.Error(file, "/field", "expected a width in 16..80 and a depth in 16..70");
    return !d.HasErrors();
}

std::string GenerateLevel(const Rules& rules, int level, std::uint64_t seed) {
    engine::Random rng(seed * 1000003ull + static_cast<std::uint64_t>(level));
    const float t = rules.Progress(level);
    const std::string shape = Pick(rng, rules.shapes);
    const std::string theme = Pick(rng, rules.themes);

    // The field: centred on x, its far edge at the build area's limit, home a little in front of it.
    const glm::vec2 size = glm::round(rules.field.At(t) * rng.Range(0.92f, 1.0f));
    const float centreZ = kMaxGroundZ - size.y * 0.5f;
    const glm::vec2 xClamp{-(size.x * 0.5f - kRim), size.x * 0.5f - kRim};
    const glm::vec2 zClamp{centreZ - size.y * 0.5f + kRim,
                           std::min(kMaxVehicleZ, centreZ + size.y * 0.5f - kRim)};
    // Home (the drop area) sits a third of the way down from the far edge, so the field lies around it.
    const glm::vec2 home{0.0f, std::round(zClamp.y - (zClamp.y - zClamp.x) * 0.33f)};
    const float reach = std::min(xClamp.y, 0.5f * (zClamp.y - zClamp.x)) * rules.spread.At(t);

    // Parts per stage by weight; every stage holds at least four.
    const int total = static_cast<int>(std::round(rules.parts.At(t)));
    float weights = 0.0f;
    for (const StageRule& s : rules.stages) weights += s.weight;
    std::array<int, 11> perStage{};
    for (std::size_t i = 0; i < perStage.size(); ++i)
        perStage[i] = std::max(
            4, static_cast<int>(std::round(static_cast<float>(total) * rules.stages[i].weight / weights)));

    // Groups: stage s lies around a ring whose radius grows with the stage, at a random bearing.
    std::vector<Group> groups;
    std::vector<std::pair<glm::vec2, float>> taken{{home, kHomeClearance},
                                                   {home + glm::vec2(0.0f, kDropToStart), 3.0f},
                                                   {home + glm::vec2(0.0f, kDropToRobot), 3.0f}};
    float genWeights = 0.0f;
    for (const auto& [kind, w] : rules.generators) genWeights += w;
    auto inside = [&](glm::vec2 p, float margin) {
        return p.x - margin >= xClamp.x && p.x + margin <= xClamp.y && p.y - margin >= zClamp.x &&
               p.y + margin <= zClamp.y;
    };
    auto clear = [&](glm::vec2 p, float r) {
        return std::all_of(taken.begin(), taken.end(),
                           [&](const auto& o) { return glm::distance(p, o.first) >= r + o.second; });
    };
    for (int s = 1; s <= 11; ++s) {
        const int groupCount = std::clamp(
            static_cast<int>(std::round(rules.groupsPerStage.At(t) + rng.Range(-0.4f, 0.4f))), 1, 4);
        int left = perStage[static_cast<std::size_t>(s - 1)];
        for (int g = 0; g < groupCount && left > 0; ++g) {
            Group group;
            group.stage = s;
            group.count = g + 1 == groupCount ? left : std::max(3, left / (groupCount - g));
            left -= group.count;
            float pick = rng.Range(0.0f, genWeights);
            group.kind = rules.generators.begin()->first;
            for (const auto& [kind, w] : rules.generators) {
                if (pick < w) {
                    group.kind = kind;
                    break;
                }
                pick -= w;
            }
            const float partR = PartRadius(s);
            group.radius = group.kind == "pile"
                               ? std::max(1.0f, 0.8f * std::sqrt(static_cast<float>(group.count)) * partR)
                               : std::max(1.0f, 1.25f * std::sqrt(static_cast<float>(group.count)) * partR);
            const float trailLength = static_cast<float>(group.count) * partR * 2.4f;
            const float footprint = group.kind == "trail" ? trailLength * 0.5f + partR : group.radius + partR;
            const float ring = reach * (0.25f + 0.75f * static_cast<float>(s - 1) / 10.0f);
            bool placed = false;
            for (int attempt = 0; attempt < 80 && !placed; ++attempt) {
                // Later tries widen the ring's band and may come nearer home.
                const float band = 0.15f + 0.01f * static_cast<float>(attempt);
                const float a = rng.Range(0.0f, 2.0f * kPi);
                const glm::vec2 dir{std::sin(a), std::cos(a)};
                // As far along this bearing as the bounds allow with the group's footprint inside.
                float room = 1e9f;
                if (dir.x > 1e-4f) room = std::min(room, (xClamp.y - footprint - home.x) / dir.x);
                if (dir.x < -1e-4f) room = std::min(room, (xClamp.x + footprint - home.x) / dir.x);
                if (dir.y > 1e-4f) room = std::min(room, (zClamp.y - footprint - home.y) / dir.y);
                if (dir.y < -1e-4f) room = std::min(room, (zClamp.x + footprint - home.y) / dir.y);
                if (room <= 0.0f) continue;
                const float r = std::min(room, ring * rng.Range(1.0f - band, 1.0f + band));
                const glm::vec2 c = home + dir * r;
                if (!inside(c, footprint) || !clear(c, footprint)) continue;
                group.at = c;
                if (group.kind == "trail") {
                    // Along the ring (a tangent), so the trail keeps its distance from home.
                    const glm::vec2 along{std::cos(a), -std::sin(a)};
                    group.at = c - along * trailLength * 0.5f;
                    group.to = c + along * trailLength * 0.5f;
                    if (!inside(group.at, partR) || !inside(group.to, partR)) continue;
                }
                placed = true;
                taken.push_back({c, footprint});
            }
            if (!placed) {
                // A crowded field: a small cluster wherever there is room, nearest home first.
                group.kind = "cluster";
                group.radius = std::max(1.0f, 1.25f * std::sqrt(static_cast<float>(group.count)) * partR);
                for (int attempt = 0; attempt < 400 && !placed; ++attempt) {
                    // Later tries shrink the group and let it brush its neighbours.
                    if (attempt % 100 == 99) group.radius = std::max(1.0f, group.radius * 0.8f);
                    const float slack = attempt < 200 ? 0.0f : group.radius * 0.5f;
                    const glm::vec2 c{rng.Range(xClamp.x, xClamp.y), rng.Range(zClamp.x, zClamp.y)};
                    if (!inside(c, group.radius + partR) || !clear(c, group.radius + partR * 0.5f - slack))
                        continue;
                    group.at = c;
                    placed = true;
                    taken.push_back({c, group.radius});
                }
            }
            if (!placed) continue;  // the stage keeps its other groups; levelcheck will say if it is empty
            const auto& families = rules.stages[static_cast<std::size_t>(s - 1)].families;
            if (!families.empty()) group.variant = Pick(rng, families);
            groups.push_back(group);
        }
    }

    // Props on the rim, between the vehicle's bounds and the ground's edge.
    std::vector<std::string> props;
    if (auto it = rules.propsByTheme.find(theme); it != rules.propsByTheme.end()) props = it->second;
    const int propCount = props.empty() ? 0 : static_cast<int>(std::round(rules.props.At(t)));

    std::ostringstream out;
    int parts = 0;
    for (const Group& g : groups) parts += g.count;
    out << "// Level " << level << ": generated by levelgen (rules app/levelgen/rules.json, seed " << seed
        << "). " << parts << " parts, stages 1-11.\n"
        << "// Format: docs/levels.md. Certificate: Level " << level << ".cert.json beside this file.\n"
        << "{\n"
        << "  \"title\": \"Yard " << level << "\",\n"
        << "  \"seed\": " << (seed % 1000000ull) << ",\n"
        << "  \"ground\": {\"shape\": \"" << shape << "\", \"theme\": \"" << theme << "\", \"size\": ["
        << Num(size.x) << ", " << Num(size.y) << "], \"at\": [0.0, " << Num(centreZ) << "]},\n"
        << "  \"xClamp\": [" << Num(xClamp.x) << ", " << Num(xClamp.y) << "],\n"
        << "  \"zClamp\": [" << Num(zClamp.x) << ", " << Num(zClamp.y) << "],\n"
        << "  \"nodes\": [\n"
        << "    {\"template\": \"RobotPositioner\", \"at\": " << Point(home + glm::vec2(0.0f, kDropToRobot))
        << "},\n"
        << "    {\"template\": \"DropArea\", \"at\": " << Point(home) << ", \"set\": {\"size\": ["
        << Num(kDropSize.x) << ", " << Num(kDropSize.y) << "]}},\n"
        << "    {\"template\": \"PlayerSpawner\", \"at\": " << Point(home + glm::vec2(0.0f, kDropToStart))
        << "}";
    for (const Group& g : groups) {
        out << ",\n    {\"" << g.kind << "\": {\"stage\": " << g.stage << ", \"count\": " << g.count;
        if (g.kind == "trail")
            out << ", \"from\": " << Point(g.at) << ", \"to\": " << Point(g.to) << ", \"jitter\": 0.25";
        else
            out << ", \"at\": " << Point(g.at) << ", \"radius\": " << Num(g.radius);
        if (!g.variant.empty()) out << ", \"variant\": \"" << g.variant << "\"";
        out << "}}";
    }
    for (int i = 0; i < propCount; ++i) {
        // A point on the rim band: along one of the four sides, 0.6..1.0 of the way out of the bounds.
        const int side = rng.Range(0, 4);
        const float u = rng.Range(-0.8f, 0.8f);  // clear of the corners a rounded ground cuts off
        const float out01 = rng.Range(0.35f, 0.8f);
        glm::vec2 p;
        const float halfX = size.x * 0.5f, halfZ = size.y * 0.5f;
        if (side < 2)
            p = {u * (halfX - 1.0f), centreZ + (side == 0 ? 1.0f : -1.0f) * (halfZ - kRim * (1.0f - out01))};
        else
            p = {(side == 2 ? 1.0f : -1.0f) * (halfX - kRim * (1.0f - out01)), centreZ + u * (halfZ - 1.0f)};
        if (shape == "island" && glm::length(glm::vec2(p.x / halfX, (p.y - centreZ) / halfZ)) > 0.95f)
            continue;
        out << ",\n    {\"template\": \"" << Pick(rng, props) << "\", \"at\": " << Point(p)
            << ", \"yaw\": " << rng.Range(0, 24) * 15 << "}";
    }
    out << "\n  ]\n}\n";
    return out.str();
}

}  // namespace levelgen
