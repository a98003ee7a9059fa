// TimerUIController: the countdown display — a draining bar, the time as "m : ss", a colour turning
// green → orange → red as time runs low, a pulse once time is low, a tint while paused for a magnet
// drop, and an entry movement when play starts.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace game {

class AnimationPopup;

class TimerUIController : public engine::Component {
public:
    static TimerUIController* Instance;

    glm::vec4 green{0.27f, 0.82f, 0.42f, 1.0f};
    glm::vec4 orange{1.0f, 0.62f, 0.16f, 1.0f};
    glm::vec4 red{0.95f, 0.30f, 0.32f, 1.0f};
    engine::Ref<engine::RectTransform> rectTr;  // own rectangle, taken at the first frame
    engine::Ref<engine::Image> fillImage;
    engine::Ref<engine::Text> timerText;
    engine::Ref<AnimationPopup> popup;
    int currentColor = 0;  // 0 green, 1 orange, 2 red
    glm::vec3 startPos{0.0f, 300.0f, 0.0f};  // anchored position before the entry movement (x, y)
    glm::vec3 endPos{0.0f, 1150.0f, 0.0f};   // anchored position after it (x, y)
    float showTime = 0.0f;                   // last value given to SetTimer
    engine::Ref<engine::Image> bg;
    glm::vec4 freezeColor{0.45f, 0.78f, 1.0f, 1.0f};
    glm::vec4 placeholderColor{1.0f};
    bool lerpColor = false;
    float elapsed = 0.0f;
    float time = 1.0f;  // seconds of one colour transition
    bool popupAnim = false;
    float popupElapsed = 0.0f;
    float duration = 2.0f;  // seconds of the entry movement
    // Above 0: the movement ends this far below the top of the parent's rectangle (canvas units)
    // instead of at endPos.y, so the display lands under the top HUD on screens of any height.
    float endBelowTop = 0.0f;

    void SetFillAmount(float f, float time);
    void SetTimer(float time);
    void StartUIMove();
    void Freeze(bool freeze);
    void ResetColor();
    void SetLerpColor(bool l);
    void SetPopup(bool up);
    void ResetUIMove();

    // "m : ss" for a positive time (minutes, then seconds with a leading 0 up to 9), written into
    // `out` without allocating once it has room. False (and `out` untouched) for time ≤ 0.
    static bool FormatTime(float time, std::string& out);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Sequence DecreaseNumberOverTime();
    glm::vec2 EndPosition() const;
    bool frozen_ = false;
    int shownMinutes_ = -1, shownSeconds_ = -1;
};

}  // namespace game
