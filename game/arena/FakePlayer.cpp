/*
 * Start draws a name and, if there are any, a flag, and writes them to whichever widgets are
 * linked. The name list is copied from the defaults when the component is constructed, so a later
 * SetDefaultNames does not reach it.
 */
#include "game/arena/FakePlayer.h"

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

void FakePlayer::Start() {
    engine::Random& random = engine().random();
    // An empty list has no index to draw, so the name is then the fixed "Robot".
    randomName = fakePlayerNames.empty() ? std::string("Robot")
                                         : fakePlayerNames[static_cast<std::size_t>(
                                               random.Range(0, static_cast<int>(fakePlayerNames.size())))];
    if (RankingList* board = RankingList::Instance) board->GetName(randomName, &gameObject());
    // Stays null without flags, and the image then keeps the sprite it had.
    const std::string* flag = nullptr;
    if (!fakePlayerFlags.empty())
        flag = &fakePlayerFlags[static_cast<std::size_t>(
            random.Range(0, static_cast<int>(fakePlayerFlags.size())))];
    if (engine::Text* t = nameText.get()) t->text = randomName;
    if (engine::Image* image = flagImage.get(); image && flag) image->sprite = *flag;
}

}  // namespace game
