#include "game/buildphase/UpgradeManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <span>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/arena/DamageIndicator.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/GameManagerLinks.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/TimerUIController.h"
#include "game/frame/SA.h"
#include "game/levels/DataLimits.h"
#include "game/levels/Diagnostics.h"
#include "game/levels/FieldTable.h"
#include "game/sound/Sfx.h"
#include "game/ui/AnimationPopup.h"
#include "game/ui/ButtonClick.h"
#include "game/util/Saturating.h"

namespace game {

engine::Event<> UpgradeManager::BuyTime;
engine::Event<> UpgradeManager::BuyCapacity;
engine::Event<> UpgradeManager::BuyPower;
engine::Event<> UpgradeManager::BuyHappened;

const char* ToString(UpgradeTypes type) {
    switch (type) {
        case UpgradeTypes::Time:
            return "Time";
        case UpgradeTypes::Capacity:
            return "Capacity";
        case UpgradeTypes::Power:
            return "Power";
    }
    return "?";
}

namespace {

game::SaveData& Save() {
    if (!SA::SaveData) SA::SaveData = std::make_unique<game::SaveData>();
    return *SA::SaveData;
}

int& SavedLevel(UpgradeTypes type) {
    game::SaveData& s = Save();
    switch (type) {
        case UpgradeTypes::Capacity:
            return s.upg_CapLvl;
        case UpgradeTypes::Power:
            return s.upg_PowerLvl;
        case UpgradeTypes::Time:
            break;
    }
    return s.upg_TimeLvl;
}

// A curve value as the whole number the shop charges or applies: truncated towards zero, NaN as 0,
// and held inside the int range (a damaged curve must not overflow the conversion).
int Whole(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483520.0f) return 2147483520;
    if (v <= -2147483520.0f) return -2147483520;
    return static_cast<int>(v);
}

// The same, rounded to the nearest whole number with halves to the even neighbour (the shown price).
int Rounded(float v) { return Whole(std::nearbyint(v)); }

}  // namespace

int UpgradeManager::MaxLevelOf(const engine::AnimationCurve& curve) {
    if (curve.length() == 0) return 0;
    return Whole(curve.lastKeyTime()) - 1;
}

int UpgradeManager::TimeBonusNumber(int lvl) {
    if (lvl <= 6) return 1;
    if (lvl <= 12) return 2;
    return 3;
}

void UpgradeManager::Start() {
    if (costCurve.length() == 0)
        engine::Log::Warning(std::string("UpgradeManager: the ") + ToString(upgradeType) +
                             " price curve has no keys; the upgrade is shown at its maximum level");
    Refresh();
    const game::SaveData& s = Save();
    if (s.level == 0 && s.attemp <= 1) gameObject().SetActive(false);
}

void UpgradeManager::ApplyUpgrade() {
    GameManager* gm = GameManager::instance;
    const float gain = whatWeGetCurve.Evaluate(static_cast<float>(level));
    switch (upgradeType) {
        case UpgradeTypes::Capacity:
            links::MagnetSetCapacity((gm ? gm->initCapacity : 5) + Whole(gain));
            break;
        case UpgradeTypes::Power:
            if (gm) gm->playerPower = gm->initPower + Whole(gain);
            break;
        case UpgradeTypes::Time: {
            // The notice names the seconds this level added. The level rule gives 1, 2 or 3; a curve that
            // adds more per level (ours adds 10 s) shows its real step, so the notice never understates
            // what was bought.
            const float step = level > 0 ? gain - whatWeGetCurve.Evaluate(static_cast<float>(level - 1)) : gain;
            int bonus = std::max(TimeBonusNumber(level), Rounded(std::min(step, 999.0f)));
            if (buy) {
                if (engine().random().Range(0, 10) == 1) {
                    Save().timeRandom = SaturatingAdd(Save().timeRandom, 1);
                    SA::Save();
                    bonus += 1;
                }
                if (DamageIndicator* pool = DamageIndicator::scr) {
                    glm::vec3 at(0.0f);
                    TimerUIController* ui = TimerUIController::Instance;
                    if (engine::RectTransform* rect = ui ? ui->rectTr.get() : nullptr) {
                        at = rect->laidOut() ? DamageIndicator::ScreenPositionOf(*rect) : rect->transform().position();
                    }
                    at += glm::vec3(0.0f, 1.0f, 0.0f);
                    // "+1s" .. "+1000s": formatted into a stack buffer, so a purchase allocates nothing.
                    char text[16];
                    std::snprintf(text, sizeof text, "+%ds", bonus);
                    pool->Show(at, text, DamageIndicator::ColorType::White, true);
                }
                buy = false;
            }
            const float seconds = (gm ? gm->initTime : 10.0f) + gain + static_cast<float>(Save().timeRandom);
            if (LevelTimer* timer = LevelTimer::Instance) timer->SetTimer(seconds);
            if (TimerUIController* ui = TimerUIController::Instance) ui->SetTimer(seconds);
            break;
        }
    }
}

