// The level generator: level templates in the shipped format (a node table with cluster, trail and pile
// generators) made from a designer's rules (app/levelgen/rules.json), growing with the level number.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "game/levels/Diagnostics.h"

namespace levelgen {

// A value at the first generated level and at the last of the span.
struct Ramp {
    float from = 0.0f, to = 0.0f;
    float At(float t) const { return from + (to - from) * t; }
};
struct Ramp2 {
    glm::vec2 from{0.0f}, to{0.0f};
    glm::vec2 At(float t) const { return from + (to - from) * t; }
};

struct StageRule {
    float weight = 1.0f;                // share of the level's parts
    std::vector<std::string> families;  // part variants its groups may use; empty: any
};

struct Rules {
    int firstLevel = 13;
    int span = 12;
    Ramp parts{120.0f, 200.0f};
    Ramp2 field{{44.0f, 44.0f}, {62.0f, 60.0f}};
    Ramp spread{0.6f, 0.95f};
    Ramp groupsPerStage{1.0f, 2.0f};
    Ramp props{10.0f, 18.0f};
    std::vector<std::string> shapes{"rect"};
    std::vector<std::string> themes{"grass"};
    std::map<std::string, std::vector<std::string>> propsByTheme;
    std::map<std::string, float> generators{{"cluster", 1.0f}};
    std::array<StageRule, 11> stages{};

    // 0 at the first generated level, 1 at the end of the span (and beyond).
    float Progress(int level) const;
};

// Reads rules; faults (file, pointer, expected) go to `out`, and a faulty field keeps its default.
bool ReadRules(const nlohmann::json& json, const std::string& file, Rules& rules,
               game::content::Diagnostics& out);

// The template of level `level` for candidate `seed`: the same rules, level and seed always give the
// same text. The text starts with a comment naming the generator and its inputs.
std::string GenerateLevel(const Rules& rules, int level, std::uint64_t seed);

}  // namespace levelgen
