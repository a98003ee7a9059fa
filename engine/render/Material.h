// Material: a shader kind, a colour and named float properties ("_GlowIntensity", "_GlitchIntensity").
// Renderers share a material until their own copy is asked for (MeshRenderer::material()).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

enum class ShaderKind {
    Lit,       // flat colour, one directional light with shadows, ambient
    Unlit,     // flat colour
    Hologram,  // translucent fresnel glow ("_GlowIntensity") with scanlines and jitter ("_GlitchIntensity")
    Particle,  // soft round billboard, alpha blended
};

class Material {
public:
    explicit Material(ShaderKind shader = ShaderKind::Lit, glm::vec4 color = glm::vec4(1.0f));
    static std::shared_ptr<Material> Create(ShaderKind shader, glm::vec4 color, std::string name = {});

    std::string name;
    ShaderKind shader;
    glm::vec4 color;  // r, g, b, a in 0..1; alpha below 1 draws a lit or unlit material blended

    // 0 when the property is not set. Setting a new name allocates once; later sets do not.
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    bool HasProperty(std::string_view property) const;

    bool transparent() const;
    // The per-instance shader inputs: ("_GlowIntensity", "_GlitchIntensity", "_Emission", unused).
    glm::vec4 shaderParams() const { return params_; }

private:
    struct Property {
        std::string name;
        float value = 0.0f;
    };
    std::vector<Property> properties_;
    glm::vec4 params_{0.0f};
};

}  // namespace engine
