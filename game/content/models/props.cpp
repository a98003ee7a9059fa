// Level props (crates, barrels, rocks, trees, fences, tyres, scrap, cones ...), the ground slabs the
// levels stand on and the drop area's pad. Props are decoration only: the vehicle drives by position.
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include <glm/gtc/constants.hpp>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/levels/LevelLoader.h"
#include "game/content/models/LowPoly.h"
#include "game/content/models/Palette.h"
#include "game/content/models/PropModels.h"

namespace game::content {

namespace {

using engine::Mesh;
using namespace palette;
namespace lp = lowpoly;

// One mesh part of a prop, in the prop's own space with y = 0 on the ground. A box is placed by
// its centre, so one that is 1 high rests on the ground at y = 0.5. The table below fills the
// fields by position, so their order matters; a row writes {} for the angles when it needs no turn
// but has to reach the material.
struct Piece {
    // Not owned: the table stores the address of a mesh that must stay alive as long as the table
    // does.
    const Mesh* mesh;
    glm::vec3 at;
    glm::vec3 size;
    glm::vec3 euler{0.0f};  // degrees
    // Index into the owning Prop's colours, so it must stay below that list's size. Rows that
    // leave it out use the first colour.
    int material = 0;
};

// One row of the prop table. Name, radius, renderer and template all come from it, so a new prop
// needs only a new row.
struct Prop {
    const char* name;  // "Prop/<name>"
    float radius;      // footprint, world units at scale 1
    bool shadows;      // tall props cast shadows, flat ones do not
    // Becomes the renderer's material list in this same order, so reordering it recolours the
    // pieces that index into it.
    std::vector<glm::vec4> colours;
    std::vector<Piece> pieces;
};

// Returns one material per distinct colour and shading kind, creating it on the first request.
// Props, ground slabs and the drop pad share these objects, so changing a returned material
// changes everything else drawn in that colour.
std::shared_ptr<engine::Material> SharedMaterial(glm::vec4 colour, bool unlit = false) {
    // The map holds its own reference, so a material outlives the last renderer using it and is
    // found again when the next level is built.
    static std::map<std::tuple<float, float, float, float, bool>, std::shared_ptr<engine::Material>> cache;
    // Colours match only when all four floats are exactly equal. The unlit flag is part of the key
    // so that a lit and an unlit material of one colour can exist side by side.
    const auto key = std::make_tuple(colour.x, colour.y, colour.z, colour.w, unlit);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache
                 .emplace(key, engine::Material::Create(
                                   unlit ? engine::ShaderKind::Unlit : engine::ShaderKind::Lit, colour,
                                   "PropColour"))
                 .first;
    return it->second;
}

// The table is built on the first call and then stays at a fixed address for the rest of the
// program. The template lambdas rely on that, because they keep references to its rows.
const std::vector<Prop>& Props() {
    // Trim is made slightly larger than what it wraps so that the surfaces do not coincide and
    // flicker. The Crate band is 1.04 wide around a box of 1.0, so it stands out 0.02 on each
    // side. Lying parts are lifted by about half their thickness: the toppled barrel in
    // BarrelsDown is 0.85 across, turned 90 degrees about z and centred at y = 0.42.
    static const std::vector<Prop> props = {
        {"Crate",
         0.75f,
         true,
         {kPropWood, kPropWoodDark},
         {{&Mesh::Box(), {0.0f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}},
          {&Mesh::Box(), {0.0f, 0.5f, 0.0f}, {1.04f, 0.16f, 1.04f}, {}, 1},
          {&Mesh::Box(), {0.0f, 1.0f, 0.0f}, {0.16f, 0.04f, 1.04f}, {}, 1}}},
        {"CrateStack",
         1.3f,
         true,
         {kPropWood, kPropWoodDark},
         {{&Mesh::Box(), {-0.55f, 0.5f, 0.0f}, {1.0f, 1.0f, 1.0f}},
          {&Mesh::Box(), {0.55f, 0.45f, 0.1f}, {0.9f, 0.9f, 0.9f}, {0.0f, 12.0f, 0.0f}},
          {&Mesh::Box(), {-0.2f, 1.45f, 0.05f}, {0.9f, 0.9f, 0.9f}, {0.0f, -8.0f, 0.0f}},
          {&Mesh::Box(), {-0.55f, 0.5f, 0.0f}, {1.04f, 0.16f, 1.04f}, {}, 1},
          {&Mesh::Box(), {-0.2f, 1.45f, 0.05f}, {0.94f, 0.14f, 0.94f}, {0.0f, -8.0f, 0.0f}, 1}}},
        {"Barrel",
         0.5f,
         true,
         {kPropBarrel, kPartDark},
         {{&lp::Prism(10), {0.0f, 0.6f, 0.0f}, {0.85f, 1.2f, 0.85f}},
          {&lp::Ring(0.1f), {0.0f, 0.3f, 0.0f}, {0.92f, 0.5f, 0.92f}, {}, 1},
          {&lp::Ring(0.1f), {0.0f, 0.9f, 0.0f}, {0.92f, 0.5f, 0.92f}, {}, 1}}},
        {"BarrelBlue",
         0.5f,
         true,
         {kPropBarrelBlue, kPartSteel},
         {{&lp::Prism(10), {0.0f, 0.6f, 0.0f}, {0.85f, 1.2f, 0.85f}},
          {&lp::Ring(0.1f), {0.0f, 0.3f, 0.0f}, {0.92f, 0.5f, 0.92f}, {}, 1},
          {&lp::Ring(0.1f), {0.0f, 0.9f, 0.0f}, {0.92f, 0.5f, 0.92f}, {}, 1}}},
        {"BarrelsDown",
         1.1f,
         true,
         {kPropBarrel, kPropBarrelBlue},
         {{&lp::Prism(10), {-0.3f, 0.42f, 0.0f}, {0.85f, 1.2f, 0.85f}, {0.0f, 20.0f, 90.0f}},
          {&lp::Prism(10), {0.6f, 0.6f, 0.3f}, {0.85f, 1.2f, 0.85f}, {}, 1}}},
        {"Rock",
         0.8f,
         true,
         {kPropRock, kPropRockDark},
         {{&lp::LowSphere(), {0.0f, 0.4f, 0.0f}, {1.5f, 0.95f, 1.2f}, {0.0f, 20.0f, 0.0f}},
          {&lp::LowSphere(), {0.62f, 0.2f, 0.35f}, {0.6f, 0.45f, 0.55f}, {}, 1}}},
        {"Boulders",
         1.6f,
         true,
         {kPropRock, kPropRockDark},
         {{&lp::LowSphere(), {0.0f, 0.78f, 0.0f}, {2.2f, 1.7f, 2.0f}, {0.0f, 30.0f, 0.0f}},
          {&lp::LowSphere(), {1.2f, 0.4f, 0.6f}, {1.2f, 0.9f, 1.1f}, {}, 1},
          {&lp::LowSphere(), {-1.0f, 0.3f, 0.8f}, {0.9f, 0.6f, 0.8f}, {}, 1}}},
        {"Tree",
         1.1f,
         true,
         {kPropBark, kPropLeaf, kPropLeafDark},
         {{&lp::Prism(6), {0.0f, 0.7f, 0.0f}, {0.35f, 1.4f, 0.35f}},
          {&lp::LowSphere(), {0.0f, 1.9f, 0.0f}, {1.9f, 1.6f, 1.9f}, {}, 1},
          {&lp::LowSphere(), {0.45f, 1.5f, 0.3f}, {1.1f, 0.95f, 1.1f}, {}, 2}}},
        {"Pine",
         0.9f,
         true,
         {kPropBark, kPropPine},
         {{&lp::Prism(6), {0.0f, 0.4f, 0.0f}, {0.3f, 0.8f, 0.3f}},
          {&lp::Pyramid(7), {0.0f, 1.3f, 0.0f}, {1.8f, 1.4f, 1.8f}, {}, 1},
          {&lp::Pyramid(7), {0.0f, 2.2f, 0.0f}, {1.3f, 1.2f, 1.3f}, {0.0f, 25.0f, 0.0f}, 1}}},
        {"SnowPine",
         0.9f,
         true,
         {kPropBark, kPropPine, kPropSnow},
         {{&lp::Prism(6), {0.0f, 0.4f, 0.0f}, {0.3f, 0.8f, 0.3f}},
          {&lp::Pyramid(7), {0.0f, 1.3f, 0.0f}, {1.8f, 1.4f, 1.8f}, {}, 1},
          {&lp::Pyramid(7), {0.0f, 2.3f, 0.0f}, {1.1f, 1.0f, 1.1f}, {0.0f, 25.0f, 0.0f}, 2}}},
        {"Cactus",
         0.6f,
         true,
         {kPropCactus},
         {{&lp::Prism(8), {0.0f, 0.9f, 0.0f}, {0.45f, 1.8f, 0.45f}},
          {&lp::Prism(8), {0.4f, 1.0f, 0.0f}, {0.3f, 0.8f, 0.3f}},
          {&lp::Prism(8), {-0.38f, 1.2f, 0.0f}, {0.28f, 0.6f, 0.28f}}}},
        {"Bush",
         0.7f,
         false,
         {kPropLeaf, kPropLeafDark},
         {{&lp::LowSphere(), {0.0f, 0.3f, 0.0f}, {1.2f, 0.8f, 1.0f}},
          {&lp::LowSphere(), {0.45f, 0.25f, 0.2f}, {0.7f, 0.55f, 0.7f}, {}, 1}}},
        {"Fence",
         1.6f,
         true,
         {kPropWood, kPropWoodDark},
         {{&Mesh::Box(), {-1.4f, 0.5f, 0.0f}, {0.16f, 1.0f, 0.16f}, {}, 1},
          {&Mesh::Box(), {0.0f, 0.5f, 0.0f}, {0.16f, 1.0f, 0.16f}, {}, 1},
          {&Mesh::Box(), {1.4f, 0.5f, 0.0f}, {0.16f, 1.0f, 0.16f}, {}, 1},
          {&Mesh::Box(), {0.0f, 0.72f, 0.0f}, {3.0f, 0.14f, 0.08f}},
          {&Mesh::Box(), {0.0f, 0.38f, 0.0f}, {3.0f, 0.14f, 0.08f}}}},
        {"Tyres",
         0.6f,
         true,
         {kPartRubber, kPropCone},
         {{&lp::Ring(0.22f), {0.0f, 0.15f, 0.0f}, {1.0f, 0.7f, 1.0f}},
          {&lp::Ring(0.22f), {0.05f, 0.45f, 0.0f}, {1.0f, 0.7f, 1.0f}},
          {&lp::Ring(0.22f), {-0.04f, 0.75f, 0.03f}, {1.0f, 0.7f, 1.0f}, {}, 1}}},
        {"Scrap",
         1.3f,
         true,
         {kGroundRust, kPartSteel, kPartDark},
         {{&lp::Pyramid(6), {0.0f, 0.45f, 0.0f}, {2.4f, 0.9f, 2.2f}},
          {&Mesh::Box(), {0.3f, 0.7f, 0.2f}, {0.9f, 0.3f, 0.5f}, {20.0f, 30.0f, 10.0f}, 1},
          {&lp::Prism(8), {-0.5f, 0.6f, -0.2f}, {0.35f, 0.9f, 0.35f}, {70.0f, 40.0f, 0.0f}, 2},
          {&lp::Ring(0.2f), {0.1f, 0.85f, -0.5f}, {0.7f, 0.5f, 0.7f}, {30.0f, 0.0f, 20.0f}, 2}}},
        {"Cone",
         0.35f,
         false,
         {kPropCone, kPartWhite, kPartDark},
         {{&lp::Pyramid(8), {0.0f, 0.4f, 0.0f}, {0.5f, 0.7f, 0.5f}},
          {&lp::Prism(8), {0.0f, 0.42f, 0.0f}, {0.3f, 0.12f, 0.3f}, {}, 1},
          {&Mesh::Box(), {0.0f, 0.04f, 0.0f}, {0.62f, 0.08f, 0.62f}, {}, 2}}},
        {"Container",
         2.2f,
         true,
         {kPropBarrelBlue, kPartDark},
         {{&Mesh::Box(), {0.0f, 0.75f, 0.0f}, {4.0f, 1.5f, 1.6f}},
          {&Mesh::Box(), {0.0f, 1.52f, 0.0f}, {4.04f, 0.06f, 1.64f}, {}, 1},
          {&Mesh::Box(), {2.0f, 0.75f, 0.0f}, {0.06f, 1.44f, 1.5f}, {}, 1}}},
        {"Lamp",
         0.3f,
         true,
         {kPartDark, kPartYellow},
         {{&lp::Prism(6), {0.0f, 1.2f, 0.0f}, {0.14f, 2.4f, 0.14f}},
          {&Mesh::Box(), {0.2f, 2.4f, 0.0f}, {0.6f, 0.14f, 0.22f}},
          {&Mesh::Box(), {0.4f, 2.32f, 0.0f}, {0.26f, 0.06f, 0.2f}, {}, 1}}},
        {"Flowers",
         0.5f,
         false,
         {kPropLeafDark, kPartYellow, kPartRed},
         {{&lp::LowSphere(), {0.0f, 0.1f, 0.0f}, {0.9f, 0.25f, 0.7f}},
          {&lp::LowSphere(), {0.15f, 0.22f, 0.1f}, {0.16f, 0.16f, 0.16f}, {}, 1},
          {&lp::LowSphere(), {-0.2f, 0.22f, -0.1f}, {0.16f, 0.16f, 0.16f}, {}, 2}}},
    };
    return props;
}

// Turns one table row into a single object with one renderer holding all its pieces, rather than a
// child object per piece. The caller gets the root and can place and scale it.
engine::GameObject& BuildProp(engine::Scene& scene, const Prop& p) {
    engine::GameObject& root = scene.CreateGameObject(std::string("Prop/") + p.name);
    auto& r = root.AddComponent<engine::MeshRenderer>();
    std::vector<std::shared_ptr<engine::Material>> materials;
    // One material is pushed per colour, without merging duplicates, so that a piece's material
    // index means the same here as in the table.
    for (const glm::vec4& c : p.colours) materials.push_back(SharedMaterial(c));
    r.SetSharedMaterials(std::move(materials));
    r.castShadows = p.shadows;
    for (const Piece& piece : p.pieces)
        r.AddPart(*piece.mesh, piece.at, piece.size, engine::Transform::Euler(piece.euler), piece.material);
    return root;
}

// Creates a child object with an empty renderer in one colour. The caller adds the mesh part to
// the returned renderer, which lets each ground shape choose its own mesh and size.
engine::MeshRenderer& Slab(engine::Scene& scene, engine::Transform* parent, const char* name,
                           glm::vec4 colour) {
    engine::GameObject& go = scene.CreateGameObject(name, parent);
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterial(SharedMaterial(colour));
    r.castShadows = false;  // the ground only receives shadows
    return r;
}

}  // namespace

// Lists the template names in table order. The "Prop/" prefix has to match the one used in
// registration and in PropRadius, otherwise a listed name finds no template or no radius.
const std::vector<std::string>& PropNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Prop& p : Props()) n.push_back(std::string("Prop/") + p.name);
        return n;
    }();
    return names;
}

