#include "game/content/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "engine/platform/Platform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/arena/Weapon.h"
#include "game/buildphase/Collectables.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/LevelTimer.h"
#include "game/buildphase/Magnet.h"
#include "game/buildphase/UpgradeManager.h"
#include "game/content/UiBuilder.h"
#include "game/frame/AudioSettings.h"
#include "game/frame/SA.h"
#include "game/ui/ButtonClick.h"

namespace game {

// ---- SoundDirector ------------------------------------------------------------------------------

void SoundDirector::OnEnable() {
    // A second subscription would play each sound twice and overwrite the handles OnDisable needs
    // to remove the first one. The handlers capture nothing, so they do not depend on this
    // component's address.
    if (subscribed_) return;
    subscribed_ = true;
    collected_ = Collectables::OnCollected.Subscribe([] {
        const Magnet* m = Magnet::Instance;
        // Taking one off makes the first part play the lowest step. With room for 5, the amounts 1
        // to 5 give fills of 0, 0.2, 0.4, 0.6 and 0.8, hence steps 0, 1, 3, 4 and 6. The test of
        // maxCollectable avoids a division by zero, and a negative fill is clamped in Pickup.
        Sfx::Pickup(m && m->maxCollectable > 0
                        ? static_cast<float>(m->collectedAmount - 1) / static_cast<float>(m->maxCollectable)
                        : 0.0f);
    });
    full_ = GameManager::MagnetFull.Subscribe([](bool full) {
        // The event also reports that the magnet is no longer full, which makes no sound.
        if (full) Sfx::Play("magnet_full");
    });
    bought_ = UpgradeManager::BuyHappened.Subscribe([] { Sfx::Play("purchase"); });
    weapon_ = Weapon::weaponCollected.Subscribe([] { Sfx::Play("powerup"); });
    end_ = SA::onEnd.Subscribe([](bool win) { Sfx::Play(win ? "win" : "lose"); });
}

void SoundDirector::OnDisable() {
    // Mirrors OnEnable: each handle stored there is given back here, so a new subscription needs a
    // line in both. Clearing the flag lets a later OnEnable subscribe again.
    if (!subscribed_) return;
    subscribed_ = false;
    Collectables::OnCollected.Unsubscribe(collected_);
    GameManager::MagnetFull.Unsubscribe(full_);
    UpgradeManager::BuyHappened.Unsubscribe(bought_);
    Weapon::weaponCollected.Unsubscribe(weapon_);
    SA::onEnd.Unsubscribe(end_);
}

void SoundDirector::Start() {
    arena_ = false;
    Sfx::Music("music_build");
}

void SoundDirector::Update() {
    const GameManager* gm = GameManager::instance;
    // The flag makes the change of music happen once instead of on each frame. Nothing but Start
    // clears it, so leaving the arena state does not bring the building music back.
    if (gm && gm->isArena && !arena_) {
        arena_ = true;
        Sfx::Music("music_arena");
    }
    // The countdown's last seconds: one tick as each whole second begins while it runs.
    const LevelTimer* t = LevelTimer::Instance;
    // Outside the final stretch the memory is wiped, so a later countdown, or one raised above the
    // limit by extra time, starts afresh.
    if (!t || !SA::IsGame() || t->timesup || t->timer <= 0.0f || t->timer > lowTimeSeconds) {
        lastTick_ = -1;
        return;
    }
    // Rounding up gives the second as a player counts it: 2.3 left counts as 3, and the value
    // becomes 2 when exactly 2.0 is left.
    const int second = static_cast<int>(std::ceil(t->timer));
    if (second != lastTick_) {
        // Entering the stretch from above stays silent. With a limit of 5, a timer at 4.98 gives
        // 5, which is only remembered, and the first tick comes at 4.0. If play resumes at 3.4,
        // the value 4 is already below the limit and ticks at once.
        if (lastTick_ >= 0 || second < static_cast<int>(lowTimeSeconds)) Sfx::Play("time_tick");
        lastTick_ = second;
    }
}

void RefuseWhenDisabled::OnPointerClick(const engine::PointerEventData&) {
    // Needs a ButtonClick on the same object and stays silent without one. A click on an enabled
    // button is left alone, so the refusal is not mixed with the button's own response.
    const ButtonClick* button = gameObject().GetComponent<ButtonClick>();
    if (button && !button->enabled()) Sfx::Play("refuse");
}

// ---- content ------------------------------------------------------------------------------------

namespace content {

void BuildSoundDirector(engine::Scene& scene) {
    scene.CreateGameObject("SoundDirector").AddComponent<SoundDirector>();
}

namespace {

const char* SwitchLabel(const char* what, bool on) {
    // The buffer is shared, so the returned pointer holds its text only until the next call;
    // whoever needs it longer must copy it.
    static std::string label;  // built only when a switch changes
    label = std::string(what) + (on ? ": ON" : ": OFF");
    return label.c_str();
}

// A switch that is on shows the sky colour, one that is off a muted grey.
constexpr glm::vec4 kSwitchOff{0.62f, 0.66f, 0.74f, 1.0f};
glm::vec4 SwitchColor(bool on) {
    return on ? palette::kSky : kSwitchOff;
}

}  // namespace

void BuildSoundSwitches(UiBuilder& ui, engine::GameObject& card) {
    struct Switch {
        const char* name;
        const char* label;
        float y;
        bool AudioSettings::*member;
        void (*set)(bool);
    };
    const Switch switches[] = {
        {"SoundSwitch", "SOUND", 70.0f, &AudioSettings::sound, &Sfx::SetSound},
        {"MusicSwitch", "MUSIC", -60.0f, &AudioSettings::music, &Sfx::SetMusic},
        {"HapticsSwitch", "HAPTICS", -190.0f, &AudioSettings::haptics, &Sfx::SetHaptics}};
    for (const Switch& s : switches) {
        const bool on = AudioSettings::Current().*s.member;
        ButtonClick& button = ui.Button(card, s.name, SwitchLabel(s.label, on), SwitchColor(on), {0.5f, 0.5f},
                                        {440.0f, 104.0f}, {0.0f, s.y}, nullptr);
        engine::Ref<engine::Text> text;
        if (auto* t = button.gameObject().GetComponentInChildren<engine::Text>(true))
            text = engine::Ref<engine::Text>(*t);
        engine::Ref<engine::Image> image;
        if (auto* i = button.gameObject().GetComponent<engine::Image>())
            image = engine::Ref<engine::Image>(*i);
        button.onClick.Subscribe([s, text, image] {
            const bool next = !(AudioSettings::Current().*s.member);
            s.set(next);
            if (engine::Text* t = text.get()) t->SetText(SwitchLabel(s.label, next));
            if (engine::Image* i = image.get()) i->SetColor(SwitchColor(next));
        });
    }
}

}  // namespace content

}  // namespace game
