#include "game/ui/ImageFadeIn.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "game/frame/SA.h"

namespace game {

float ImageFadeIn::FadeTime() {
    return SA::Settings ? SA::Settings->otherSettings.imageFadeInTime
                        : SettingsData::OtherSettings{}.imageFadeInTime;
}

void ImageFadeIn::Awake() {
    _image = GetComponent<engine::Image>();
    if (engine::Image* image = _image.get()) _imageColor = image->color();
    _startColor = glm::vec4(0.0f);
}

void ImageFadeIn::OnEnable() {
    if (engine::Image* image = _image.get()) image->SetColor(_startColor);
    _animate = true;
}

void ImageFadeIn::LateUpdate() {
    if (!_animate) return;
    _time += engine().time().unscaledDeltaTime();
    const float fadeTime = FadeTime();
    const bool timed = std::isfinite(fadeTime) && fadeTime > 0.0f;
    const float progress = timed ? std::clamp(_time / fadeTime, 0.0f, 1.0f) : 1.0f;
    if (engine::Image* image = _image.get()) image->SetColor(glm::mix(_startColor, _imageColor, progress));
    if (!timed || _time > fadeTime) _animate = false;
}

void ImageFadeIn::OnDisable() {
    if (engine::Image* image = _image.get()) image->SetColor(_startColor);
    _time = 0.0f;
}

}  // namespace game