// Looks up the footprint by full template name: "Prop/Crate" gives 0.75, while "Crate" without the
// prefix or an unknown name gives 0. The value is for scale 1, so a scaled prop needs it
// multiplied by the caller.
float PropRadius(std::string_view templateName) {
    // The length test has to come first, because substr(5) throws on a string shorter than the
    // five characters of "Prop/".
    for (const Prop& p : Props())
        if (templateName.size() > 5 && templateName.substr(5) == p.name &&
            templateName.substr(0, 5) == "Prop/")
            return p.radius;
    return 0.0f;
}

// Registers one builder per table row; a prop is built only when its builder runs. Each lambda
// holds a reference to its row, which stays valid because Props() returns a static table and not a
// copy.
void RegisterPropTemplates(engine::Engine& engine) {
    for (const Prop& p : Props())
        engine.templates().Register(
            std::string("Prop/") + p.name,
            [&p](engine::Scene& scene) -> engine::GameObject& { return BuildProp(scene, p); });
}

engine::GameObject& BuildGround(engine::Scene& scene, engine::Transform* parent, GroundShape shape,
                                GroundTheme theme, glm::vec2 size, glm::vec2 at) {
    glm::vec4 top = kGroundGrass, rim = kGroundRim;
    switch (theme) {
        case GroundTheme::sand:
            top = kGroundSand, rim = kGroundRimDark;
            break;
        case GroundTheme::snow:
            top = kGroundSnow, rim = kGroundIce;
            break;
        case GroundTheme::rust:
            top = kGroundRust, rim = kGroundRimDark;
            break;
        case GroundTheme::grass:
            break;
    }
    engine::GameObject& root = scene.CreateGameObject("Ground", parent);
    root.transform().SetLocalPosition({at.x, 0.0f, at.y});
    const float rimGrow = kIslandRimWidth;  // world units the rim shows beyond the top
    // The rim's footprint and a rectangle that stays inside its solid at the sea's height (a
    // cylinder drawn as coarse as a hexagon, a rounded box's corners): the sea has a hole there,
    // so the many pixels under the island are not rasterised only to fail the depth test.
    constexpr float kSeaSize = 400.0f, kSeaY = -0.62f;
    constexpr float kInside = 0.05f;  // world units of margin inside the hiding solid
    glm::vec2 rimSize{0.0f}, seaHole{0.0f};
    switch (shape) {
        case GroundShape::island:
            rimSize = size + glm::vec2(rimGrow * 2.0f);
            seaHole =
                rimSize * (std::cos(glm::pi<float>() / 6.0f) / std::sqrt(2.0f)) - glm::vec2(2.0f * kInside);
            break;
        case GroundShape::rounded:
            rimSize = size + glm::vec2(rimGrow);
            seaHole = rimSize * 0.8f - glm::vec2(2.0f * kInside);
            break;
        case GroundShape::rect:
            rimSize = size + glm::vec2(rimGrow);
            seaHole = rimSize - glm::vec2(2.0f * kInside);
            break;
    }
    // The sea sits a little below the one the menu backdrop draws, so the two never fight.
    Slab(scene, &root.transform(), "Sea", kSea)
        .AddPart(lp::Frame(glm::max(seaHole, glm::vec2(0.0f)) / kSeaSize), {0.0f, kSeaY, 0.0f},
                 {kSeaSize, 1.0f, kSeaSize});
    switch (shape) {
        case GroundShape::island:
            Slab(scene, &root.transform(), "Rim", rim)
                .AddPart(Mesh::Cylinder(), {0.0f, -0.4f, 0.0f},
                         {size.x + rimGrow * 2.0f, 0.6f, size.y + rimGrow * 2.0f});
            Slab(scene, &root.transform(), "Top", top)
                .AddPart(Mesh::Cylinder(), {0.0f, -0.15f, 0.0f}, {size.x, 0.3f, size.y});
            break;
        case GroundShape::rounded:
            Slab(scene, &root.transform(), "Rim", rim)
                .AddPart(Mesh::RoundedBox(0.15f), {0.0f, -0.4f, 0.0f},
                         {size.x + rimGrow, 0.6f, size.y + rimGrow});
            Slab(scene, &root.transform(), "Top", top)
                .AddPart(Mesh::RoundedBox(0.15f), {0.0f, -0.15f, 0.0f}, {size.x, 0.3f, size.y});
            break;
        case GroundShape::rect:
            // The rim's top face (y -0.1) lies inside the top slab (-0.3 to 0) wherever the top
            // covers it: only the band round the top is drawn.
            Slab(scene, &root.transform(), "Rim", rim)
                .AddPart(
                    lp::BoxOpenTop(glm::max(size - glm::vec2(2.0f * kInside), glm::vec2(0.0f)) / rimSize),
                    {0.0f, -0.4f, 0.0f}, {rimSize.x, 0.6f, rimSize.y});
            Slab(scene, &root.transform(), "Top", top)
                .AddPart(Mesh::Box(), {0.0f, -0.15f, 0.0f}, {size.x, 0.3f, size.y});
            break;
    }
    return root;
}

