// Fuzz target: arbitrary text read as the power-up tuning asset through the parse and the reader the
// game uses. Whatever the file holds, lengths come out at 0 s or more, the shield, damage and rate
// factors above 0 and finite (the shield and the rate divide by them), the heal within 0..100 %, and
// every problem is one message naming the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Resources.h"
#include "fuzz/fuzz_check.h"
#include "game/arena/SO_PowerUP.h"
#include "game/levels/DataLimits.h"

namespace {

bool Length(float v) { return v >= 0.0f; }  // false for NaN
bool Factor(float v) { return std::isfinite(v) && v > 0.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    constexpr std::string_view kFile = "SO_PowerUP.json";
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto json = engine::Resources::ParseJson(text, kFile, &error);
    if (!json) {
        fuzz::Check(error.rfind("SO_PowerUP.json", 0) == 0, "a parse failure without the file name");
        return 0;
    }
    std::vector<std::string> errors;
    const game::SO_PowerUP p = game::SO_PowerUP::FromJson(*json, kFile, errors);
    for (const std::string& e : errors) fuzz::Check(e.rfind("SO_PowerUP.json: ", 0) == 0, "a message without the file name");
    if (!json->is_object()) fuzz::Check(!errors.empty(), "a file that is no object passed silently");
    fuzz::Check(Length(p.shieldLength) && Length(p.damageBoostLength) && Length(p.rateLength), "a length below 0 s");
    // Every boost runs out.
    for (float length : {p.shieldLength, p.damageBoostLength, p.rateLength})
        fuzz::Check(game::limits::kPowerUpLength.Holds(length), "a boost length outside its range");
    fuzz::Check(Factor(p.shieldPower) && Factor(p.damageBoostMultiplication) && Factor(p.rateMultiplication),
                "a factor not above 0 or not finite");
    fuzz::Check(p.HpHealPercantage >= 0 && p.HpHealPercantage <= 100, "a heal outside 0..100 %");
    return 0;
}
