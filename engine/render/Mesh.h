// Mesh: triangle geometry (positions, normals, indices) on the CPU, shared by kind. The GL back end
// uploads each mesh once, on first draw. Procedural primitives are built once per process and cached.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

struct MeshVertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
};

// Primitive sizes (all centred on the origin, so a local scale gives the size in world units):
//   Box, RoundedBox, Sphere, Cylinder, Cone: 1 × 1 × 1 (cylinder and cone stand along y; the cone's
//   apex is at +0.5); Capsule: diameter 1, height 2 along y; Plane: 1 × 1 in x and z facing +y;
//   Quad: 1 × 1 in x and y facing −z (towards a camera that looks along +z), used for billboards.
class Mesh {
public:
    Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    static const Mesh& Box();
    // Box with rounded edges; the corner radius is a fraction of the unit size (clamped to 0.01..0.5).
    static const Mesh& RoundedBox(float radius = 0.15f);
    static const Mesh& Sphere();
    static const Mesh& Cylinder();
    static const Mesh& Capsule();
    static const Mesh& Cone();
    static const Mesh& Plane();
    static const Mesh& Quad();

    const std::string& name() const { return name_; }
    // Process-unique, small and dense (the back end indexes its GPU table with it).
    std::uint32_t id() const { return id_; }
    std::span<const MeshVertex> vertices() const { return vertices_; }
    std::span<const std::uint32_t> indices() const { return indices_; }
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }

    // A coarser version of the same shape and size (fewer vertices), drawn instead of this one where
    // its error covers under a couple of pixels (or shadow texels); null when there is none. It may
    // have a coarser version of its own (the primitives have two levels). It must outlive this mesh.
    const Mesh* coarser() const { return coarser_; }
    // How far, in this mesh's units, the coarser surface strays from this one at most.
    float coarserError() const { return coarserError_; }
    void SetCoarser(const Mesh* coarser, float error);
    // With an error of a twentieth of the bounding half-diagonal: for a round shape with half its
    // segments, about what the eye accepts at 40 pixels of radius.
    void SetCoarser(const Mesh* coarser);

private:
    std::string name_;
    std::uint32_t id_;
    std::vector<MeshVertex> vertices_;
    std::vector<std::uint32_t> indices_;
    glm::vec3 boundsMin_{0.0f}, boundsMax_{0.0f};
    const Mesh* coarser_ = nullptr;
    float coarserError_ = 0.0f;
};

}  // namespace engine
