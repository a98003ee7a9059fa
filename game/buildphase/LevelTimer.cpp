#include "game/buildphase/LevelTimer.h"

#include "engine/core/Log.h"
#include "game/buildphase/GameManager.h"
#include "game/buildphase/GameManagerLinks.h"
#include "game/buildphase/TimerUIController.h"
#include "game/frame/SA.h"

namespace game {

LevelTimer* LevelTimer::Instance = nullptr;

void LevelTimer::Awake() { Instance = this; }

void LevelTimer::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void LevelTimer::Start() {
    timerUI = TimerUIController::Instance;
}

void LevelTimer::SetTimer(float t) {
    timer = t;
    startTime = t;
}

float LevelTimer::Fill() const {
    // Before any length is set the bar reads empty instead of 0 / 0.
    if (!(startTime > 0.0f)) return 0.0f;
    return timer / startTime;
}

void LevelTimer::FreezeTime() {
    if (TimerUIController* ui = timerUI.get()) ui->Freeze(true);
}

void LevelTimer::UnfreezeTime() {
    if (TimerUIController* ui = timerUI.get()) ui->Freeze(false);
    timer += 0.5f;
}

void LevelTimer::Update() {
    if (!SA::IsGame() || timesup || !links::VehicleCanMove(&gameObject())) return;
    timer -= engine().time().deltaTime();
    if (TimerUIController* ui = timerUI.get()) ui->SetFillAmount(Fill(), timer);
    if (timer <= 0.0f) RunOut();
}

void LevelTimer::RunOut() {
    engine::Log::Info("Time is up");
    timesup = true;
    links::StartRobotCam();
    if (links::MagnetLoad() >= 1) links::MagnetEnterDropArea();
    if (GameManager* gm = GameManager::instance) gm->TimesUp();
}

}  // namespace game
