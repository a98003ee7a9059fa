#include "game/buildphase/QuestPointer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Core.h"
#include "game/buildphase/Magnet.h"

namespace game {

QuestPointer* QuestPointer::Instance = nullptr;

void QuestPointer::Awake() {
    if (Instance && Instance != this) {
        engine().Destroy(*this);
        return;
    }
    Instance = this;
}

void QuestPointer::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void QuestPointer::Start() {
    offset = glm::vec3(0.0f, 0.0f, 5.0f);
}

void QuestPointer::ShowArrow(bool show) {
    if (engine::GameObject* a = arrow.get())
        if (a->activeSelf() != show) a->SetActive(show);
}

void QuestPointer::Turn(const glm::vec3& goal) {
    const glm::vec3 toward = goal - transform().position();
    const float length = glm::length(toward);
    if (!(length > 1e-5f)) return;  // on the target: no direction to face
    const glm::vec3 f = toward / length;
    // Yaw then pitch, so +z (the arrow's tip) points along f with world up kept up.
    const float yaw = std::atan2(f.x, f.z);
    const float pitch = -std::asin(std::clamp(f.y, -1.0f, 1.0f));
    const glm::quat look =
        glm::angleAxis(yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
    const float t = std::clamp(RotationSpeed * engine().time().deltaTime(), 0.0f, 1.0f);
    transform().SetRotation(glm::slerp(transform().rotation(), look, t));
}

void QuestPointer::Update() {
    engine::Transform* goal = targetPosition.get();
    if (!goal) return;
    if (earlyGame) {
        engine::Transform* follow = player.get();
        const float d = follow ? glm::distance(follow->position(), goal->position()) : 0.0f;
        const Magnet* m = Magnet::Instance;
        const bool full = m && m->collectedAmount >= m->maxCollectable;
        if (d > kReminderDistance && full) {
            ShowArrow(true);
            Turn(goal->position());
        } else {
            ShowArrow(false);
        }
    }
    if (start) Turn(goal->position());
}

void QuestPointer::LateUpdate() {
    if (engine::Transform* follow = player.get()) transform().SetPosition(follow->position() + offset);
}

void QuestPointer::StartArrow() {
    start = true;
    earlyGame = false;
    ShowArrow(true);
}

void QuestPointer::StopArrow() {
    ShowArrow(false);
    start = false;
}

void QuestPointer::ChangePlayer(engine::Transform& newPlayer) {
    player = newPlayer;
    transform().SetLocalScale(glm::vec3(0.8f));
    offset = glm::vec3(0.0f, 0.0f, 9.0f);
}

}  // namespace game
