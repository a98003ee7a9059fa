// The ranking board: enemy rows and the player's row, rows sliding up as enemies fall, the player at
// rank 1 at the end, a board with fewer rows than robots, late registrations and opponent names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "arena_fixture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/arena/FakePlayer.h"
#include "game/arena/RankingList.h"
#include "game/content/models/CombatModels.h"

namespace {

using arenatest::ArenaTest;
using game::RankingList;

class RankingTest : public ArenaTest {
protected:
    // A small board of `rows` rows laid out 50 units apart (the layout places them; their
    // transforms carry only the slides) and `enemies` enemy objects.
    void Board(int rows, int enemies) {
        Load([&](engine::Scene& s) {
            list_ = &s.CreateGameObject("Board").AddComponent<RankingList>();
            for (int i = 0; i < rows; ++i) {
                engine::GameObject& row = s.CreateGameObject("Row", &list_->gameObject().transform());
                row.AddComponent<engine::RectTransform>().SetAnchoredPosition({0.0f,
                                                                              -50.0f * static_cast<float>(i)});
                s.CreateGameObject("Text", &row.transform()).AddComponent<engine::Text>();
                row.SetActive(false);
                list_->ranks.emplace_back(&row);
                rows_.push_back(&row);
            }
            for (int i = 0; i < enemies; ++i) enemies_.push_back(&s.CreateGameObject("Enemy"));
        });
    }
    std::string Text(std::size_t row) const {
        return rows_[row]->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text();
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (rows_[i]->activeSelf()) out.push_back(Text(i));
        return out;
    }
    RankingList* list_ = nullptr;
    std::vector<engine::GameObject*> rows_;
    std::vector<engine::GameObject*> enemies_;
};

TEST_F(RankingTest, RowsHideSlideUpAndRenumberAsEnemiesFall) {
    Board(6, 3);
    list_->GetName("A", enemies_[0]);
    list_->GetName("B", enemies_[1]);
    list_->GetName("C", enemies_[2]);
    list_->AddPlayer();
    list_->TurnOnRanks();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 A", "#2 B", "#3 C", "#4 You"}));
    EXPECT_EQ(list_->ranks.size(), 4u) << "unused rows leave the list";
    EXPECT_FALSE(rows_[4]->activeSelf());

    list_->RemoveRank(enemies_[1]);
    EXPECT_FALSE(rows_[1]->activeSelf());
    EXPECT_EQ(Text(2), "#2 C");
    EXPECT_EQ(Text(3), "#3 You");
    Seconds(0.25);
    EXPECT_GT(rows_[2]->transform().localPosition().y, 0.0f);
    EXPECT_LT(rows_[2]->transform().localPosition().y, 50.0f) << "sliding over half a second";
    Seconds(0.35);
    EXPECT_FLOAT_EQ(rows_[2]->transform().localPosition().y, 50.0f) << "C's row took B's place";
    EXPECT_FLOAT_EQ(rows_[3]->transform().localPosition().y, 50.0f);
    EXPECT_FLOAT_EQ(rows_[0]->transform().localPosition().y, 0.0f) << "rows above stay";

    list_->RemoveRank(enemies_[1]);  // already gone: nothing happens
    EXPECT_EQ(list_->ranks.size(), 3u);
    // Two falls in quick succession: the second slide starts from where the first ends.
    list_->RemoveRank(enemies_[0]);
    list_->RemoveRank(enemies_[2]);
    Seconds(0.6);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 You"}));
    EXPECT_FLOAT_EQ(rows_[3]->transform().localPosition().y, 150.0f) << "the player's row climbed three rows";
    list_->PlayerIsDead();
    EXPECT_TRUE(Shown().empty());
}

// A board with fewer rows than robots keeps its last row for the player and never reaches past it.
TEST_F(RankingTest, ABoardWithFewerRowsThanRobotsKeepsThePlayerLast) {
    Board(3, 4);
    engine::Log::Capture log;
    for (int i = 0; i < 4; ++i)
        list_->GetName(std::string(1, static_cast<char>('A' + i)), enemies_[static_cast<std::size_t>(i)]);
    list_->AddPlayer();
    list_->TurnOnRanks();
    EXPECT_TRUE(log.Contains("no board row left", engine::LogLevel::Warning));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 A", "#2 B", "#5 You"}));
    list_->RemoveRank(enemies_[3]);  // an enemy without a row falls: only the player's rank changes
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 A", "#2 B", "#4 You"}));
    list_->RemoveRank(enemies_[0]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 B", "#3 You"}));
    list_->RemoveRank(enemies_[1]);
    list_->RemoveRank(enemies_[2]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 You"}));
}

TEST_F(RankingTest, NoRowsAtAllIsHarmless) {
    Board(0, 1);
    list_->GetName("A", enemies_[0]);
    list_->AddPlayer();
    list_->TurnOnRanks();
    list_->RemoveRank(enemies_[0]);
    list_->PlayerIsDead();
    list_->RemoveRank(nullptr);
    EXPECT_TRUE(list_->ranks.empty());
}

// Enemies registering after the board was shown (a very short build phase) go above the player.
TEST_F(RankingTest, EnemiesRegisteringAfterTheBoardIsUpGoAboveThePlayer) {
    Board(5, 2);
    list_->AddPlayer();
    list_->TurnOnRanks();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 You"}));
    list_->GetName("A", enemies_[0]);
    list_->GetName("B", enemies_[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 A", "#2 B", "#3 You"}));
    EXPECT_FLOAT_EQ(rows_[2]->transform().localPosition().y, 0.0f)
        << "the new bottom row sits in its own place";
    list_->RemoveRank(enemies_[0]);
    Seconds(0.6);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"#1 B", "#2 You"}));
    EXPECT_FLOAT_EQ(rows_[2]->transform().localPosition().y, 50.0f);
}

// The board the arena builds: whatever the order the enemies fall in, every row still shown ends in
// one of the board's own slots, top down without a gap, and no two rows share a slot.
TEST_F(ArenaTest, TheArenaBoardsRowsCloseUpIntoTheBoardsOwnSlots) {
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3, 4}, {4, 3, 2, 1, 0}, {2, 0, 4, 1, 3}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(testing::Message()
                     << "falls " << order[0] << order[1] << order[2] << order[3] << order[4]);
        game::content::ArenaUiRefs ui;
        std::vector<engine::GameObject*> enemies;
        Load([&](engine::Scene& s) {
            ui = game::content::BuildArenaUi(s);
            for (int i = 0; i < 5; ++i) enemies.push_back(&s.CreateGameObject("Enemy"));
        });
        ASSERT_NE(ui.board, nullptr);
        ASSERT_GE(ui.rows.size(), 6u);
        // Where a row is drawn on its board, canvas units (the layout's place plus any slide).
        auto drawnY = [](const engine::GameObject* row) {
            return row->GetComponent<engine::RectTransform>()->anchoredPosition().y +
                   row->transform().localPosition().y;
        };
        std::vector<float> slots;
        for (const engine::GameObject* row : ui.rows) slots.push_back(drawnY(row));
        for (int i = 0; i < 5; ++i)
            ui.board->GetName(std::string(1, static_cast<char>('A' + i)),
                              enemies[static_cast<std::size_t>(i)]);
        ui.board->AddPlayer();
        ui.board->TurnOnRanks();
        for (std::size_t fallen = 1; fallen <= order.size(); ++fallen) {
            ui.board->RemoveRank(enemies[static_cast<std::size_t>(order[fallen - 1])]);
            Seconds(0.6);
            std::vector<float> shown;
            for (const engine::GameObject* row : ui.rows)
                if (row->activeSelf()) shown.push_back(drawnY(row));
            std::sort(shown.rbegin(), shown.rend());  // top first
            ASSERT_EQ(shown.size(), 6u - fallen);
            for (std::size_t i = 0; i < shown.size(); ++i)
                EXPECT_FLOAT_EQ(shown[i], slots[i]) << "row " << i << " after " << fallen << " falls";
        }
    }
}