void UpgradeManager::Refresh() {
    level = SavedLevel(upgradeType);
    buyCost = isTutorial ? 0 : Whole(costCurve.Evaluate(static_cast<float>(level)));
    ApplyUpgrade();
    // A curve without keys has nothing to sell; a save beyond the curve (damaged, or a curve made
    // shorter) counts as the maximum too, so it never sells levels the curve does not price.
    isMaxLevel = costCurve.length() == 0 || level >= MaxLevelOf(costCurve);
    SetTexts();
    ButtonEnabledControl();
}

void UpgradeManager::SetTexts() {
    if (engine::Text* cost = costText.get()) {
        if (isMaxLevel) {
            if (shownState_ != 1) cost->SetText("Max");
            shownState_ = 1;
        } else if (isTutorial) {
            if (shownState_ != 2) cost->SetText("FREE");
            shownState_ = 2;
        } else {
            const int price = Rounded(costCurve.Evaluate(static_cast<float>(level)));
            if (shownState_ != 0 || shownCost_ != price) cost->SetText(std::to_string(price));
            shownState_ = 0;
            shownCost_ = price;
        }
    }
    if (engine::Text* lvl = levelText.get()) {
        if (shownLevel_ != level) lvl->SetText("LEVEL " + std::to_string(std::int64_t{level} + 1));
        shownLevel_ = level;
    }
}

bool UpgradeManager::HaveMoney() const { return Save().money >= buyCost; }

void UpgradeManager::ActivateButton() {
    if (ButtonClick* b = button.get()) b->SetEnabled(true);
    if (engine::Image* coin = money.get()) {
        coin->SetSprite(activeMoney);
        coin->SetColor(activeMoneyColor);
    }
    if (engine::GameObject* grey = deActiveButton.get()) grey->SetActive(false);
}

void UpgradeManager::ButtonDeactive() {
    if (ButtonClick* b = button.get()) {
        b->SetEnabled(false);
        b->transform().SetLocalScale(glm::vec3(1.0f));
    }
    if (engine::GameObject* grey = deActiveButton.get()) grey->SetActive(true);
    if (engine::Image* coin = money.get()) {
        coin->SetSprite(deActiveMoney);
        coin->SetColor(deActiveMoneyColor);
    }
}

void UpgradeManager::ButtonEnabledControl() {
    if (!tutorialHold && !isMaxLevel && HaveMoney())
        ActivateButton();
    else
        ButtonDeactive();
}

void UpgradeManager::BuyControl() {
    Refresh();
    if (isMaxLevel) {
        engine::Log::Info("Max Level");
        return;
    }
    if (!HaveMoney()) {
        Sfx::Play("refuse");
        return;
    }
    if (GameManager* gm = GameManager::instance)
        gm->EarnMoney(-buyCost);
    else {
        Save().money = SaturatingAdd(Save().money, -buyCost);
    }
    SavedLevel(upgradeType) = SaturatingAdd(SavedLevel(upgradeType), 1);
    switch (upgradeType) {
        case UpgradeTypes::Time:
            BuyTime.Raise();
            break;
        case UpgradeTypes::Power:
            BuyPower.Raise();
            break;
        case UpgradeTypes::Capacity:
            BuyCapacity.Raise();
            break;
    }
    SA::Save();
    if (upgradeType == UpgradeTypes::Time) buy = true;
    Refresh();
    BuyHappened.Raise();
    if (isTutorial) {
        Save().tutorial2 = 1;
        SA::Save();
        ButtonDeactive();
    }
}

void UpgradeManager::Close(bool close) {
    if (AnimationPopup* p = popup.get()) p->StartPopup(close);
}

void UpgradeManager::StartTutorial() {
    isTutorial = true;
    Refresh();
}

void UpgradeManager::EndTutorial() {
    isTutorial = false;
    Refresh();
}

// --- Curve files ----------------------------------------------------------------------------------

std::string ShopCurvePath(UpgradeTypes type) { return std::string("Shop/") + ToString(type); }

