// Robot models of the hologram templates: three designs, each a list of pieces in lighting order
// (legs, body, arms, head) grouped by limb, made of the engine's procedural meshes in four tones.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace game::content {

enum class RobotLimb { LegL = 0, LegR, Body, ArmL, ArmR, Head };
inline constexpr int kRobotLimbCount = 6;
// The child names the arena looks for, by RobotLimb.
const char* RobotLimbName(RobotLimb limb);

// One primitive of a piece, in the limb's space (the limb's pivot at the origin): mesh, centre,
// size in world units, turn in degrees, and tone 0 main colour, 1 metal, 2 joints, 3 lights.
struct RobotShape {
    const engine::Mesh* mesh = nullptr;
    glm::vec3 at{0.0f};
    glm::vec3 size{1.0f};
    glm::vec3 euler{0.0f};
    int tone = 0;
};

// A piece that exists as hologram, solid twin and arena-robot piece.
struct RobotPiece {
    RobotLimb limb = RobotLimb::Body;
    std::vector<RobotShape> shapes;
    // The piece's centre in limb space (mean of its shapes): where its object sits.
    glm::vec3 Centre() const;
};

// Shorthand for design tables: a shape of `mesh` at `at`, `size` world units, tone, turn in degrees.
RobotShape S(const engine::Mesh& mesh, glm::vec3 at, glm::vec3 size, int tone, glm::vec3 euler = glm::vec3(0.0f));
// Appends a left piece and its mirror image (x and the y/z turns negated) on the right limb.
void Pair(std::vector<RobotPiece>& out, RobotLimb left, RobotLimb right, std::vector<RobotShape> shapes);

struct RobotDesign {
    std::string name;                               // "Brawler" → template "Hologram/Brawler"
    std::array<glm::vec3, kRobotLimbCount> pivots;  // limb pivots in robot space (feet at y = 0)
    std::array<glm::vec4, 4> tones;
    std::vector<RobotPiece> pieces;  // lighting order
    glm::vec3 aimPoint{0.0f};        // robot space, chest front
    glm::vec3 weaponMount{0.0f};     // ArmR space, at the hand
    glm::vec3 leftHand{0.0f};        // ArmL space: first break effects
    glm::vec3 rightHand{0.0f};       // ArmR space
    glm::vec3 chest{0.0f};           // Body space
    float height = 3.0f;             // world units, feet to top
};

// The designs in level order.
const std::vector<RobotDesign>& RobotDesigns();

// The design's solid materials (one per tone, lights unlit), shared by all its renderers.
const std::vector<std::shared_ptr<engine::Material>>& RobotMaterials(const RobotDesign& design);
// The shared translucent cyan hologram material (renderers that glitch take their own copy).
const std::shared_ptr<engine::Material>& HologramMaterial();

// Adds the piece's shapes to `renderer`, placed relative to the piece's centre. Solid pieces use the
// design's tone materials; hologram pieces one hologram material.
void AddPieceShapes(engine::MeshRenderer& renderer, const RobotPiece& piece, bool hologram);
void SetPieceMaterials(engine::MeshRenderer& renderer, const RobotDesign& design, bool hologram);

}  // namespace game::content
