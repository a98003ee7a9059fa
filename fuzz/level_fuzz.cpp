// Fuzz target: arbitrary text read as a level template through the parse and the loader the game
// uses (read, expand the generators, validate). Damaged levels must end in diagnostics that name the
// file, and in a level whose every node is sane, never in a crash or a runaway expansion.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Resources.h"
#include "fuzz/fuzz_check.h"
#include "game/levels/DataLimits.h"
#include "game/levels/LevelLoader.h"

namespace {

constexpr std::string_view kFile = "Levels/Level 1.json";

bool Finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto json = engine::Resources::ParseJson(text, kFile, &error);
    if (!json) return 0;

    game::content::LevelDef level;
    game::content::Diagnostics d;
    const bool ok = game::content::ReadLevel(*json, kFile, level, d);
    fuzz::Check(ok == !d.HasErrors(), "the result disagrees with the messages");
    game::content::ValidateLevel(level, kFile, d);
    for (const auto& item : d.items) {
        fuzz::Check(item.file == kFile, "a message without the file name");
        fuzz::Check(!item.message.empty(), "an empty message");
        fuzz::Check(item.pointer.empty() || item.pointer[0] == '/', "a pointer that does not start with /");
        // A message quotes a short excerpt of a value, never all of it (unknown keys name their
        // pointer, which holds the key).
        fuzz::Check(item.message.size() <= 600 + 2 * game::limits::kMaxNameLength,
                    "a message quoting a whole value");
    }
    std::size_t parts = 0;
    for (const auto& n : level.nodes) parts += n.templateName == game::content::kPartNode;
    fuzz::Check(parts <= game::limits::kMaxLevelParts, "more parts than a level may hold");
    fuzz::Check(level.nodes.size() <= game::limits::kMaxLevelNodes + game::limits::kMaxLevelParts,
                "more nodes than a level may hold");
    // Each entry of "nodes" makes at most one node or one generator's worth (300 parts).
    const std::size_t entries = json->is_object() && json->contains("nodes") && (*json)["nodes"].is_array()
                                    ? (*json)["nodes"].size()
                                    : 0;
    fuzz::Check(level.nodes.size() <= entries * 300, "more nodes than the file can ask for");
    for (const auto& n : level.nodes) {
        fuzz::Check(Finite(n.at) && std::isfinite(n.yaw) && std::isfinite(n.scale), "a node pose not finite");
        fuzz::Check(n.parent < static_cast<int>(level.nodes.size()), "a parent past the nodes");
        if (n.templateName == game::content::kPartNode)
            fuzz::Check(n.part.stage >= 1 && n.part.stage <= 11, "a part stage outside 1..11");
    }
    const auto counts = game::content::StageCounts(level);
    for (int c : counts) fuzz::Check(c >= 0, "a negative stage count");
    return 0;
}
