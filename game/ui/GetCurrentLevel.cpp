#include "game/ui/GetCurrentLevel.h"

#include "game/frame/SA.h"

namespace game {

std::string GetCurrentLevel::Label(TextType type, std::int64_t levelIndex,
                                   const SettingsData::UISettings& texts) {
    // After a win on the third level the index is already 3 and prints as it is; during play or
    // after a loss it is still 2 and prints as 3.
    const std::int64_t n = type == TextType::levelCompleted ? levelIndex : levelIndex + 1;
    std::string label = texts.levelText + " " + std::to_string(n);
    if (type == TextType::levelCompleted) label += " " + texts.levelCompletedText;
    if (type == TextType::levelFailed) label += " " + texts.levelFailedText;
    return label;
}

void GetCurrentLevel::Start() {
    engine::Text* label = GetComponent<engine::Text>();
    text = label;
    if (!label) return;
    const SettingsData::UISettings defaults;
    const SettingsData::UISettings& texts = SA::Settings ? SA::Settings->uiSettings : defaults;
    label->SetText(Label(textType, SA::GetLevel(), texts));
}

}  // namespace game
