/*
 * Describes the record's members in one table of name, kind and member pointer, and does
 * everything generic through it: listing the fields, building JSON and setting a field from text.
 * The save-file encoder and decoder walk the same table through SaveDataFields, so the order of
 * its rows is the order on disk. A new member therefore needs a row here and a higher
 * kSaveDataMemberCount.
 */
#include "game/frame/SaveData.h"

#include <array>
#include <charconv>

namespace game {

namespace {

// The kind tells which of the two member pointers may be followed; the other one is null.
constexpr SaveFieldInfo Bool(std::string_view name, bool SaveData::*field) {
    return {name, SaveFieldKind::Boolean, field, nullptr};
}
constexpr SaveFieldInfo Int(std::string_view name, std::int32_t SaveData::*field) {
    return {name, SaveFieldKind::Int32, nullptr, field};
}

// Reordering or renaming rows makes DecodeSaveData refuse files already written. A surplus row
// does not compile, while a missing one leaves a blank last row of kind Boolean with a null member
// pointer.
constexpr std::array<SaveFieldInfo, kSaveDataMemberCount> kFields = {{
    Bool("privacyPolicyAccepted", &SaveData::privacyPolicyAccepted),
    Int("levelStarts", &SaveData::levelStarts),
    Int("level", &SaveData::level),
    Int("money", &SaveData::money),
    {"upgradeLevels", SaveFieldKind::NullList, nullptr, nullptr},
    Int("upg_TimeLvl", &SaveData::upg_TimeLvl),
    Int("timeRandom", &SaveData::timeRandom),
    Int("upg_PowerLvl", &SaveData::upg_PowerLvl),
    Int("upg_CapLvl", &SaveData::upg_CapLvl),
    Int("tutorial", &SaveData::tutorial),
    Int("tutorial2", &SaveData::tutorial2),
    Int("tutorial3", &SaveData::tutorial3),
    Int("attemp", &SaveData::attemp),
    Int("canvasChange", &SaveData::canvasChange),
}};

}  // namespace

std::span<const SaveFieldInfo, kSaveDataMemberCount> SaveDataFields() {
    return kFields;
}

nlohmann::ordered_json SaveDataToJson(const SaveData& data) {
    // The ordered type keeps keys as inserted; plain nlohmann::json would sort them by name.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const SaveFieldInfo& f : kFields) {
        switch (f.kind) {
            case SaveFieldKind::Boolean:
                j[std::string(f.name)] = data.*f.boolField;
                break;
            case SaveFieldKind::Int32:
                j[std::string(f.name)] = data.*f.intField;
                break;
            case SaveFieldKind::NullList:
                j[std::string(f.name)] = nullptr;
                break;
        }
    }
    return j;
}

bool SetSaveDataField(SaveData& data, std::string_view name, std::string_view value, std::string& error) {
    for (const SaveFieldInfo& f : kFields) {
        if (f.name != name) continue;
        switch (f.kind) {
            case SaveFieldKind::Boolean:
                if (value == "true" || value == "1") {
                    data.*f.boolField = true;
                } else if (value == "false" || value == "0") {
                    data.*f.boolField = false;
                } else {
                    error = std::string(name) + ": expected true, false, 1 or 0, got \"" +
                            std::string(value) + "\"";
                    return false;
                }
                return true;
            case SaveFieldKind::Int32: {
                std::int32_t parsed = 0;
                const char* first = value.data();
                const char* last = value.data() + value.size();
                // from_chars takes no leading space or plus sign. "12x" parses as 12 but stops
                // before the end, and 2147483648 sets a range error, so both are refused.
                const auto [end, ec] = std::from_chars(first, last, parsed);
                if (value.empty() || ec != std::errc() || end != last) {
                    error = std::string(name) +
                            ": expected a whole number from -2147483648 to 2147483647, got \"" +
                            std::string(value) + "\"";
                    return false;
                }
                // Stored only after every check has passed, which keeps the record unchanged on
                // failure.
                data.*f.intField = parsed;
                return true;
            }
            case SaveFieldKind::NullList:
                // Accepted without a write, since the member can hold nothing but null.
                if (value == "null") return true;
                error = std::string(name) + ": the list is never stored; only null is accepted";
                return false;
        }
    }
    error = "unknown field \"" + std::string(name) + "\"";
    return false;
}

}  // namespace game