bool ReadCurve(const nlohmann::json& json, std::string_view pointer, std::string_view fileName,
               engine::AnimationCurve& curve, content::Diagnostics& out) {
    curve.Clear();
    const nlohmann::json* node = nullptr;
    try {
        node = &json.at(nlohmann::json::json_pointer(std::string(pointer)));
    } catch (const std::exception&) {
        out.Error(fileName, pointer, "missing curve (an array of keys [time, value])");
        return false;
    }
    if (!node->is_array()) {
        out.Error(fileName, pointer, "expected an array of keys [time, value] or {\"time\", \"value\"}");
        return false;
    }
    if (node->empty()) {
        out.Error(fileName, pointer, "no keys");
        return false;
    }
    bool ok = true;
    std::vector<bool> smooth;
    for (std::size_t i = 0; i < node->size(); ++i) {
        const nlohmann::json& k = (*node)[i];
        const std::string at = content::PointerJoin(pointer, i);
        engine::Keyframe key;
        bool autoTangent = true;
        if (k.is_array() && k.size() == 2 && k[0].is_number() && k[1].is_number()) {
            key.time = k[0].get<float>();
            key.value = k[1].get<float>();
        } else if (k.is_object() && k.contains("time") && k.contains("value") && k["time"].is_number() &&
                   k["value"].is_number()) {
            key.time = k["time"].get<float>();
            key.value = k["value"].get<float>();
            if (k.contains("inTangent") || k.contains("outTangent")) {
                autoTangent = false;
                if (k.contains("inTangent") && k["inTangent"].is_number()) key.inTangent = k["inTangent"].get<float>();
                if (k.contains("outTangent") && k["outTangent"].is_number())
                    key.outTangent = k["outTangent"].get<float>();
            }
        } else {
            out.Error(fileName, at, "expected a key [time, value] or {\"time\": number, \"value\": number}");
            ok = false;
            continue;
        }
        if (!std::isfinite(key.time) || !std::isfinite(key.value)) {
            out.Error(fileName, at, "time and value must be finite numbers");
            ok = false;
            continue;
        }
        if (curve.length() > 0 && key.time <= curve.lastKeyTime()) {
            out.Error(fileName, at, "key times must increase");
            ok = false;
            continue;
        }
        curve.AddKey(key);
        smooth.push_back(autoTangent);
    }
    for (std::size_t i = 0; i < smooth.size(); ++i)
        if (smooth[i]) curve.SmoothTangents(static_cast<int>(i), 0.0f);
    return ok;
}

namespace {

const limits::Range& GainRange(UpgradeTypes type) {
    switch (type) {
        case UpgradeTypes::Capacity:
            return limits::kCapacityGain;
        case UpgradeTypes::Power:
            return limits::kPowerGain;
        case UpgradeTypes::Time:
            break;
    }
    return limits::kTimeGain;
}

// "1e+30", "12.5": a value as the messages show it.
std::string Shown(float v) {
    return content::fieldtable::Number(static_cast<double>(v));
}

// Keys of one curve inside `values` (and their times inside the shop's level range).
void CheckKeys(const engine::AnimationCurve& curve, std::string_view file, std::string_view pointer,
               std::string_view what, const limits::Range& values, content::Diagnostics& out) {
    for (std::size_t i = 0; i < curve.length(); ++i) {
        const std::string at = content::PointerJoin(pointer, i);
        if (!limits::kShopKeyTime.Holds(curve[i].time))
            out.Error(file, at,
                      "expected " + limits::Expected("a key time", limits::kShopKeyTime) + ", got " +
                          Shown(curve[i].time));
        if (!values.Holds(curve[i].value))
            out.Error(file, at,
                      "expected " + limits::Expected(what, values) + ", got " + Shown(curve[i].value));
    }
}

}  // namespace

bool CheckShopCurves(UpgradeTypes type, const engine::AnimationCurve& cost,
                     const engine::AnimationCurve& gain, std::string_view file, content::Diagnostics& out) {
    const std::size_t before = out.ErrorCount();
    const limits::Range& gains = GainRange(type);
    CheckKeys(cost, file, "/cost", "a price", limits::kShopPrice, out);
    CheckKeys(gain, file, "/gain", "a gain", gains, out);
    if (out.ErrorCount() != before) return false;
    if (UpgradeManager::MaxLevelOf(cost) < 1) {
        out.Error(file, "/cost", "the last key's time must be at least 2 (maximum level = last time − 1)");
        return false;
    }
    // Between keys the curve is smooth and may overshoot: every level the shop sells must have a
    // price and a gain in range, not only the keys.
    const int maxLevel = UpgradeManager::MaxLevelOf(cost);
    for (int level = 0; level <= maxLevel; ++level) {
        const float price = cost.Evaluate(static_cast<float>(level));
        const float more = gain.Evaluate(static_cast<float>(level));
        if (!limits::kShopPrice.Holds(price)) {
            out.Error(file, "/cost",
                      "the price at level " + std::to_string(level) + " is " + Shown(price) +
                          " (keys too close together?): expected " +
                          limits::Expected("a price", limits::kShopPrice));
            break;
        }
        if (!gains.Holds(more)) {
            out.Error(file, "/gain",
                      "the gain at level " + std::to_string(level) + " is " + Shown(more) + ": expected " +
                          limits::Expected("a gain", gains));
            break;
        }
    }
    return out.ErrorCount() == before;
}

