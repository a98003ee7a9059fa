// Fuzz target: the save file's strict MS-NRBF reader on arbitrary bytes. Whatever it accepts must
// survive a write and a second read unchanged; whatever it refuses must leave the record untouched.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "game/frame/SaveFile.h"

namespace {

// A record unlike the default one, so "left untouched" is visible.
game::SaveData Sentinel() {
    game::SaveData d;
    d.privacyPolicyAccepted = true;
    d.levelStarts = 31;
    d.level = 7;
    d.money = -5;
    d.tutorial = 3;
    d.attemp = 11;
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    const std::span<const std::uint8_t> bytes(data, size);
    const game::SaveData sentinel = Sentinel();

    game::SaveData first = sentinel;
    std::string why;
    const game::SaveReadStatus status = game::DecodeSaveData(bytes, first, why);
    if (status != game::SaveReadStatus::Ok) {
        fuzz::Check(first == sentinel, "a refused stream changed the record");
        fuzz::Check(!why.empty(), "a refused stream gave no reason");
        return 0;
    }

    const std::vector<std::uint8_t> written = game::EncodeSaveData(first);
    game::SaveData second = sentinel;
    why.clear();
    fuzz::Check(game::DecodeSaveData(written, second, why) == game::SaveReadStatus::Ok,
                "the reader refused what the writer wrote from an accepted record");
    fuzz::Check(second == first, "an accepted record did not survive a write and a read");
    fuzz::Check(game::EncodeSaveData(second) == written, "equal records gave different bytes");
    return 0;
}
