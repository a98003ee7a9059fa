// ViewrigController: the switch between the vehicle camera and the robot-stand camera. The camera
// rig shows the highest-priority active virtual camera, so switching the vehicle camera's object on
// and off is all it takes.
#pragma once

#include <glm/vec3.hpp>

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

// Where the arena camera aims and how far back it sits so that the player's robot and its nearest
// enemy are both in the picture: the aim moves to the midpoint on the ground and the camera backs
// off with the pair's separation (world units), up to `maxExtra` beyond its own distance.
struct TwoShot {
    glm::vec3 offset{0.0f};  // added to the camera's own follow offset
    float distance = 0.0f;   // the camera's distance
};
TwoShot FrameRobotAndEnemy(const glm::vec3& robot, const glm::vec3& enemy, float baseDistance,
                           float perUnit, float maxExtra);

// On the arena camera's virtual camera: while the robot walks to the arena it aims `walkLookAhead`
// ahead of it (the opening gate and the bridge read above the robot); while the arena runs it frames
// the followed robot and the arena's nearest enemy (LevelManager.closestObject), easing there;
// otherwise it eases back to the camera's own framing.
class ArenaFraming : public engine::Component {
public:
    float perUnit = 0.9f;        // extra distance per unit of separation
    float maxExtra = 14.0f;      // world units
    float ease = 3.0f;           // 1/s: how fast the framing follows
    float walkLookAhead = 4.5f;  // world units ahead of the walking robot, on the ground

    void Start() override;
    void LateUpdate() override;

private:
    glm::vec3 baseOffset_{0.0f};
    float baseDistance_ = 0.0f;
    glm::vec3 extraOffset_{0.0f};
};

}  // namespace game
