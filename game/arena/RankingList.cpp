#include "game/arena/RankingList.h"

#include <algorithm>

#include "engine/motion/TweenSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

RankingList* RankingList::Instance = nullptr;

namespace {

std::string EnemyRow(std::size_t rank, std::string_view name) {
    std::string s = "#" + std::to_string(rank) + " ";
    s.append(name);
    return s;
}

std::string PlayerRow(std::size_t rank) {
    return "#" + std::to_string(rank) + " You";
}

}  // namespace

void RankingList::Awake() {
    Instance = this;
}

void RankingList::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void RankingList::SetRowText(std::size_t row, const std::string& text) {
    if (row >= ranks.size()) return;
    engine::GameObject* go = ranks[row].get();
    if (!go) return;
    engine::Transform* first = go->transform().GetChild(0);
    if (!first) return;
    if (engine::Text* t = first->gameObject().GetComponent<engine::Text>()) t->SetText(text);
}

void RankingList::TakeSlots() {
    if (!slots_.empty()) return;
    slots_.reserve(ranks.size());
    for (const engine::Ref<engine::GameObject>& ref : ranks) {
        Slot slot;
        slot.row = ref;
        if (const engine::GameObject* row = ref.get()) {
            slot.restLocalY = row->transform().localPosition().y;
            const engine::RectTransform* rect = row->GetComponent<engine::RectTransform>();
            slot.drawnY = (rect ? rect->anchoredPosition().y : 0.0f) + slot.restLocalY;
        }
        slots_.push_back(slot);
    }
}

float RankingList::SlotY(const engine::GameObject& row, std::size_t slot) const {
    const auto own =
        std::find_if(slots_.begin(), slots_.end(), [&row](const Slot& s) { return s.row.get() == &row; });
    if (own == slots_.end() || slot >= slots_.size()) return row.transform().localPosition().y;
    return own->restLocalY + (slots_[slot].drawnY - own->drawnY);
}

void RankingList::GetName(std::string_view name, engine::GameObject* gameObj) {
    gameObjects.emplace_back(gameObj);
    gameNames.emplace_back(name);
    if (shown_) {
        // The board is already up with the player's row last: it grows by one row at the bottom
        // and the player's text moves down into it.
        ++RobotCount;
        if (!spare_.empty() && !ranks.empty() && ranks.back()) {
            engine::GameObject* row = spare_.front().get();
            spare_.erase(spare_.begin());
            if (row) {
                // The new bottom row takes the slot under the player's row.
                {
                    glm::vec3 edited = row->transform().localPosition();
                    edited.y = SlotY(*row, ranks.size());
                    row->transform().SetLocalPosition(edited);
                }
                row->SetActive(true);
                ranks.emplace_back(row);
            }
        }
        Renumber();
        return;
    }
    const std::size_t row = static_cast<std::size_t>(std::max(0, RobotCount));
    // A board with fewer rows than enemies keeps its last row for the player: that enemy is counted
    // but shows no row.
    if (row + 1 < ranks.size())
        SetRowText(row, EnemyRow(row + 1, name));
    else
        engine::Log::Warning("RankingList: no board row left for \"" + std::string(name) + "\" (" +
                             std::to_string(ranks.size()) + " rows)");
    ++RobotCount;
}

void RankingList::AddPlayer() {
    if (ranks.empty()) return;
    const std::size_t row = std::min(static_cast<std::size_t>(std::max(0, RobotCount)), ranks.size() - 1);
    SetRowText(row, PlayerRow(static_cast<std::size_t>(std::max(0, RobotCount)) + 1));
}

void RankingList::TurnOnRanks() {
    TakeSlots();
    const std::size_t used = std::min(static_cast<std::size_t>(std::max(0, RobotCount)) + 1, ranks.size());
    for (std::size_t i = 0; i < used; ++i)
        if (engine::GameObject* row = ranks[i].get()) row->SetActive(true);
    spare_.assign(ranks.begin() + static_cast<std::ptrdiff_t>(used), ranks.end());
    ranks.resize(used);
    shown_ = true;
}

void RankingList::RemoveRank(engine::GameObject* gameObj) {
    if (!gameObj) return;
    const auto it =
        std::find_if(gameObjects.begin(), gameObjects.end(),
                     [gameObj](const engine::Ref<engine::GameObject>& r) { return r.get() == gameObj; });
    if (it == gameObjects.end()) return;
    const std::size_t index = static_cast<std::size_t>(it - gameObjects.begin());
    gameObjects.erase(it);
    gameNames.erase(gameNames.begin() + static_cast<std::ptrdiff_t>(index));
    // Only an enemy with a row of its own (every row but the player's last one) frees a row.
    if (index + 1 < ranks.size()) {
        TakeSlots();
        if (engine::GameObject* row = ranks[index].get()) row->SetActive(false);
        ranks.erase(ranks.begin() + static_cast<std::ptrdiff_t>(index));
        for (std::size_t i = index; i < ranks.size(); ++i) {
            engine::GameObject* row = ranks[i].get();
            if (!row) continue;
            engine::Transform& t = row->transform();
            // Row i slides into slot i of the board as laid out; a row still sliding from an
            // earlier fall turns toward its new slot from where it is.
            engine::DOKill(t, false);
            engine::DOLocalMoveY(t, SlotY(*row, i), kSlideSeconds);
        }
    }
    Renumber();
}

void RankingList::Renumber() {
    if (ranks.empty()) return;
    const std::size_t last = ranks.size() - 1;
    for (std::size_t row = 0; row < last && row < gameNames.size(); ++row)
        SetRowText(row, EnemyRow(row + 1, gameNames[row]));
    // The player's rank counts every living enemy, with a row or without.
    SetRowText(last, PlayerRow(gameNames.size() + 1));
}

void RankingList::PlayerIsDead() {
    if (ranks.empty()) return;
    if (engine::GameObject* row = ranks.back().get()) row->SetActive(false);
}

void RankingList::SetName(std::string_view name) {
    gameNames.emplace_back(name);
}

}  // namespace game
