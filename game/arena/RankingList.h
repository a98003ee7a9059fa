// RankingList: the ranking board of the arena — one row per enemy with its rank and name, and the
// player's row last. Rows hide as enemies fall, the rows below slide up, and the player climbs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Core.h"

namespace game {

class RankingList : public engine::Component {
public:
    static RankingList* Instance;

    // How long a row takes to slide up into the gap of a fallen one. The distance is the board's
    // own: each row slides to the place the row above it had when the board was laid out.
    static constexpr float kSlideSeconds = 0.5f;

    int RobotCount = 0;  // rows filled with enemy names
    int ranking = 0;
    // The board's rows in display order, first row on top; the first child of each row carries the
    // row's text. The board must have one row more than enemies; with fewer, the player's row stays
    // last and the enemies without a row are counted in its rank.
    std::vector<engine::Ref<engine::GameObject>> ranks;
    std::vector<engine::Ref<engine::GameObject>> gameObjects;  // enemy robots that own rows
    std::vector<std::string> gameNames;                        // their names, parallel to gameObjects

    // Registers an enemy's row ("#n name").
    void GetName(std::string_view name, engine::GameObject* gameObj);
    // Writes the player's row ("#n You") below the enemy rows.
    void AddPlayer();
    // Shows the rows in use and drops the unused ones from the list.
    void TurnOnRanks();
    // An enemy fell: its row hides, the rows below slide up and every row is renumbered.
    void RemoveRank(engine::GameObject* gameObj);
    // Hides the player's row.
    void PlayerIsDead();
    void SetName(std::string_view name);

    void Awake() override;
    void OnDestroy() override;

private:
    // Sets the text of a row, if the row and its text exist.
    void SetRowText(std::size_t row, const std::string& text);
    void Renumber();
    // Remembers where every row of the board sits before anything slides (once).
    void TakeSlots();
    // The local Y that puts `row` into slot `slot` of the laid-out board.
    float SlotY(const engine::GameObject& row, std::size_t slot) const;

    // The board as laid out, in its first order: each row, its local Y at rest and where it is
    // drawn then (the rectangle's anchored Y plus that local Y), canvas units.
    struct Slot {
        engine::Ref<engine::GameObject> row;
        float restLocalY = 0.0f;
        float drawnY = 0.0f;
    };
    std::vector<Slot> slots_;

    // Rows TurnOnRanks dropped from the list, in board order: an enemy that registers after the
    // board was shown (a very short build phase) takes the first of them below the player's row.
    std::vector<engine::Ref<engine::GameObject>> spare_;
    bool shown_ = false;  // TurnOnRanks ran
};

}  // namespace game
