// LowHpListener: shows the red low-health overlay while the player's robot is low on health, driven
// by Robot.OnLowHp.
#pragma once

#include "engine/core/Core.h"

namespace game {

class LowHpListener : public engine::Component {
public:
    engine::Ref<engine::GameObject> hpCanvas;  // the warning overlay

    // Overlay shown exactly while `low` is true.
    void HandleLowHp(bool low);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();
    engine::EventToken token_;
};

}  // namespace game
