// GetCurrentLevel: writes the level-number label of its own text ("LEVEL 3", "LEVEL 3 COMPLETED!",
// "LEVEL 3 FAILED!") from the save record's level and the settings' UI texts, when first shown.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Core.h"
#include "engine/ui/Text.h"
#include "game/frame/SettingsData.h"

namespace game {

class GetCurrentLevel : public engine::Component {
public:
    enum class TextType : std::int32_t { level = 0, levelCompleted = 1, levelFailed = 2 };

    TextType textType = TextType::level;
    engine::Ref<engine::Text> text;  // run time: the text on this object

    // The label for a zero-based level index. The shown number is index + 1, except for
    // levelCompleted, shown after a win has already advanced the index. Computed in 64 bits, so any
    // stored index (negative or the largest int from a damaged save) gives a plain number. An
    // unknown type reads as `level`.
    static std::string Label(TextType type, std::int64_t levelIndex, const SettingsData::UISettings& texts);

    void Start() override;
};

}  // namespace game
