// RobotPositioner: where the robot stands. The game scene has one with isRobot set: the target the
// robot-stand camera follows. Each level template carries one with isRobot clear that marks where, in
// that level, the stand camera's target and the hologram go; it moves them there at its first frame.
#pragma once

#include "engine/core/Component.h"

namespace game {

class RobotPositioner : public engine::Component {
public:
    // The scene's positioner (the one with isRobot); a second such one destroys itself at creation.
    static RobotPositioner* Instance;

    bool isRobot = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace game