TEST_F(ArenaTest, FakePlayerNamesTheEnemyAndRegistersItsRow) {
    const auto& names = game::FakePlayer::DefaultNames();
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 19u) << "one name twice";

    RankingList* list = nullptr;
    game::FakePlayer* fake = nullptr;
    engine::Text* tag = nullptr;
    Load([&](engine::Scene& s) {
        list = &s.CreateGameObject("Board").AddComponent<RankingList>();
        engine::GameObject& row = s.CreateGameObject("Row", &list->gameObject().transform());
        s.CreateGameObject("Text", &row.transform()).AddComponent<engine::Text>();
        list->ranks.emplace_back(&row);
        list->ranks.emplace_back(&s.CreateGameObject("PlayerRow", &list->gameObject().transform()));
        engine::GameObject& enemy = s.CreateGameObject("Enemy");
        fake = &enemy.AddComponent<game::FakePlayer>();
        tag = &s.CreateGameObject("NameTag", &enemy.transform()).AddComponent<engine::Text>();
        fake->nameText = tag;
    });
    ASSERT_FALSE(fake->randomName.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), fake->randomName), names.end());
    EXPECT_EQ(tag->text(), fake->randomName);
    ASSERT_EQ(list->gameObjects.size(), 1u);
    EXPECT_EQ(list->gameObjects[0].get(), &fake->gameObject());
    EXPECT_EQ(list->ranks[0]->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text(),
              "#1 " + fake->randomName);
}

