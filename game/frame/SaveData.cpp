#include "game/frame/SaveData.h"

#include <array>
#include <charconv>
#include <limits>

namespace game {

namespace {

constexpr SaveFieldInfo Bool(std::string_view name, bool SaveData::*field) {
    return {name, SaveFieldKind::Boolean, field, nullptr};
}
constexpr SaveFieldInfo Int(std::string_view name, std::int32_t SaveData::*field, std::int32_t min,
                            std::int32_t max) {
    return {name, SaveFieldKind::Int32, nullptr, field, min, max};
}

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

constexpr std::array<SaveFieldInfo, kSaveDataMemberCount> kFields = {{
    Bool("privacyPolicyAccepted", &SaveData::privacyPolicyAccepted),
    // Counters only grow (and saturate); money is never negative.
    Int("levelStarts", &SaveData::levelStarts, 0, kInt32Max),
    Int("level", &SaveData::level, 0, kMaxSavedLevel),
    Int("money", &SaveData::money, 0, kInt32Max),
    {"upgradeLevels", SaveFieldKind::NullList, nullptr, nullptr},
    Int("upg_TimeLvl", &SaveData::upg_TimeLvl, 0, kMaxSavedUpgradeLevel),
    // One extra second at most per Time purchase, and the Time level is reset with it.
    Int("timeRandom", &SaveData::timeRandom, 0, kMaxSavedUpgradeLevel),
    Int("upg_PowerLvl", &SaveData::upg_PowerLvl, 0, kMaxSavedUpgradeLevel),
    Int("upg_CapLvl", &SaveData::upg_CapLvl, 0, kMaxSavedUpgradeLevel),
    Int("tutorial", &SaveData::tutorial, 0, 3),
    Int("tutorial2", &SaveData::tutorial2, 0, 1),
    Int("tutorial3", &SaveData::tutorial3, 0, 1),
    Int("attemp", &SaveData::attemp, 0, kInt32Max),
    Int("canvasChange", &SaveData::canvasChange, 0, kInt32Max),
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

std::string SaveValueCorrection::Describe() const {
    return std::string(name) + " " + std::to_string(found) + " is outside " + std::to_string(min) + ".." +
           std::to_string(max) + "; read as " + std::to_string(now);
}

std::vector<SaveValueCorrection> BringSaveDataIntoRange(SaveData& data) {
    std::vector<SaveValueCorrection> changed;
    for (const SaveFieldInfo& f : kFields) {
        if (f.kind != SaveFieldKind::Int32) continue;
        std::int32_t& v = data.*f.intField;
        if (v >= f.min && v <= f.max) continue;
        const std::int32_t now = v < f.min ? f.min : f.max;
        changed.push_back({f.name, v, f.min, f.max, now});
        v = now;
    }
    return changed;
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
