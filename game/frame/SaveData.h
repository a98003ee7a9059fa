// SaveData: the player's persistent record (money, level, upgrade levels, tutorial progress,
// counters). Stored whole in the save file; the member order below is the order on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

struct SaveData {
    bool privacyPolicyAccepted = false;  // pressed "OK" on the privacy-policy prompt
    std::int32_t levelStarts = 0;        // level starts ever reported to analytics
    std::int32_t level = 0;              // zero-based index of the current level
    std::int32_t money = 200;
    // A list the game never creates, reads or writes. It stays a null reference in memory and is
    // always stored as the null object; the member exists so the file layout keeps its slot.
    std::nullptr_t upgradeLevels = nullptr;
    std::int32_t upg_TimeLvl = 0;
    std::int32_t timeRandom = 0;  // extra countdown seconds won with Time purchases
    std::int32_t upg_PowerLvl = 0;
    std::int32_t upg_CapLvl = 0;
    std::int32_t tutorial = 0;   // build-phase tutorial step reached, 0..3
    std::int32_t tutorial2 = 0;  // 1 once the upgrade tutorial is done
    std::int32_t tutorial3 = 0;  // 1 once the arena tutorial has been shown
    std::int32_t attemp = 0;     // attempts at the current level
    std::int32_t canvasChange = 0;

    bool operator==(const SaveData&) const = default;
};

// One member of the record as the save file and the tools see it.
enum class SaveFieldKind { Boolean, Int32, NullList };

struct SaveFieldInfo {
    std::string_view name;
    SaveFieldKind kind;
    bool SaveData::*boolField = nullptr;         // set for Boolean
    std::int32_t SaveData::*intField = nullptr;  // set for Int32
    // The values the game can ever reach for an Int32 member, both ends included. A read brings a
    // value outside into this range.
    std::int32_t min = 0;
    std::int32_t max = 0;
};

// The highest level index a save may hold: the developer panel's field takes six digits, and play
// at a level a minute would need two years to pass it.
inline constexpr std::int32_t kMaxSavedLevel = 999'999;
// The highest upgrade level a save may hold; the shop's price check covers no level beyond.
inline constexpr std::int32_t kMaxSavedUpgradeLevel = 10'000;

inline constexpr std::size_t kSaveDataMemberCount = 14;

// The 14 members in declared (and on-disk) order.
std::span<const SaveFieldInfo, kSaveDataMemberCount> SaveDataFields();

// The record as a JSON object with the members in declared order (`upgradeLevels` is null).
nlohmann::ordered_json SaveDataToJson(const SaveData& data);

// One member found outside its range by BringSaveDataIntoRange.
struct SaveValueCorrection {
    std::string_view name;
    std::int32_t found = 0;
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int32_t now = 0;  // the nearest end of the range, which the record now holds

    // "money -5 is outside 0..2147483647; read as 0"
    std::string Describe() const;
};

// Moves every Int32 member that is outside its range to the nearest end of it; returns one entry
// per member it changed (none for a record the game itself wrote).
std::vector<SaveValueCorrection> BringSaveDataIntoRange(SaveData& data);

// Sets one member from text: booleans take true/false/1/0, integers a whole decimal number in
// the int32 range, `upgradeLevels` only "null". On failure `error` says why and `data` is unchanged.
bool SetSaveDataField(SaveData& data, std::string_view name, std::string_view value, std::string& error);

}  // namespace game