// The arena as the game builds it, with the shipped enemies and opponent names: the enemies of one
// arena never share a name while the list has enough; a list shorter than the field uses every name
// before any comes again.
class OpponentNamesTest : public ArenaTest {
protected:
    void SetUp() override {
        ArenaTest::SetUp();
        game::content::RegisterCombatTemplates(*eng_);
    }
    void TearDown() override {
        game::FakePlayer::SetDefaultNames({});
        ArenaTest::TearDown();
    }
    // The names on the board once the enemies of level index `level` have arrived; `names`, when
    // given, replaces the arena data's list.
    std::vector<std::string> ArenaNames(std::uint64_t seed, int level, std::vector<std::string> names = {}) {
        eng_->random().Seed(seed);
        game::SA::SaveData->level = level;
        RankingList* board = nullptr;
        Load([&](engine::Scene& s) {
            Director(s, false);
            game::content::BuildCombatPools(s);
            game::content::BuildArena(s);
            board = game::content::BuildArenaUi(s).board;
            if (!names.empty()) game::FakePlayer::SetDefaultNames(names);
        });
        Seconds(4.2);
        return board ? board->gameNames : std::vector<std::string>{};
    }
};

TEST_F(OpponentNamesTest, NoTwoEnemiesOfOneArenaShareANameWhileTheListLasts) {
    const auto& shipped = game::FakePlayer::DefaultNames();
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const std::vector<std::string> drawn = ArenaNames(seed, 4);  // level index 4: five enemies
        ASSERT_EQ(drawn.size(), 5u);
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), drawn.size());
        for (const std::string& n : drawn)
            EXPECT_NE(std::find(shipped.begin(), shipped.end(), n), shipped.end()) << n;
    }
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(testing::Message() << "short list, seed " << seed);
        const std::vector<std::string> drawn = ArenaNames(seed, 4, {"Ann", "Bo", "Cy"});
        ASSERT_EQ(drawn.size(), 5u);
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.begin() + 3),
                  (std::set<std::string>{"Ann", "Bo", "Cy"}))
            << "the first three take the three names";
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), 3u);
    }
}

}  // namespace
