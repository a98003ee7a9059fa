#include "game/frame/DevPanel.h"

#include <charconv>

#include "game/buildphase/GameManager.h"
#include "game/frame/SA.h"
#include "game/util/Saturating.h"

namespace game {

bool DevPanel::ParseLevel(std::string_view text, int& level) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // from_chars accepts a minus but no plus, so one plus is removed: "+7" gives 7, while "++7"
    // fails.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12a" stops at the "a" and fails, as does a value too
    // large for int. `level` is untouched on failure.
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    level = value;
    return true;
}

void DevPanel::Call() { ChangeLevel(); }

void DevPanel::ChangeLevel() {
    engine::InputField* field = ipf.get();
    if (!field || !SA::SaveData) return;
    int level = 0;
    // A negative index is accepted here; every place that indexes a list by level takes a
    // non-negative remainder.
    if (ParseLevel(field->text, level)) SA::SaveData->level = level;
}

void DevPanel::ResetData() { SA::SaveData = std::make_unique<game::SaveData>(); }

void DevPanel::EarnMoney() {
    if (GameManager::instance) {
        GameManager::instance->EarnMoney(10000);
        return;
    }
    // No director in this scene: credit and save directly.
    if (!SA::SaveData) SA::SaveData = std::make_unique<game::SaveData>();
    SA::SaveData->money = SaturatingAdd(SA::SaveData->money, 10000);
    SA::Save();
}

std::string RandomGenerator::GenerateRandomKey() {
    // Prefers the engine's own generator, which moves on by one Range call for each of the 16
    // characters; without an engine each call builds a new generator.
    if (engine::Engine* e = SA::engine()) return GenerateRandomKey(e->random());
    engine::Random fallback;
    return GenerateRandomKey(fallback);
}

std::string RandomGenerator::GenerateRandomKey(engine::Random& random) {
    std::string key;
    key.reserve(keyLength);
    for (int i = 0; i < keyLength; ++i)
        key.push_back(glyphs[static_cast<std::size_t>(random.Range(0, static_cast<int>(glyphs.size())))]);
    return key;
}

}  // namespace game