// Builds the pad as one renderer with two materials: index 0 for the lit slab, index 1 for the
// unlit rings and arrows.
void BuildDropAreaPad(engine::Scene& scene, engine::Transform& parent, glm::vec2 size) {
    engine::GameObject& pad = scene.CreateGameObject("Pad", &parent);
    auto& r = pad.AddComponent<engine::MeshRenderer>();
    r.SetSharedMaterials({SharedMaterial(kDropPad), SharedMaterial(kDropRing, true)});
    r.castShadows = false;
    // The rings are sized from the shorter side so that they stay round and inside a pad that is
    // not square.
    const float ring = std::min(size.x, size.y);
    // The slab fills y = 0 to 0.08. The markings are centred at 0.1, just above it, so that they
    // are not buried in its surface.
    r.AddPart(Mesh::Box(), {0.0f, 0.04f, 0.0f}, {size.x, 0.08f, size.y});
    r.AddPart(lp::Ring(0.06f), {0.0f, 0.1f, 0.0f}, {ring * 0.86f, 0.4f, ring * 0.86f}, glm::quat(1, 0, 0, 0),
              1);
    r.AddPart(lp::Ring(0.08f), {0.0f, 0.1f, 0.0f}, {ring * 0.45f, 0.4f, ring * 0.45f}, glm::quat(1, 0, 0, 0),
              1);
    // Four arrows pointing in, so the pad reads as "bring it here".
    for (int k = 0; k < 4; ++k) {
        // The turns 0, 90, 180 and 270 degrees send the forward axis to +z, +x, -z and -x.
        const float yaw = 90.0f * static_cast<float>(k);
        const glm::quat q = engine::Transform::Euler({0.0f, yaw, 0.0f});
        const glm::vec3 out = q * glm::vec3(0.0f, 0.0f, 1.0f);
        // Even steps lie along z and use size.y, odd ones lie along x and use size.x. On a pad of
        // 4 by 6 the arrows sit 2.55 from the centre along z and 1.55 along x, which keeps each
        // 0.45 inside its edge.
        const float reach = 0.5f * (k % 2 == 0 ? size.y : size.x) - 0.45f;
        // The quarter turn on the right acts first and lines the three-sided mesh up with its
        // axis; q then swings it round to its side of the pad.
        r.AddPart(lp::Pyramid(3), out * reach + glm::vec3(0.0f, 0.1f, 0.0f), {0.7f, 0.06f, 0.45f},
                  q * engine::Transform::Euler({0.0f, 90.0f, 0.0f}), 1);
    }
}

}  // namespace game::content
