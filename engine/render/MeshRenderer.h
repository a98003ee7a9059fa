// MeshRenderer: draws one or more shared meshes at its object's transform (each part with a local
// offset, rotation and scale) with this renderer's materials. Harmless without a RenderSystem.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

struct MeshPart {
    const Mesh* mesh = nullptr;
    glm::mat4 local{1.0f};  // relative to the object's transform
    int materialIndex = 0;  // into the renderer's materials (clamped to the last one)
};

class MeshRenderer : public Component {
public:
    MeshRenderer();
    MeshRenderer(const Mesh& mesh, std::shared_ptr<Material> material);
    // Shares a copy of `material` (the renderer still copies it again on material()).
    MeshRenderer(const Mesh& mesh, const Material& material);

    // Replaces the parts with one part showing `mesh` at the object's pose.
    void SetMesh(const Mesh& mesh);
    // Adds a part (composed models: a robot arm of a box and a sphere, ...).
    void AddPart(const Mesh& mesh, glm::vec3 offset, glm::vec3 scale = glm::vec3(1.0f),
                 glm::quat rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f), int materialIndex = 0);
    void ClearParts();
    std::span<const MeshPart> parts() const { return parts_; }
    const Mesh* mesh() const { return parts_.empty() ? nullptr : parts_.front().mesh; }

    // This renderer's own copy of the first material (made on the first call; later changes to the
    // shared material no longer reach it).
    Material& material();
    // This renderer's own copies of all materials.
    std::span<const std::shared_ptr<Material>> materials();
    // The material as shared with other renderers (no copy is made).
    const std::shared_ptr<Material>& sharedMaterial() const { return materials_.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::span<const std::shared_ptr<Material>> sharedMaterials() const { return materials_; }
    const Material& MaterialForPart(const MeshPart& part) const;

    bool castShadows = true;
    // Casts one cheap shape, a box with cut corners filling the parts' bounds, in place of the parts:
    // for small objects of many pieces, whose shadow on a soft map cannot show the pieces anyway.
    bool shadowBlob = false;

    // The box around every part in the object's space; min above max while there are no parts.
    glm::vec3 localBoundsMin() const { return boundsMin_; }
    glm::vec3 localBoundsMax() const { return boundsMax_; }

    ~MeshRenderer() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void GrowBounds(const MeshPart& part);

    std::vector<MeshPart> parts_;
    glm::vec3 boundsMin_{1.0f}, boundsMax_{-1.0f};
    std::vector<std::shared_ptr<Material>> materials_;  // never empty
    std::vector<bool> owned_;                           // materials_[i] is this renderer's own copy
    int slot_ = -1;
};

}  // namespace engine
