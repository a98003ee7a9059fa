#include "engine/render/MeshRenderer.h"

#include <algorithm>

#include "engine/render/RenderWorld.h"

namespace engine {

MeshRenderer::MeshRenderer() : materials_{std::make_shared<Material>()}, owned_{false} {}

MeshRenderer::MeshRenderer(const Mesh& mesh, std::shared_ptr<Material> material)
    : materials_{material ? std::move(material) : std::make_shared<Material>()}, owned_{false} {
    SetMesh(mesh);
}

MeshRenderer::MeshRenderer(const Mesh& mesh, const Material& material)
    : MeshRenderer(mesh, std::make_shared<Material>(material)) {}

void MeshRenderer::SetMesh(const Mesh& mesh) {
    ClearParts();
    parts_.push_back({&mesh, glm::mat4(1.0f), 0});
    GrowBounds(parts_.back());
}

void MeshRenderer::ClearParts() {
    parts_.clear();
    boundsMin_ = glm::vec3(1.0f);
    boundsMax_ = glm::vec3(-1.0f);
}

void MeshRenderer::GrowBounds(const MeshPart& part) {
    if (!part.mesh || part.mesh->vertices().empty()) return;
    const glm::vec3 lo = part.mesh->boundsMin(), hi = part.mesh->boundsMax();
    const bool first = boundsMin_.x > boundsMax_.x;
    for (int k = 0; k < 8; ++k) {
        const glm::vec3 corner((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        const glm::vec3 p = glm::vec3(part.local * glm::vec4(corner, 1.0f));
        boundsMin_ = first && k == 0 ? p : glm::min(boundsMin_, p);
        boundsMax_ = first && k == 0 ? p : glm::max(boundsMax_, p);
    }
}

void MeshRenderer::AddPart(const Mesh& mesh, glm::vec3 offset, glm::vec3 scale, glm::quat rotation,
                           int materialIndex) {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(rotation);
    local = glm::scale(local, scale);
    parts_.push_back({&mesh, local, std::max(materialIndex, 0)});
    GrowBounds(parts_.back());
}

Material& MeshRenderer::material() {
    if (!owned_[0]) {
        materials_[0] = std::make_shared<Material>(*materials_[0]);
        owned_[0] = true;
    }
    return *materials_[0];
}

std::span<const std::shared_ptr<Material>> MeshRenderer::materials() {
    for (std::size_t k = 0; k < materials_.size(); ++k)
        if (!owned_[k]) {
            materials_[k] = std::make_shared<Material>(*materials_[k]);
            owned_[k] = true;
        }
    return materials_;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    materials_[0] = m ? std::move(m) : std::make_shared<Material>();
    owned_[0] = false;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    // Dropping nulls shifts later indices: {A, null, B} leaves B at index 1.
    std::erase(list, nullptr);
    if (list.empty()) list.push_back(std::make_shared<Material>());
    materials_ = std::move(list);
    owned_.assign(materials_.size(), false);
}

const Material& MeshRenderer::MaterialForPart(const MeshPart& part) const {
    // With two materials, index 5 gives entry 1; a negative index turns huge in the cast and also
    // gives the last.
    const auto k = std::min(static_cast<std::size_t>(part.materialIndex), materials_.size() - 1);
    return *materials_[k];
}

// The world's list holds the addresses of this object and of slot_, so both must leave it before
// the memory goes.
MeshRenderer::~MeshRenderer() {
    if (slot_ >= 0) OnDisable();
}

void MeshRenderer::OnEnable() { RenderWorld::Of(engine()).renderers.Add(this, slot_); }
void MeshRenderer::OnDisable() { RenderWorld::Of(engine()).renderers.Remove(slot_); }

}  // namespace engine
