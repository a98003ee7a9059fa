// Fuzz target: arbitrary text as a shop curve file ("Shop/Time"), read the way the game reads it
// (LoadShopCurves through a resources folder, beside the shipped Capacity and Power files) and
// judged by the check levelcheck runs (ValidateShopCurves). Damaged curves must end in messages that
// name the file and a pointer; the curves read are in strictly increasing time order; the shop's
// maximum level and, for a file the check accepts, the price and gain of every level it sells are
// finite and fit the whole numbers the shop shows and charges.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Resources.h"
#include "fuzz/fuzz_check.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/levels/Diagnostics.h"

namespace {

namespace fs = std::filesystem;

// A private resources folder: the shipped Capacity and Power curves, and Time from each input.
const fs::path& Folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "magbots-shop-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) fuzz::Fail("cannot make a temporary folder");
        const fs::path root(pattern);
        fs::create_directories(root / "Shop");
        for (const char* name : {"Capacity.json", "Power.json"})
            fs::copy_file(fs::path(MAGBOTS_ASSET_DIR) / "Resources/Shop" / name, root / "Shop" / name);
        std::atexit([] { std::error_code ec; fs::remove_all(Folder(), ec); });
        return root;
    }();
    return folder;
}

bool FitsInt(float v) { return std::isfinite(v) && v > -2147483520.0f && v < 2147483520.0f; }

void CheckMessages(const game::content::Diagnostics& d) {
    for (const auto& item : d.items) {
        fuzz::Check(item.file.rfind("Shop/", 0) == 0 && item.file.size() > 10, "a message without the file name");
        fuzz::Check(item.pointer.empty() || item.pointer[0] == '/', "a pointer that does not start with /");
        fuzz::Check(!item.message.empty(), "an empty message");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::SilenceLog();
    const fs::path& root = Folder();
    {
        std::ofstream f(root / "Shop/Time.json", std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!f) fuzz::Fail("cannot write the input file");
    }
    const engine::Resources resources(root.string());

    game::content::Diagnostics check;
    const bool accepted = game::ValidateShopCurves(resources, check);
    fuzz::Check(accepted == !check.HasErrors(), "the check's result disagrees with its messages");
    CheckMessages(check);

    game::content::Diagnostics load;
    engine::AnimationCurve cost, gain;
    const bool read = game::LoadShopCurves(resources, game::UpgradeTypes::Time, cost, gain, load);
    fuzz::Check(read == !load.HasErrors(), "the load's result disagrees with its messages");
    CheckMessages(load);
    if (!read) fuzz::Check(!accepted, "the check accepted a file the load refused");

    for (const engine::AnimationCurve* c : {&cost, &gain})
        for (std::size_t i = 0; i < c->length(); ++i) {
            fuzz::Check(std::isfinite((*c)[i].time) && std::isfinite((*c)[i].value), "a key not finite");
            if (i > 0) fuzz::Check((*c)[i].time > (*c)[i - 1].time, "key times that do not increase");
        }
    // The game uses whatever curve was read, accepted or not.
    const int maxLevel = game::UpgradeManager::MaxLevelOf(cost);
    if (!accepted) return 0;
    fuzz::Check(maxLevel >= 1, "an accepted curve with nothing to sell");
    for (int level = 0; level <= maxLevel && level <= 1000; ++level) {
        const float price = cost.Evaluate(static_cast<float>(level));
        const float more = gain.Evaluate(static_cast<float>(level));
        fuzz::Check(FitsInt(price), "an accepted curve's price is beyond a whole number");
        fuzz::Check(FitsInt(more), "an accepted curve's gain is beyond a whole number");
    }
    return 0;
}
