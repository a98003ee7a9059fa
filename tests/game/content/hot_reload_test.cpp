// A designer's edit reaching the running game: the shipped scenes booted headless over a copy of the
// assets, with the watcher on, and level files edited on disk while the game runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content_fixture.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelSpawnManager.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/PlayerScript.h"
#include "game/content/HotReload.h"

namespace fs = std::filesystem;

namespace {

class HotReloadTest : public contenttest::ContentTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ContentTest::SetUp();
        assets_ = fs::path(dir_) / "assets";
        fs::copy(MAGBOTS_ASSET_DIR, assets_, fs::copy_options::recursive);
        level_ = assets_ / "Resources" / "Levels" / "Level 1.json";
        std::ifstream in(level_);
        std::stringstream text;
        text << in.rdbuf();
        original_ = text.str();
        MakeEngine(assets_.string());
        game::content::HotReloadOptions options;
        options.forcePolling = GetParam();
        ASSERT_TRUE(
            Boot([&](engine::Engine& e) { reload_ = game::content::HotReload::Install(e, options); }));
        ASSERT_NE(reload_, nullptr);
    }

    void Save(const std::string& text) {
        std::ofstream out(level_, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // The template with one more line of nodes at the top of its node table.
    std::string WithNodes(const std::string& nodes) const {
        std::string text = original_;
        const std::size_t at = text.find("\"nodes\": [");
        EXPECT_NE(at, std::string::npos);
        text.insert(at + 10, "\n    " + nodes + ",");
        return text;
    }

    int LyingParts() const {
        engine::GameObject* level = game::LevelSpawnManager::currentLevel.get();
        if (!level) return -1;
        std::vector<game::Collectables*> parts;
        level->GetComponentsInChildren(parts);
        int n = 0;
        for (auto* p : parts) n += p->IsCollected() ? 0 : 1;
        return n;
    }
    int CountedParts() const {
        int n = 0;
        for (int i = 0; i < game::GameManager::kStageCount; ++i)
            n += game::GameManager::instance->StageCollectables(i);
        return n;
    }

    fs::path assets_, level_;
    std::string original_;
    game::content::HotReload* reload_ = nullptr;
};

TEST_P(HotReloadTest, ALevelEditRebuildsTheLevelInPlaceAndABrokenOneStaysOutOfTheGame) {
    const int before = LyingParts();
    ASSERT_GT(before, 0);
    EXPECT_EQ(CountedParts(), before);
    engine::GameObject* car = &game::PlayerScript::Instance->gameObject();
    const glm::vec3 carAt = car->transform().position();

    // Five more parts; the file is written in two pieces, the first not JSON yet.
    const std::string edited =
        WithNodes(R"({"cluster": {"stage": 1, "count": 5, "at": [-6, 0, 11], "radius": 1}})");
    Save(edited.substr(0, edited.size() / 2));
    Frames(2);
    std::ofstream(level_, std::ios::binary | std::ios::app) << edited.substr(edited.size() / 2);
    RunFor(0.5);
    EXPECT_EQ(LyingParts(), before + 5);
    EXPECT_EQ(CountedParts(), before + 5) << "the director counts the parts the rebuilt level holds";
    EXPECT_FALSE(reload_->OverlayShown()) << "a file written in several pieces is read once it is whole";
    EXPECT_EQ(&game::PlayerScript::Instance->gameObject(), car) << "the car is not spawned again";
    EXPECT_EQ(car->transform().position(), carAt);

    // A template naming an unknown stage: the game plays on with the last good level and says why.
    engine::GameObject* level = game::LevelSpawnManager::currentLevel.get();
    Save(WithNodes(R"({"template": "Part", "at": [1, 0, 1], "set": {"stage": 99}})"));
    RunFor(0.5);
    EXPECT_TRUE(reload_->OverlayShown());
    EXPECT_NE(reload_->OverlayText().find("Levels/Level 1.json: /nodes/0/set/stage"), std::string::npos)
        << reload_->OverlayText();
    EXPECT_EQ(game::LevelSpawnManager::currentLevel.get(), level);
    EXPECT_EQ(LyingParts(), before + 5);
    Frames(30);  // still running
    EXPECT_TRUE(Shown(game::PanelType::menu));

    // Not JSON at all: the same.
    Save("{ \"nodes\": [");
    RunFor(0.5);
    EXPECT_TRUE(reload_->OverlayShown());
    EXPECT_EQ(LyingParts(), before + 5);

    // Fixed: back to the shipped template, and the overlay goes.
    Save(original_);
    RunFor(0.5);
    EXPECT_FALSE(reload_->OverlayShown());
    EXPECT_EQ(reload_->OverlayText(), "");
    EXPECT_EQ(LyingParts(), before);
    EXPECT_EQ(CountedParts(), before);
}

TEST_P(HotReloadTest, PartsThePlayerTookStayTakenAcrossARebuild) {
    const int before = LyingParts();
    Tap("TapToStart");
    // Steer at the nearest lying part (stick x is world x, stick up is world z), touching again now
    // and then so the heading follows the stick at once, until the magnet holds a few.
    const glm::vec2 from{360.0f, 640.0f};
    for (int i = 0; i < 900 && game::Magnet::Instance->collectedAmount < 3; ++i) {
        const glm::vec3 car = game::PlayerScript::Instance->transform().position();
        glm::vec3 best{0.0f};
        float bestDistance = 1e9f;
        std::vector<game::Collectables*> parts;
        game::LevelSpawnManager::currentLevel->GetComponentsInChildren(parts);
        for (auto* p : parts) {
            if (p->IsCollected() || p->GetPartStage() != game::PartStage::stage1) continue;
            const float d = glm::distance(p->transform().position(), car);
            if (d < bestDistance) bestDistance = d, best = p->transform().position();
        }
        glm::vec2 dir{best.x - car.x, best.z - car.z};
        if (glm::length(dir) > 1e-3f) dir = glm::normalize(dir);
        if (i % 20 == 0) {
            if (i > 0) platform_->QueuePointer({engine::PointerEvent::Phase::Up, 0, from});
            Frames(1);
            platform_->QueuePointer({engine::PointerEvent::Phase::Down, 0, from});
        }
        platform_->QueuePointer({engine::PointerEvent::Phase::Move, 0, from + dir * 120.0f});
        Frames(1);
    }
    platform_->QueuePointer({engine::PointerEvent::Phase::Up, 0, from});
    Frames(30);  // let the pulls in flight finish
    const int carried = game::Magnet::Instance->collectedAmount;
    ASSERT_GE(carried, 1) << "the car did not reach a part";
    const int counted = CountedParts();

    Save(WithNodes(R"({"cluster": {"stage": 1, "count": 4, "at": [-6, 0, 11], "radius": 1}})"));
    RunFor(0.5);
    // The car stands among the parts, so it may take one more while the file settles.
    const int load = game::Magnet::Instance->collectedAmount;
    EXPECT_GE(load, carried) << "the load stays on the car";
    // The new cluster comes first in the node table, which reshuffles the generators after it: the
    // taken parts still keep as many parts of their stage out of the rebuilt level.
    EXPECT_EQ(LyingParts() + load, before + 4) << "taken parts are not laid out again";
    EXPECT_EQ(CountedParts(), counted + 4);
}

INSTANTIATE_TEST_SUITE_P(Watch, HotReloadTest, ::testing::Values(false, true), [](const auto& info) {
    return info.param ? std::string("polling") : std::string("inotify");
});

}  // namespace
