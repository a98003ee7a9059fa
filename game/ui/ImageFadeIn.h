// ImageFadeIn: fades an image in from transparent black to its design colour each time it is shown,
// over the settings' imageFadeInTime of real time (so it also runs while the game is paused).
#pragma once

#include <glm/vec4.hpp>

#include "engine/core/Core.h"
#include "engine/ui/Image.h"

namespace game {

class ImageFadeIn : public engine::Component {
public:
    // Run time.
    glm::vec4 _startColor{0.0f};  // transparent black
    glm::vec4 _imageColor{1.0f};  // the image's colour at creation: where every fade ends
    engine::Ref<engine::Image> _image;
    bool _animate = false;
    float _time = 0.0f;  // real seconds into the current fade

    // Seconds of one fade: SettingsData.otherSettings.imageFadeInTime (the default without settings).
    // Zero, negative or non-finite values make the fade end at once.
    static float FadeTime();

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDisable() override;
};

}  // namespace game
