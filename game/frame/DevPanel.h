// DevPanel: the developer panel's actions (jump to a level, reset progress, add money);
// RandomGenerator: random alphanumeric keys.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Core.h"
#include "engine/ui/InputField.h"

namespace game {

class DevPanel : public engine::Component {
public:
    engine::Ref<engine::InputField> ipf;  // the level number field (zero-based index)

    void Call();
    void ResetData();
    void EarnMoney();

    // The whole-number value of a level field, or false when the text is not a whole number.
    static bool ParseLevel(std::string_view text, int& level);

private:
    void ChangeLevel();
};

class RandomGenerator {
public:
    static constexpr std::string_view glyphs = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static constexpr int keyLength = 16;

    static std::string GenerateRandomKey();
    static std::string GenerateRandomKey(engine::Random& random);
};

}  // namespace game
