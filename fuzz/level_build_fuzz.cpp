// Fuzz target: arbitrary text as a level template, built into a scene the way the level spawner
// builds it (InstantiateLevel with every level template registered) and woken for a frame. Whatever
// the file holds, the build must end in a level root carrying its bounds, parts whose stage is one of
// the eleven and whose poses are finite, and messages that name the file; never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"
#include "engine/core/Resources.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "fuzz/fuzz_check.h"
#include "game/buildphase/Collectables.h"
#include "game/levels/LevelBounds.h"
#include "game/levels/LevelLoader.h"

namespace {

constexpr std::string_view kFile = "Levels/Level 1.json";
constexpr int kSceneIndex = 7;  // a scene of this target's own

struct World {
    engine::HeadlessPlatform platform;
    engine::Engine eng{platform, engine::EngineConfig{MAGBOTS_ASSET_DIR, 1}};
    World() { game::content::RegisterLevelContent(eng); }
};

World& TheWorld() {
    static World* world = new World();  // lives to the end: the engine's statics outlast main
    return *world;
}

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto json = engine::Resources::ParseJson(text, kFile, &error);
    if (!json) return 0;
    World& w = TheWorld();
    game::content::Diagnostics d;
    engine::GameObject* root = nullptr;
    w.eng.scenes().Register(kSceneIndex, "LevelFuzz", [&](engine::Scene& scene) {
        root = game::content::InstantiateLevel(scene, *json, kFile, d);
    });
    w.eng.scenes().LoadScene(kSceneIndex);
    w.eng.Run(0.0);
    fuzz::Check(root != nullptr, "no level root");
    w.eng.Tick();  // the parts' first frame: each counts itself into its stage
    for (const auto& item : d.items) {
        fuzz::Check(item.file == kFile, "a message without the file name");
        fuzz::Check(item.pointer.empty() || item.pointer[0] == '/', "a pointer that does not start with /");
    }
    engine::Scene& scene = w.eng.activeScene();
    fuzz::Check(scene.FindObjectOfType<game::content::LevelBounds>() != nullptr, "a level without its bounds");
    std::vector<game::Collectables*> parts;
    scene.FindObjectsOfType<game::Collectables>(parts);
    for (const game::Collectables* c : parts) {
        const int stage = game::ToInt(c->GetPartStage());
        fuzz::Check(stage >= 0 && stage <= 10, "a part of no stage");
        fuzz::Check(Finite(c->transform().position()), "a part pose not finite");
    }
    return 0;
}
