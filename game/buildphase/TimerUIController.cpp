#include "game/buildphase/TimerUIController.h"

#include <cmath>

#include "game/ui/AnimationPopup.h"
#include "game/util/CurveManager.h"

namespace game {

TimerUIController* TimerUIController::Instance = nullptr;

void TimerUIController::Awake() {
    Instance = this;
    // Shown by the intro together with the rest of the HUD.
    gameObject().SetActive(false);
}

void TimerUIController::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void TimerUIController::Start() {
    rectTr = GetComponent<engine::RectTransform>();
    if (timerText) timerText->EditText().reserve(16);
    ResetColor();
}

void TimerUIController::ResetColor() {
    currentColor = 0;
    lerpColor = false;
    elapsed = 0.0f;
    popupAnim = false;
    popupElapsed = 0.0f;
    if (engine::Image* fill = fillImage.get()) {
        fill->SetColor(green);
        fill->SetFillAmount(1.0f);
    }
    transform().SetLocalScale(glm::vec3(1.0f));
}

bool TimerUIController::FormatTime(float t, std::string& out) {
    if (!(t > 0.0f)) return false;  // also refuses NaN
    const int minutes = static_cast<int>(std::floor(t / 60.0f));
    const int seconds = static_cast<int>(std::floor(t - static_cast<float>(minutes) * 60.0f));
    out.clear();
    char buf[24];
    int n = 0;
    // Decimal digits of the minutes, then " : ", then the seconds with a leading 0 up to 9.
    char digits[12];
    int d = 0;
    int m = minutes;
    do {
        digits[d++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m > 0 && d < 11);
    while (d > 0) buf[n++] = digits[--d];
    buf[n++] = ' ';
    buf[n++] = ':';
    buf[n++] = ' ';
    if (seconds <= 9) buf[n++] = '0';
    int s = seconds;
    d = 0;
    do {
        digits[d++] = static_cast<char>('0' + s % 10);
        s /= 10;
    } while (s > 0 && d < 11);
    while (d > 0) buf[n++] = digits[--d];
    out.append(buf, static_cast<std::size_t>(n));
    return true;
}

void TimerUIController::SetTimer(float t) {
    showTime = t;
    if (!(t > 0.0f)) return;
    engine::Text* label = timerText.get();
    if (!label) return;
    const int minutes = static_cast<int>(std::floor(t / 60.0f));
    const int seconds = static_cast<int>(std::floor(t - static_cast<float>(minutes) * 60.0f));
    // The text changes once a second; rewriting it only then keeps the label's layout cached.
    if (minutes == shownMinutes_ && seconds == shownSeconds_ && !label->text().empty()) return;
    shownMinutes_ = minutes;
    shownSeconds_ = seconds;
    FormatTime(t, label->EditText());
}

void TimerUIController::SetFillAmount(float f, float t) {
    SetTimer(t);
    if (!std::isfinite(f)) f = 0.0f;
    if (engine::Image* fill = fillImage.get()) fill->SetFillAmount(f);
    if (lerpColor) return;
    if (currentColor == 0 && f >= 0.2f && f <= 0.4f) {
        popupAnim = true;
        lerpColor = true;
        elapsed = 0.0f;
    } else if (currentColor == 1 && f < 0.2f) {
        lerpColor = true;
        elapsed = 0.0f;
    }
}

void TimerUIController::Update() {
    const float dt = engine().time().deltaTime();
    if (lerpColor) {
        elapsed += dt;
        const float t = CurveManager::Clamp01(time > 0.0f ? elapsed / time : 1.0f);
        const glm::vec4 target = currentColor == 0 ? orange : red;
        if (engine::Image* fill = fillImage.get()) fill->SetColor(fill->color() + (target - fill->color()) * t);
        if (elapsed > time) {
            lerpColor = false;
            elapsed = 0.0f;
            currentColor = std::min(currentColor + 1, 2);
        }
    }
    if (popupAnim) {
        popupElapsed += dt;
        transform().SetLocalScale(CurveManager::Curve(glm::vec3(1.0f), glm::vec3(1.5f), glm::vec3(1.0f),
                                                      std::fmod(popupElapsed, 1.0f)));
    }
}

void TimerUIController::Freeze(bool freeze) {
    engine::Image* image = bg.get();
    if (!image) return;
    if (freeze) {
        // A second freeze without a thaw keeps the colour saved by the first.
        if (!frozen_) placeholderColor = image->color();
        image->SetColor(freezeColor);
        frozen_ = true;
    } else {
        if (frozen_) image->SetColor(placeholderColor);
        frozen_ = false;
    }
}

void TimerUIController::SetLerpColor(bool l) {
    lerpColor = l;
    elapsed = 0.0f;
}

void TimerUIController::SetPopup(bool up) {
    popupAnim = false;
    if (AnimationPopup* p = popup.get()) p->StartPopup(!up);
}

void TimerUIController::StartUIMove() {
    if (!gameObject().activeInHierarchy()) return;  // sequences only run on an active object
    StartSequence(DecreaseNumberOverTime());
}

void TimerUIController::ResetUIMove() {
    if (auto* rect = GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(glm::vec2(startPos));
}

glm::vec2 TimerUIController::EndPosition() const {
    glm::vec2 end(endPos);
    if (endBelowTop > 0.0f) {
        const engine::Transform* parent = transform().parent();
        const auto* rect = GetComponent<engine::RectTransform>();
        const auto* parentRect = parent ? parent->gameObject().GetComponent<engine::RectTransform>() : nullptr;
        if (rect && parentRect && parentRect->laidOut()) {
            const float anchorY = parentRect->rect().height * rect->anchorMin().y;
            end.y = parentRect->rect().height - endBelowTop - anchorY;
        }
    }
    return end;
}

engine::Sequence TimerUIController::DecreaseNumberOverTime() {
    float e = 0.0f;
    while (e < duration) {
        if (auto* rect = GetComponent<engine::RectTransform>())
            rect->SetAnchoredPosition(glm::mix(glm::vec2(startPos), EndPosition(), e / duration));
        e += engine().time().deltaTime();
        co_await engine::NextFrame{};
    }
}

}  // namespace game
