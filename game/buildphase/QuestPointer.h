// QuestPointer: the goal arrow. It hovers at a fixed offset from what the player controls and turns
// towards the goal: in the build phase it reminds the player to deliver (pointing at the hologram
// while the magnet is full and the vehicle is far away); in steering mode it always turns to the
// target (the tutorial's first load, the arena's nearest enemy).
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class QuestPointer : public engine::Component {
public:
    // The scene's arrow; a second one destroys itself at creation.
    static QuestPointer* Instance;

    engine::Ref<engine::Transform> targetPosition;  // what the arrow points at; idle while empty
    engine::Ref<engine::Transform> player;          // what the arrow follows
    float RotationSpeed = 5.0f;                     // turn rate factor, per second
    engine::Ref<engine::GameObject> arrow;          // the visible arrow model

    void StartArrow();
    void StopArrow();
    void ChangePlayer(engine::Transform& newPlayer);
    void ChangeTarget(engine::Transform& target) { targetPosition = target; }

    bool steering() const { return start; }
    bool reminderMode() const { return earlyGame; }
    glm::vec3 Offset() const { return offset; }
    // Reminder distance: beyond it (world units) a full magnet shows the arrow.
    static constexpr float kReminderDistance = 20.0f;

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Turn(const glm::vec3& goal);
    void ShowArrow(bool show);

    bool start = false;
    bool earlyGame = true;
    glm::vec3 offset{0.0f};
};

}  // namespace game