bool LoadShopCurves(const engine::Resources& resources, UpgradeTypes type, engine::AnimationCurve& cost,
                    engine::AnimationCurve& gain, content::Diagnostics& out) {
    const std::string path = ShopCurvePath(type);
    const std::string file = path + ".json";
    cost.Clear();
    gain.Clear();
    std::string error;
    std::optional<nlohmann::json> json = resources.LoadJson(path, &error);
    if (!json) {
        out.Error(file, "", error.empty() ? "missing shop curve file" : error);
        return false;
    }
    if (!json->is_object()) {
        out.Error(file, "", "expected an object with \"cost\" and \"gain\" curves");
        return false;
    }
    bool ok = ReadCurve(*json, "/cost", file, cost, out);
    ok = ReadCurve(*json, "/gain", file, gain, out) && ok;
    for (const auto& [key, value] : json->items())
        if (key != "cost" && key != "gain") {
            out.Error(file, content::PointerJoin("", key), "unknown field (expected cost, gain)");
            ok = false;
        }
    return ok && CheckShopCurves(type, cost, gain, file, out);
}

void DefaultShopCurves(UpgradeTypes type, engine::AnimationCurve& cost, engine::AnimationCurve& gain) {
    // The shipped Shop/*.json, for a file that is missing or refused: prices in coins and the gain per
    // upgrade level (10 s, 6 parts or a growing power bonus).
    static constexpr float kTimeCost[] = {15,  25,  40,  60,  80,  105, 135, 170,
                                          210, 255, 305, 360, 420, 485, 555, 630};
    static constexpr float kCapacityCost[] = {20, 30, 45, 65, 90, 120, 155, 195, 240, 290, 350};
    static constexpr float kPowerCost[] = {30, 50, 80, 120, 170, 230, 300, 380, 470, 570, 680};
    static constexpr float kPowerGain[] = {0, 5, 10, 16, 22, 29, 36, 44, 52, 61, 70};
    cost.Clear();
    gain.Clear();
    auto fill = [](engine::AnimationCurve& curve, std::span<const float> values) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            engine::Keyframe key;
            key.time = static_cast<float>(i);
            key.value = values[i];
            curve.AddKey(key);
        }
        for (std::size_t i = 0; i < values.size(); ++i) curve.SmoothTangents(static_cast<int>(i), 0.0f);
    };
    switch (type) {
        case UpgradeTypes::Time: {
            fill(cost, kTimeCost);
            float seconds[std::size(kTimeCost)];
            for (std::size_t i = 0; i < std::size(seconds); ++i) seconds[i] = 10.0f * static_cast<float>(i);
            fill(gain, seconds);
            break;
        }
        case UpgradeTypes::Capacity: {
            fill(cost, kCapacityCost);
            float parts[std::size(kCapacityCost)];
            for (std::size_t i = 0; i < std::size(parts); ++i) parts[i] = 6.0f * static_cast<float>(i);
            fill(gain, parts);
            break;
        }
        case UpgradeTypes::Power:
            fill(cost, kPowerCost);
            fill(gain, kPowerGain);
            break;
    }
}

bool LoadShopCurvesOrDefaults(const engine::Resources& resources, UpgradeTypes type,
                              engine::AnimationCurve& cost, engine::AnimationCurve& gain,
                              content::Diagnostics& out) {
    if (LoadShopCurves(resources, type, cost, gain, out)) return true;
    DefaultShopCurves(type, cost, gain);
    out.Warning(ShopCurvePath(type) + ".json", "",
                std::string("refused (see above): the ") + ToString(type) +
                    " upgrade sells the shipped prices and gains");
    return false;
}

bool ValidateShopCurves(const engine::Resources& resources, content::Diagnostics& out) {
    const std::size_t before = out.ErrorCount();
    for (UpgradeTypes type : {UpgradeTypes::Time, UpgradeTypes::Capacity, UpgradeTypes::Power}) {
        engine::AnimationCurve cost, gain;
        if (!LoadShopCurves(resources, type, cost, gain, out)) continue;
        const std::string file = ShopCurvePath(type) + ".json";
        for (std::size_t i = 1; i < gain.length(); ++i)
            if (gain[i].value < gain[i - 1].value)
                out.Warning(file, content::PointerJoin("/gain", i), "the gain falls: buying this level makes it worse");
    }
    return out.ErrorCount() == before;
}

}  // namespace game
