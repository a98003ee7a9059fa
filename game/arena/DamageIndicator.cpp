#include "game/arena/DamageIndicator.h"

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/arena/DamageTextScript.h"

namespace game {

DamageIndicator* DamageIndicator::scr = nullptr;

const char* DamageIndicator::ToString(ColorType type) {
    switch (type) {
        case ColorType::White:
            return "White";
        case ColorType::Red:
            return "Red";
        case ColorType::Orange:
            return "Orange";
        case ColorType::Yellow:
            return "Yellow";
        case ColorType::Green:
            return "Green";
        case ColorType::Blue:
            return "Blue";
        case ColorType::Purple:
            return "Purple";
    }
    // Reached only by a value outside the enum.
    return "?";
}

// The latest instance to wake takes over, and an earlier one destroyed afterwards leaves the
// pointer alone.
void DamageIndicator::Awake() { scr = this; }

void DamageIndicator::OnDestroy() {
    if (scr == this) scr = nullptr;
}

void DamageIndicator::Start() {
    // Overwrites whatever label the entry was given.
    for (ColorClass& c : colors) c.n = ToString(c.colorType);
    SpawnIndicators();
}

void DamageIndicator::SpawnIndicators() {
    damageTexts.clear();
    damageTexts.reserve(count);
    if (count == 0) {
        engine::Log::Warning("DamageIndicator: the pool size is 0; floating texts are not shown");
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        engine::GameObject* copy = engine().templates().Instantiate(prefText, &transform());
        DamageTextScript* text = copy ? copy->GetComponentInChildren<DamageTextScript>(true) : nullptr;
        if (!text) {
            engine::Log::Error("DamageIndicator: template \"" + prefText +
                               "\" is missing or has no DamageTextScript; floating texts are not shown");
            if (copy) engine().Destroy(*copy);
            damageTexts.clear();
            return;
        }
        text->Init();
        damageTexts.push_back(text);
    }
    // Lay every label out once with a long text, so that showing a text later never grows a layout
    // or mesh buffer; then the copies go idle.
    engine::UiSystem* ui = engine().FindSystem<engine::UiSystem>();
    if (ui && gameObject().activeInHierarchy()) {
        for (DamageTextScript* t : damageTexts)
            if (engine::Text* label = t->label()) label->EditText().assign(kWarmUpLength, 'W');
        ui->Layout();
        for (DamageTextScript* t : damageTexts)
            if (engine::Text* label = t->label()) label->EditText().clear();
    }
    for (DamageTextScript* t : damageTexts) t->gameObject().SetActive(false);
}

glm::vec4 DamageIndicator::GetColor(ColorType color) {
    for (const ColorClass& c : colors)
        if (c.colorType == color) return c.color;
    // Each type owns one bit: Orange is 2, so its bit is 4. The mask keeps the shift below 32,
    // where it stays defined even for a value outside the enum.
    const unsigned bit = 1u << (static_cast<unsigned>(color) & 31u);
    if (!(warnedTypes_ & bit)) {
        warnedTypes_ |= bit;
        engine::Log::Warning(std::string("DamageIndicator: no colour for ") + ToString(color) + "; using white");
    }
    return glm::vec4(1.0f);
}

void DamageIndicator::Show(glm::vec3 position, std::string_view txt, ColorType color, bool time) {
    if (damageTexts.empty()) return;
    // With 10 labels the first call uses slot 0 and the eleventh uses it again, even if its
    // earlier text is still showing. The pool size therefore limits how many texts can be seen at
    // once.
    const std::size_t slot = static_cast<std::size_t>(static_cast<unsigned>(index) % damageTexts.size());
    const glm::vec4 c = GetColor(color);
    const engine::AnimationCurve& move = time ? moveCurve : moveCurve2;
    const engine::AnimationCurve& scale = time ? scaleCurve : scaleCurve2;
    if (DamageTextScript* text = damageTexts[slot]) text->StartShow(position, txt, c, move, scale, speed);
    // Calls made on an empty pool return earlier and are not counted.
    index += 1;
}

glm::vec3 DamageIndicator::ScreenPositionOf(const engine::RectTransform& rect) {
    glm::vec3 corners[4];
    rect.GetOutputCorners(corners);
    // Corners 0 and 2 are taken as opposite, so their mean is the centre even for a rotated
    // element: (100, 200) and (300, 260) give (200, 230).
    return (corners[0] + corners[2]) * 0.5f;
}

}  // namespace game
