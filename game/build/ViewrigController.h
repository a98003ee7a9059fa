// ViewrigController: the switch between the vehicle camera and the robot-stand camera. The camera
// rig shows the highest-priority active virtual camera, so switching the vehicle camera's object on
// and off is all it takes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class ViewrigController : public engine::Component {
public:
    // The scene's controller; a second one destroys itself at creation.
    static ViewrigController* Instance;

    engine::Ref<engine::GameObject> playerCam;  // the vehicle camera's virtual camera object

    // The vehicle camera off: the rig blends back to the robot stand.
    void StartRobotCam();
    // The vehicle camera on.
    void StartPlayerCam();

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace game
