/*
 * Keeps named float properties in a list searched from the front, and mirrors the ones shaders
 * read into params_. SetFloat writes both, so the two stay in step.
 */
#include "engine/render/Material.h"

namespace engine {
namespace {
// Properties the shaders read per instance, in shaderParams() order.
constexpr std::string_view kShaderProperties[] = {"_GlowIntensity", "_GlitchIntensity", "_Emission"};
}  // namespace

Material::Material(ShaderKind shaderKind, glm::vec4 colour) : shader(shaderKind), color(colour) {
    // Without these a new hologram would read a glow of 0; both names also count as present in
    // HasProperty().
    if (shader == ShaderKind::Hologram) {
        SetFloat("_GlowIntensity", 1.0f);
        SetFloat("_GlitchIntensity", 0.0f);
    }
}

std::shared_ptr<Material> Material::Create(ShaderKind shaderKind, glm::vec4 colour, std::string materialName) {
    auto m = std::make_shared<Material>(shaderKind, colour);
    m->name = std::move(materialName);
    return m;
}

float Material::GetFloat(std::string_view property) const {
    for (const Property& p : properties_)
        if (p.name == property) return p.value;
    return 0.0f;
}

bool Material::HasProperty(std::string_view property) const {
    for (const Property& p : properties_)
        if (p.name == property) return true;
    return false;
}

void Material::SetFloat(std::string_view property, float value) {
    // The index in kShaderProperties is also the vector component, so "_Emission" lands in
    // params_[2]. Other names are only stored in the list.
    for (int k = 0; k < 3; ++k)
        if (kShaderProperties[k] == property) params_[k] = value;
    for (Property& p : properties_)
        if (p.name == property) {
            p.value = value;
            return;
        }
    properties_.push_back({std::string(property), value});
}

bool Material::transparent() const {
    // An alpha of 0.9995 still counts as opaque, while 0.99 is blended.
    return shader == ShaderKind::Hologram || shader == ShaderKind::Particle || color.w < 0.999f;
}

}  // namespace engine
