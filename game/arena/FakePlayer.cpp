#include "game/arena/FakePlayer.h"

#include <algorithm>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/arena/RankingList.h"

namespace game {

namespace {

const std::vector<std::string>& BuiltInNames() {
    // Plain first names; "Alex" twice, so one name turns up a little more often.
    static const std::vector<std::string> names = {
        "Alex", "Mia",  "Noah", "Lena", "Omar",  "Sofia", "Kenji", "Ava",  "Lucas", "Zoe",
        "Ivan", "Nora", "Leo",  "Emma", "Mateo", "Yuki",  "Sam",   "Ines", "Finn",  "Alex",
    };
    return names;
}

std::vector<std::string>& DataNames() {
    // A function-local static is built on first use, so it is ready whenever the first caller
    // arrives.
    static std::vector<std::string> names;
    return names;
}

}  // namespace

const std::vector<std::string>& FakePlayer::DefaultNames() {
    return DataNames().empty() ? BuiltInNames() : DataNames();
}

void FakePlayer::SetDefaultNames(std::vector<std::string> names) {
    DataNames() = std::move(names);
}

// An entry of `names` whose name no enemy on the board bears yet, uniformly among those entries (a
// name listed twice keeps its double odds); any entry once every name is taken.
const std::string& FakePlayer::DrawName(const std::vector<std::string>& names, const RankingList* board,
                                        engine::Random& random) {
    auto taken = [board](const std::string& name) {
        return board &&
               std::find(board->gameNames.begin(), board->gameNames.end(), name) != board->gameNames.end();
    };
    int free = 0;
    for (const std::string& n : names) free += taken(n) ? 0 : 1;
    if (free == 0) return names[static_cast<std::size_t>(random.Range(0, static_cast<int>(names.size())))];
    int pick = random.Range(0, free);
    for (const std::string& n : names)
        if (!taken(n) && pick-- == 0) return n;
    return names.front();
}

void FakePlayer::Start() {
    engine::Random& random = engine().random();
    RankingList* board = RankingList::Instance;
    randomName = fakePlayerNames.empty() ? std::string("Robot") : DrawName(fakePlayerNames, board, random);
    if (board) board->GetName(randomName, &gameObject());
    const std::string* flag = nullptr;
    if (!fakePlayerFlags.empty())
        flag = &fakePlayerFlags[static_cast<std::size_t>(
            random.Range(0, static_cast<int>(fakePlayerFlags.size())))];
    if (engine::Text* t = nameText.get()) t->SetText(randomName);
    if (engine::Image* image = flagImage.get(); image && flag) image->SetSprite(*flag);
}

}  // namespace game
