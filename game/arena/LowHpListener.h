// LowHpListener: shows the red low-health overlay while the player's robot is low on health, driven
// by Robot.OnLowHp. Once play ends (won or lost) it goes and stays off: the panels take the screen.
#pragma once

#include "engine/core/Core.h"

namespace game {

class LowHpListener : public engine::Component {
public:
    engine::Ref<engine::GameObject> hpCanvas;  // the warning overlay

    // Overlay shown exactly while `low` is true, until play ends.
    void HandleLowHp(bool low);
    // Play ended (SA.onEnd): the overlay hides and later notifications (the destroyed robot's
    // last one) leave it hidden.
    void HandlePlayEnd();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();
    engine::EventToken token_;
    engine::EventToken endToken_;
    bool ended_ = false;
};

}  // namespace game
