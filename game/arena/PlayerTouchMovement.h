// PlayerTouchMovement: the one-thumb control of the player's robot in the arena. The first finger
// that touches the screen gets a floating joystick under it; dragging walks the robot on the
// navigation mesh in that direction, turning it to face where it walks unless it faces a target.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Core.h"

namespace engine {
class InputSystem;
class NavMeshAgent;
struct Finger;
}  // namespace engine

namespace game {

class AnimationController;
class FloatingJoy;

class PlayerTouchMovement : public engine::Component {
public:
    static PlayerTouchMovement* Instance;

    // Size of the joystick area in pixels of the joystick's pixel canvas; half of x is the knob's
    // travel.
    glm::vec2 JoystickSize{300.0f, 300.0f};
    engine::Ref<FloatingJoy> Joystick;  // taken from the director at the first frame when unset
    engine::Ref<AnimationController> animController;
    engine::Ref<engine::NavMeshAgent> Player;  // the robot's agent (own one when unset)
    bool canRotate = true;             // the joystick may turn the robot (Robot clears it while aiming)
    bool canRobotMove = true;          // master switch of the whole control
    std::uint32_t MovementFinger = 0;  // serial of the finger that owns the joystick; 0: none
    glm::vec2 MovementAmount{0.0f};    // knob deflection, length at most 1
    float _speed = 0.0f;               // the agent's speed kept while the robot stands

    void setCanRotate(bool rotate) { canRotate = rotate; }

    void HandleFingerDown(const engine::Finger& finger);
    void HandleFingerMove(const engine::Finger& finger);
    void HandleLoseFinger(const engine::Finger& finger);

    // The robot can be steered: in the arena, while the game runs and the master switch is on. Only
    // then does a thumb get the stick; once it ends (won, lost) the stick leaves the screen at once,
    // even under a thumb that stays down.
    bool Steerable() const;

    // Where the joystick base goes for a touch at `startPosition` (pixels): kept inside the left,
    // bottom and top edges of a screen `screenHeight` pixels high.
    glm::vec2 ClampStartPosition(glm::vec2 startPosition) const;
    static glm::vec2 ClampStartPosition(glm::vec2 startPosition, glm::vec2 joystickSize, float screenHeight);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;
    // Runs after the frame's timed calls, so a stick whose play ended this frame (the win follows
    // the last fall by a delay) is gone before the frame is drawn.
    void LateUpdate() override;

private:
    // Lets go of the movement finger: knob centred, stick hidden, the robot stands.
    void ReleaseStick();
    void StartMovement();
    void StopMovement();
    void Movement(bool move);

    engine::InputSystem* input_ = nullptr;  // the engine's, while subscribed
    bool warpTried_ = false;                // the agent was put onto the mesh from warpedFrom_
    glm::vec3 warpedFrom_{0.0f};
    engine::EventToken downToken_, upToken_, moveToken_;
};

}  // namespace game
