/*
 * Both events are subscribed and released as a pair, with token_ standing for the two, so repeated
 * calls to Subscribe or Unsubscribe do nothing.
 */
#include "game/arena/LowHpListener.h"

#include "game/arena/Robot.h"
#include "game/frame/SA.h"

namespace game {

void LowHpListener::HandleLowHp(bool low) {
    if (ended_) low = false;
    if (engine::GameObject* overlay = hpCanvas.get(); overlay && overlay->activeSelf() != low)
        overlay->SetActive(low);
}

void LowHpListener::HandlePlayEnd() {
    // Never reset, so switching the listener off and on does not bring the overlay back.
    ended_ = true;
    HandleLowHp(false);
}

void LowHpListener::Start() {
    Subscribe();
}

// Subscribed from the first frame on; a listener switched off and on again listens again.
void LowHpListener::OnEnable() {
    if (started()) Subscribe();
}

void LowHpListener::OnDisable() {
    Unsubscribe();
}
void LowHpListener::OnDestroy() {
    // The handlers capture this, so they have to be gone before the object is.
    Unsubscribe();
}

void LowHpListener::Subscribe() {
    if (token_) return;
    token_ = Robot::OnLowHp.Subscribe([this](bool low) { HandleLowHp(low); });
    endToken_ = SA::onEnd.Subscribe([this](bool) { HandlePlayEnd(); });
}

void LowHpListener::Unsubscribe() {
    if (!token_) return;
    Robot::OnLowHp.Unsubscribe(token_);
    SA::onEnd.Unsubscribe(endToken_);
    token_ = {};
    endToken_ = {};
}

}  // namespace game
