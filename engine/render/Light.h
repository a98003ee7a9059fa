// Light: the scene's directional light (the sun) shining along its transform's forward, with soft
// (filtered) shadows. The first enabled light is used; ambient light lives in RenderSettings.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class LightShadows { None, Hard, Soft };

class Light : public Component {
public:
    glm::vec3 color{1.0f, 0.97f, 0.92f};
    float intensity = 0.85f;
    LightShadows shadows = LightShadows::Soft;
    float shadowStrength = 0.55f;  // 0: no darkening, 1: shadowed areas get ambient light only
    float shadowBias = 0.06f;      // world units a surface is pushed towards the light before the shadow test

    glm::vec3 direction() const;  // unit vector the light travels along

    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int slot_ = -1;
};

}  // namespace engine
