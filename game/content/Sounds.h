// The game scene's sounds: the SoundDirector that turns the game's events into sounds and music, and
// the settings panel's sound, music and haptics switches. The sound table and the Sfx facade are in
// game/sound/Sfx.h.
#pragma once

#include "engine/core/Core.h"
#include "engine/ui/PointerEvents.h"
#include "game/sound/Sfx.h"

namespace game {

namespace content {
class UiBuilder;
}

// Plays the music of the phase and the sounds of the game's own events (pick-ups, magnet full,
// purchases, weapon pick-ups, win and lose, the countdown's last seconds). One per game scene.
class SoundDirector : public engine::Component {
public:
    float lowTimeSeconds = 5.0f;  // the countdown ticks once a second below this

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    engine::EventToken collected_, full_, bought_, weapon_, end_;
    bool subscribed_ = false;
    bool arena_ = false;
    int lastTick_ = -1;
};

// On a button: a tap while its ButtonClick is switched off (a shop upgrade the player cannot afford)
// plays the refusal.
class RefuseWhenDisabled : public engine::Component, public engine::IPointerClickHandler {
public:
    void OnPointerClick(const engine::PointerEventData& data) override;
};

namespace content {
// The director of the game scene's sounds.
void BuildSoundDirector(engine::Scene& scene);
// Three switches (SOUND, MUSIC, HAPTICS) stacked in `card` around y = 70, -60, -190 from its centre.
void BuildSoundSwitches(UiBuilder& ui, engine::GameObject& card);
}  // namespace content

}  // namespace game
