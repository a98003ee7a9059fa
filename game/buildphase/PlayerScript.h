// PlayerScript: the player's vehicle in the build phase. It turns the joystick (or, on a desktop, the
// arrow keys and WASD through the same direction) into a smoothed heading, drives at a fixed speed
// inside the level's rectangle, turns the model towards the stick, drives the model's "canMove"
// animation and shows the feedback of Power and Capacity purchases.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Sequence.h"

namespace engine {
class Animator;
class GameObject;
class ParticleSystem;
class Transform;
class VirtualJoystick;
}  // namespace engine

namespace game {

class PlayerScript : public engine::Component {
public:
    // The vehicle; set at creation (the last one created wins).
    static PlayerScript* Instance;

    // The vehicle may move; cleared during a magnet drop and when the build phase ends. Also gates
    // the countdown.
    bool canPlayerMove = true;
    float moveSpeed = 5.0f;                // world units per second
    float rotateSpeed = 5.0f;              // turning rate factor of the model, per second
    float joystickControlSpeed = 1.0f;     // how fast the heading follows the stick, per second
    engine::Ref<engine::Transform> model;  // the model that turns; the root itself never turns
    glm::vec3 dir{0.0f};                   // last stick direction (x, 0, y), not normalised
    glm::vec3 moveDir{0.0f};               // unit heading, or zero while no finger is down
    engine::Ref<engine::VirtualJoystick> joystick;
    glm::vec2 zClamp{-50.0f, 22.0f};  // allowed world z (min, max); the level's bounds replace it
    glm::vec2 xClamp{-50.0f, 50.0f};  // allowed world x (min, max)
    engine::Ref<engine::GameObject> magnet;
    engine::Ref<engine::Animator> animator;  // bool parameter "canMove"
    engine::Ref<engine::ParticleSystem> buyPower;

    // Reverses the heading (for scene events).
    void GoBack() { moveDir = -moveDir; }

    // The stick direction this frame: the steering keys when one is held, else the joystick; (0, 0)
    // without either. Length at most 1.
    glm::vec2 StickDirection() const;
    // A finger, the mouse button or a steering key is down.
    bool Steering() const;
    // Bounds were taken from the level.
    bool boundsFromLevel() const { return boundsRead_; }

    void HandleBuyCapacity();
    void HandleBuyPower();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Sequence restartMagnet();
    void ReadLevelBounds();
    void SetCanMove(bool value);

    bool wasSteering_ = false;
    bool uTurn_ = false;  // the heading is swinging round to a stick pulled back against it
    bool boundsRead_ = false;
    int boundsLooks_ = 0;  // frames spent looking for the level's bounds
    engine::EventToken capacityToken_, powerToken_;
};

}  // namespace game
