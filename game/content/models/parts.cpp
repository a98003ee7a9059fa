// Robot part visuals, eleven families that grow with the stage: bolts and nuts, gears, springs,
// batteries, wheels, pistons, circuit boards, arms, heads, engines and cores. Each visual is one
// renderer of two to six coarse pieces (hundreds of parts lie in a level: vertices decide the frame).
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/buildphase/Parts.h"
#include "game/levels/LevelLoader.h"
#include "game/content/models/LowPoly.h"
#include "game/content/models/Palette.h"
#include "game/content/models/PartModels.h"

namespace game::content {

namespace {

using engine::Mesh;
using namespace palette;
namespace lp = lowpoly;

// One piece of a visual in the unit design: footprint about 1 across, bottom on y = 0.
struct Piece {
    // Points at a shared mesh that the piece does not own. The table of pieces lives for the whole
    // run, so the mesh has to as well.
    const Mesh* mesh;
    glm::vec3 at;
    // Scales the mesh along its own axes before the turn. For a prism laid down by 90 degrees
    // about z, the y value is therefore its length along x: the Bolt's shank {0.34, 0.7, 0.34} is
    // 0.7 long and 0.34 thick.
    glm::vec3 size;
    glm::vec3 euler{0.0f};  // degrees
    // Must be below the number of colours in the same variant. Rows that leave it out use the
    // first colour.
    int material = 0;       // into the variant's colours
};

struct Variant {
    // Becomes the last part of the template name, so it must be unique within its stage:
    // PartVisualName returns the first match.
    const char* name;
    std::vector<glm::vec4> colours;  // alpha 1; a colour with alpha 2 marks a glowing (unlit) material
    std::vector<Piece> pieces;
};

struct Family {
    const char* what;
    // The order counts, as template names and variants are matched by index.
    std::vector<Variant> variants;
};

constexpr glm::vec4 Glow(glm::vec4 c) {
    // The colour's own alpha is dropped, and the 2 is only a mark: SharedMaterial reads it and
    // then gives the material an alpha of 1.
    return {c.x, c.y, c.z, 2.0f};
}

// Materials shared by every instance of a colour, so the renderer batches parts of one kind together.
std::shared_ptr<engine::Material> SharedMaterial(glm::vec4 colour) {
    // The map holds a shared pointer to each material, so a material stays alive until the program
    // ends, even while no part uses it.
    static std::map<std::tuple<float, float, float, float>, std::shared_ptr<engine::Material>> cache;
    // Alpha is part of the key so that the plain and the glowing form of one colour stay apart:
    // the Dome uses kPartPurple as it is, the Crystal uses it through Glow. The floats are
    // compared exactly, which works because equal colours come from the same constants.
    const auto key = std::make_tuple(colour.x, colour.y, colour.z, colour.w);
    auto it = cache.find(key);
    if (it == cache.end()) {
        // Halfway between the plain 1 and the glowing 2, so the test needs no exact float
        // comparison.
        const bool glow = colour.w > 1.5f;
        auto m = engine::Material::Create(glow ? engine::ShaderKind::Unlit : engine::ShaderKind::Lit,
                                          {colour.x, colour.y, colour.z, 1.0f}, "PartColour");
        it = cache.emplace(key, std::move(m)).first;
    }
    return it->second;
}

// A gear lying flat, centred on the up axis.
Piece GearPiece(const Mesh& gear, float y, float diameter, float height, int mat, float yaw = 0.0f) {
    // One diameter serves x and z, so the gear stays round, and `y` is the middle of its height.
    // In GearPair the lower gear at 0.1 fills 0 to 0.2 and the upper one at 0.3 fills 0.2 to 0.4,
    // so they stack without overlap.
    return {&gear, {0.0f, y, 0.0f}, {diameter, height, diameter}, {0.0f, yaw, 0.0f}, mat};
}

// The families in stage order. Unit designs; BuildVisual scales them to the stage's size.
const std::array<Family, kLevelStageCount>& Families() {
    // Built on the first call and then kept, so pointers and views into it stay valid. Entries 0
    // to 10 are filled by hand, so kLevelStageCount must be eleven: a smaller count would put
    // writes past the array, a larger one would leave families without name or variants.
    static const std::array<Family, kLevelStageCount> families = [] {
        // A row reads mesh, centre, size, turn, colour index, with {} for no turn. A turn of 90
        // about z lays an upright mesh along x, and 90 about x points it along z. Where one piece
        // shows through another it is made slightly larger, so their faces do not coincide: the
        // Nut's dark core reaches 0.375 over steel that ends at 0.36, and the Pack's lid is 0.97
        // wide on a box of 0.95. Small misses in width or bottom do no harm, as BuildVisual
        // measures both.
        std::array<Family, kLevelStageCount> f;
        // 1: bolts and nuts.
        f[0] = {"bolts and nuts",
                {{"Nut",
                  {kPartSteel, kPartDark},
                  {{&lp::Prism(6), {0.0f, 0.18f, 0.0f}, {0.95f, 0.36f, 0.95f}},
                   {&lp::Prism(8), {0.0f, 0.19f, 0.0f}, {0.42f, 0.37f, 0.42f}, {}, 1}}},
                 {"Bolt",
                  {kPartBrass, kPartSteel},
                  {{&lp::Prism(6), {-0.34f, 0.3f, 0.0f}, {0.62f, 0.3f, 0.62f}, {0.0f, 0.0f, 90.0f}},
                   {&lp::Prism(8), {0.14f, 0.3f, 0.0f}, {0.34f, 0.7f, 0.34f}, {0.0f, 0.0f, 90.0f}, 1},
                   {&lp::Ring(0.2f), {0.1f, 0.3f, 0.0f}, {0.42f, 0.5f, 0.42f}, {0.0f, 0.0f, 90.0f}, 1},
                   {&lp::Ring(0.2f), {0.34f, 0.3f, 0.0f}, {0.42f, 0.5f, 0.42f}, {0.0f, 0.0f, 90.0f}, 1}}},
                 {"Washer", {kPartCopper}, {{&lp::Ring(0.2f), {0.0f, 0.1f, 0.0f}, {0.9f, 0.5f, 0.9f}}}}}};
        // 2: gears.
        f[1] = {"gears",
                {{"Gear",
                  {kPartYellow, kPartDark},
                  {GearPiece(lp::Gear(8), 0.13f, 1.0f, 0.26f, 0),
                   {&lp::Prism(8), {0.0f, 0.14f, 0.0f}, {0.32f, 0.28f, 0.32f}, {}, 1}}},
                 {"Sprocket",
                  {kPartSteel, kPartDark},
                  {GearPiece(lp::Gear(10), 0.09f, 1.0f, 0.18f, 0),
                   {&lp::Prism(6), {0.0f, 0.1f, 0.0f}, {0.4f, 0.2f, 0.4f}, {}, 1}}},
                 {"GearPair",
                  {kPartOrange, kPartYellow, kPartDark},
                  {GearPiece(lp::Gear(8), 0.1f, 1.0f, 0.2f, 0),
                   GearPiece(lp::Gear(6), 0.3f, 0.55f, 0.2f, 1, 15.0f),
                   {&lp::Prism(6), {0.0f, 0.3f, 0.0f}, {0.2f, 0.42f, 0.2f}, {}, 2}}}}};
        // 3: springs.
        f[2] = {"springs",
                {{"Coil",
                  {kPartBlue, kPartDark},
                  {{&lp::Coil(5), {0.0f, 0.45f, 0.0f}, {0.75f, 0.9f, 0.75f}},
                   {&lp::Prism(8), {0.0f, 0.03f, 0.0f}, {0.72f, 0.06f, 0.72f}, {}, 1}}},
                 {"Spring",
                  {kPartGreen},
                  {{&lp::Coil(6), {0.0f, 0.28f, 0.0f}, {0.55f, 1.05f, 0.55f}, {0.0f, 0.0f, 90.0f}}}},
                 {"Shock",
                  {kPartYellow, kPartSteel, kPartDark},
                  {{&lp::Coil(5), {0.0f, 0.26f, 0.0f}, {0.48f, 0.7f, 0.48f}, {0.0f, 0.0f, 90.0f}},
                   {&lp::Prism(8), {0.0f, 0.26f, 0.0f}, {0.2f, 1.0f, 0.2f}, {0.0f, 0.0f, 90.0f}, 1},
                   {&lp::Prism(8), {-0.46f, 0.26f, 0.0f}, {0.4f, 0.1f, 0.4f}, {0.0f, 0.0f, 90.0f}, 2},
                   {&lp::Prism(8), {0.46f, 0.26f, 0.0f}, {0.4f, 0.1f, 0.4f}, {0.0f, 0.0f, 90.0f}, 2}}}}};
        // 4: batteries.
        f[3] = {"batteries",
                {{"Cell",
                  {kPartDark, kPartCopper, kPartSteel},
                  {{&lp::Prism(10), {-0.1f, 0.26f, 0.0f}, {0.52f, 0.62f, 0.52f}, {0.0f, 0.0f, 90.0f}},
                   {&lp::Prism(10), {0.3f, 0.26f, 0.0f}, {0.53f, 0.2f, 0.53f}, {0.0f, 0.0f, 90.0f}, 1},
                   {&lp::Prism(8), {0.44f, 0.26f, 0.0f}, {0.2f, 0.1f, 0.2f}, {0.0f, 0.0f, 90.0f}, 2}}},
                 {"Pack",
                  {kPartBlue, kPartDark, kPartRed, kPartYellow},
                  {{&Mesh::Box(), {0.0f, 0.26f, 0.0f}, {0.95f, 0.52f, 0.62f}},
                   {&Mesh::Box(), {0.0f, 0.55f, 0.0f}, {0.97f, 0.08f, 0.64f}, {}, 1},
                   {&lp::Prism(6), {-0.28f, 0.64f, 0.0f}, {0.16f, 0.12f, 0.16f}, {}, 2},
                   {&lp::Prism(6), {0.28f, 0.64f, 0.0f}, {0.16f, 0.12f, 0.16f}, {}, 1},
                   {&Mesh::Box(), {0.0f, 0.26f, 0.315f}, {0.5f, 0.14f, 0.02f}, {}, 3}}}}};
        // 5: wheels.
        f[4] = {"wheels",
                {{"Wheel",
                  {kPartRubber, kPartSteel, kPartRed},
                  {{&lp::Ring(0.22f), {0.0f, 0.5f, 0.0f}, {1.0f, 1.4f, 1.0f}, {90.0f, 0.0f, 0.0f}},
                   {&lp::Prism(10), {0.0f, 0.5f, 0.0f}, {0.6f, 0.3f, 0.6f}, {90.0f, 0.0f, 0.0f}, 1},
                   {&lp::Prism(6), {0.0f, 0.5f, 0.0f}, {0.22f, 0.4f, 0.22f}, {90.0f, 0.0f, 0.0f}, 2}}},
                 {"Tyre",
                  {kPartRubber, kPartYellow},
                  {{&lp::Ring(0.17f), {0.0f, 0.17f, 0.0f}, {1.0f, 1.0f, 1.0f}},
                   {&lp::Gear(6), {0.0f, 0.15f, 0.0f}, {0.7f, 0.2f, 0.7f}, {}, 1}}}}};
        // 6: pistons.
        f[5] = {"pistons",
                {{"Piston",
                  {kPartSteel, kPartDark, kPartBrass},
                  {{&lp::Prism(10), {-0.24f, 0.3f, 0.0f}, {0.6f, 0.46f, 0.6f}, {0.0f, 0.0f, 90.0f}},
                   {&lp::Ring(0.12f), {-0.36f, 0.3f, 0.0f}, {0.62f, 0.25f, 0.62f}, {0.0f, 0.0f, 90.0f}, 1},
                   {&Mesh::Box(), {0.14f, 0.3f, 0.0f}, {0.46f, 0.14f, 0.16f}, {}, 1},
                   {&lp::Ring(0.14f), {0.4f, 0.3f, 0.0f}, {0.36f, 0.5f, 0.36f}, {90.0f, 0.0f, 0.0f}, 2}}},
                 {"Hydraulic",
                  {kPartYellow, kPartSteel, kPartDark},
                  {{&lp::Prism(8), {-0.16f, 0.2f, 0.0f}, {0.36f, 0.66f, 0.36f}, {0.0f, 0.0f, 90.0f}},
                   {&lp::Prism(6), {0.3f, 0.2f, 0.0f}, {0.16f, 0.4f, 0.16f}, {0.0f, 0.0f, 90.0f}, 1},
                   {&lp::Ring(0.16f), {-0.56f, 0.2f, 0.0f}, {0.3f, 0.5f, 0.3f}, {90.0f, 0.0f, 0.0f}, 2},
                   {&lp::Ring(0.16f), {0.56f, 0.2f, 0.0f}, {0.3f, 0.5f, 0.3f}, {90.0f, 0.0f, 0.0f}, 2}}}}};
        // 7: circuit boards.
        f[6] = {"circuit boards",
                {{"Board",
                  {kPartBoard, kPartDark, kPartBrass, kPartBlue},
                  {{&Mesh::Box(), {0.0f, 0.05f, 0.0f}, {1.0f, 0.1f, 0.72f}},
                   {&Mesh::Box(), {-0.18f, 0.14f, 0.05f}, {0.36f, 0.08f, 0.36f}, {}, 1},
                   {&Mesh::Box(), {0.26f, 0.13f, -0.18f}, {0.24f, 0.06f, 0.16f}, {}, 1},
                   {&Mesh::Box(), {0.0f, 0.06f, -0.33f}, {0.8f, 0.1f, 0.07f}, {}, 2},
                   {&lp::Prism(8), {0.3f, 0.2f, 0.16f}, {0.16f, 0.22f, 0.16f}, {}, 3}}},
                 {"Chip",
                  {kPartDark, kPartBrass, kPartSteel},
                  {{&Mesh::Box(), {0.0f, 0.1f, 0.0f}, {0.72f, 0.16f, 0.72f}},
                   {&Mesh::Box(), {0.0f, 0.04f, 0.0f}, {0.95f, 0.06f, 0.5f}, {}, 1},
                   {&Mesh::Box(), {0.0f, 0.04f, 0.0f}, {0.5f, 0.06f, 0.95f}, {}, 1},
                   {&Mesh::Box(), {0.0f, 0.19f, 0.0f}, {0.4f, 0.04f, 0.4f}, {}, 2}}}}};
        // 8: arms.
        f[7] = {"arms",
                {{"Arm",
                  {kPartOrange, kPartDark, kPartSteel},
                  {{&lp::Prism(8), {-0.26f, 0.2f, 0.0f}, {0.3f, 0.48f, 0.3f}, {0.0f, 0.0f, 90.0f}},
                   {&lp::LowSphere(), {0.0f, 0.2f, 0.0f}, {0.36f, 0.36f, 0.36f}, {}, 1},
                   {&lp::Prism(8), {0.2f, 0.2f, 0.1f}, {0.26f, 0.44f, 0.26f}, {0.0f, 60.0f, 90.0f}},
                   {&Mesh::Box(), {0.42f, 0.2f, 0.36f}, {0.1f, 0.12f, 0.26f}, {0.0f, 10.0f, 0.0f}, 2},
                   {&Mesh::Box(), {0.3f, 0.2f, 0.44f}, {0.1f, 0.12f, 0.26f}, {0.0f, 60.0f, 0.0f}, 2}}},
                 {"Claw",
                  {kPartSteel, kPartDark, kPartRed},
                  {{&Mesh::Box(), {-0.1f, 0.18f, 0.0f}, {0.4f, 0.3f, 0.45f}},
                   {&lp::Prism(8), {-0.4f, 0.18f, 0.0f}, {0.26f, 0.3f, 0.26f}, {0.0f, 0.0f, 90.0f}, 2},
                   {&Mesh::Box(), {0.25f, 0.18f, 0.17f}, {0.42f, 0.14f, 0.12f}, {0.0f, -20.0f, 0.0f}, 1},
                   {&Mesh::Box(), {0.25f, 0.18f, -0.17f}, {0.42f, 0.14f, 0.12f}, {0.0f, 20.0f, 0.0f}, 1},
                   {&Mesh::Box(), {0.38f, 0.18f, 0.0f}, {0.3f, 0.12f, 0.1f}, {}, 1}}}}};
        // 9: heads.
        f[8] = {"heads",
                {{"Head",
                  {kPartSteel, Glow(kPartGlow), kPartDark, kPartRed},
                  {{&Mesh::Box(), {0.0f, 0.3f, 0.0f}, {0.78f, 0.6f, 0.68f}},
                   // The visor runs through the head, so it shows front and back whichever way it lies.
                   {&Mesh::Box(), {0.0f, 0.36f, 0.0f}, {0.6f, 0.17f, 0.72f}, {}, 1},
                   {&lp::Prism(8), {0.0f, 0.3f, 0.0f}, {0.28f, 0.92f, 0.28f}, {0.0f, 0.0f, 90.0f}, 2},
                   {&lp::Prism(6), {0.15f, 0.72f, 0.0f}, {0.06f, 0.26f, 0.06f}, {}, 2},
                   {&lp::LowSphere(), {0.15f, 0.86f, 0.0f}, {0.13f, 0.13f, 0.13f}, {}, 3}}},
                 {"Dome",
                  {kPartPurple, Glow(kPartGlow), kPartDark},
                  {{&lp::LowSphere(), {0.0f, 0.42f, 0.0f}, {0.82f, 0.78f, 0.82f}},
                   {&lp::Ring(0.1f), {0.0f, 0.46f, 0.0f}, {0.84f, 0.6f, 0.84f}, {}, 1},
                   {&lp::Prism(10), {0.0f, 0.07f, 0.0f}, {0.6f, 0.14f, 0.6f}, {}, 2}}}}};
        // 10: engines.
        f[9] = {"engines",
                {{"Engine",
                  {kPartGreen, kPartSteel, kPartDark},
                  {{&Mesh::Box(), {0.0f, 0.26f, 0.0f}, {0.9f, 0.52f, 0.62f}},
                   {&lp::Prism(8), {-0.22f, 0.6f, 0.0f}, {0.3f, 0.24f, 0.3f}, {}, 1},
                   {&lp::Prism(8), {0.22f, 0.6f, 0.0f}, {0.3f, 0.24f, 0.3f}, {}, 1},
                   {&lp::Gear(8), {0.0f, 0.3f, 0.34f}, {0.42f, 0.08f, 0.42f}, {90.0f, 0.0f, 0.0f}, 2},
                   {&lp::Prism(6), {0.52f, 0.3f, 0.0f}, {0.12f, 0.4f, 0.12f}, {0.0f, 0.0f, 90.0f}, 2}}},
                 {"Turbine",
                  {kPartSteel, kPartDark, kPartOrange},
                  {{&lp::Prism(10), {-0.05f, 0.3f, 0.0f}, {0.58f, 0.7f, 0.58f}, {0.0f, 0.0f, 90.0f}},
                   {&lp::Ring(0.1f), {-0.42f, 0.3f, 0.0f}, {0.64f, 0.5f, 0.64f}, {0.0f, 0.0f, 90.0f}, 2},
                   {&lp::Gear(10), {-0.4f, 0.3f, 0.0f}, {0.5f, 0.04f, 0.5f}, {0.0f, 0.0f, 90.0f}, 1},
                   {&lp::Pyramid(8), {0.44f, 0.3f, 0.0f}, {0.44f, 0.3f, 0.44f}, {0.0f, 0.0f, -90.0f}, 1}}}}};
        // 11: cores.
        f[10] = {"cores",
                 {{"Core",
                   {Glow(kPartGlow), kPartBrass, kPartDark},
                   {{&lp::LowSphere(), {0.0f, 0.52f, 0.0f}, {0.48f, 0.48f, 0.48f}},
                    {&lp::Ring(0.06f), {0.0f, 0.52f, 0.0f}, {0.8f, 0.5f, 0.8f}, {60.0f, 0.0f, 0.0f}, 1},
                    {&lp::Ring(0.06f), {0.0f, 0.52f, 0.0f}, {0.8f, 0.5f, 0.8f}, {-60.0f, 0.0f, 0.0f}, 1},
                    {&lp::Prism(8), {0.0f, 0.06f, 0.0f}, {0.7f, 0.12f, 0.7f}, {}, 2}}},
                  {"Crystal",
                   {Glow(kPartPurple), kPartSteel, kPartDark},
                   {{&lp::Pyramid(6), {0.0f, 0.72f, 0.0f}, {0.5f, 0.48f, 0.5f}},
                    {&lp::Pyramid(6), {0.0f, 0.24f, 0.0f}, {0.5f, 0.48f, 0.5f}, {180.0f, 0.0f, 0.0f}},
                    {&lp::Ring(0.08f), {0.0f, 0.1f, 0.0f}, {0.9f, 0.5f, 0.9f}, {}, 1},
                    {&lp::Prism(8), {0.0f, 0.04f, 0.0f}, {0.62f, 0.08f, 0.62f}, {}, 2}}}}};
        return f;
    }();
    return families;
}

// Widest horizontal extent of a design in its unit space (over the pieces' mesh vertices), and
// its lowest point.
struct UnitExtent {
    float width;
    float bottom;
};
UnitExtent Measure(const Variant& v) {
    // The bounds start inside out, so the first vertex replaces both of them.
    glm::vec2 lo(1e9f), hi(-1e9f);
    float bottom = 1e9f;
    for (const Piece& p : v.pieces) {
        const glm::quat q = engine::Transform::Euler(p.euler);
        // Goes through the real vertices because a turned or round mesh fills less than its turned
        // box. Measuring boxes would overstate the width and make such parts too small.
        for (const engine::MeshVertex& vert : p.mesh->vertices()) {
            // Scale, then turn, then shift. This has to match how the renderer places the piece
            // added by BuildVisual, or the measured extent would differ from the drawn one.
            const glm::vec3 w = p.at + q * (vert.position * p.size);
            lo = glm::min(lo, glm::vec2(w.x, w.z));
            hi = glm::max(hi, glm::vec2(w.x, w.z));
            bottom = std::min(bottom, w.y);
        }
    }
    const float width = std::max(hi.x - lo.x, hi.y - lo.y);
    // Without vertices the bounds stay inside out, giving a width of −2e9 and a bottom of 1e9, and
    // the fallbacks 1 and 0 step in. The width test also keeps BuildVisual from dividing by zero
    // when a design has no horizontal extent.
    return {width > 1e-3f ? width : 1.0f, bottom < 1e8f ? bottom : 0.0f};
}

// What every instance of one visual gets: its materials and its pieces placed at the stage's size.
// Worked out once per visual (hundreds of parts of a few kinds are made per level load).
struct Recipe {
    struct Placed {
        const Mesh* mesh;
        glm::vec3 offset, scale;
        glm::quat rotation;
        int material;
    };
    std::vector<std::shared_ptr<engine::Material>> materials;
    std::vector<Placed> pieces;
};

Recipe MakeRecipe(int stage0, const Variant& v) {
    Recipe r;
    r.materials.reserve(v.colours.size());
    for (const glm::vec4& c : v.colours) r.materials.push_back(SharedMaterial(c));
    // Every visual of a stage gets the same footprint, 2 × PartRadius across (its widest side), so
    // sizes grow with the stage whatever the design's proportions, and the collider fits.
    const UnitExtent unit = Measure(v);
    const float s = 2.0f * PartRadius(stage0) / unit.width;
    // The part object sits at its lying height; its visual stands on the ground below it.
    const glm::vec3 lift(0.0f, -kPartLyingHeight - unit.bottom * s, 0.0f);
    for (const Piece& p : v.pieces)
        r.pieces.push_back({p.mesh, p.at * s + lift, p.size * s, engine::Transform::Euler(p.euler), p.material});
    return r;
}

const Recipe& RecipeFor(int stage0, std::size_t variant) {
    static std::array<std::vector<std::unique_ptr<Recipe>>, kLevelStageCount> recipes;
    auto& stage = recipes[static_cast<std::size_t>(stage0)];
    if (stage.empty()) stage.resize(Families()[static_cast<std::size_t>(stage0)].variants.size());
    std::unique_ptr<Recipe>& r = stage[variant];
    if (!r) r = std::make_unique<Recipe>(MakeRecipe(stage0, Families()[static_cast<std::size_t>(stage0)].variants[variant]));
    return *r;
}

engine::GameObject& BuildVisual(engine::Scene& scene, int stage0, std::size_t variant, const std::string& name) {
    engine::GameObject& root = scene.CreateGameObject(name);
    root.AddComponent<Parts>().stage = PartStageFromInt(stage0);
    auto& r = root.AddComponent<engine::MeshRenderer>();
    const Recipe& recipe = RecipeFor(stage0, variant);
    r.SetSharedMaterials(recipe.materials);
    // Small parts cast no shadow: hundreds of them would double the vertex work for specks. The
    // larger ones cast one blob the size of the part, not a shadow per piece.
    r.castShadows = stage0 >= 4;
    r.shadowBlob = true;
    for (const Recipe::Placed& p : recipe.pieces) r.AddPart(*p.mesh, p.offset, p.scale, p.rotation, p.material);
    return root;
}

}  // namespace

float PartRadius(int stageIndex0) {
    // Out-of-range indices are clamped, so the result is a usable radius for any input. The name
    // lookups below answer the same indices with an empty result instead.
    const int s =
        stageIndex0 < 0 ? 0 : (stageIndex0 > kLevelStageCount - 1 ? kLevelStageCount - 1 : stageIndex0);
    // Grows by 0.1 per stage: 0.38 at index 0, 0.78 at index 4, 1.38 at index 10.
    return 0.38f + 0.1f * static_cast<float>(s);
}

std::string_view PartFamily(int stageIndex0) {
    // The empty view has a null data pointer, so test it with empty() before using it as a C
    // string.
    if (stageIndex0 < 0 || stageIndex0 >= kLevelStageCount) return {};
    return Families()[static_cast<std::size_t>(stageIndex0)].what;
}

const std::vector<std::string>& PartVisuals(int stageIndex0) {
    // Name i of a stage belongs to variant i in Families, and RegisterPartTemplates relies on
    // that. Stages count from 0 in the index but from 1 in the name: the Nut at index 0 is
    // "Part/1/Nut".
    static const std::array<std::vector<std::string>, kLevelStageCount> names = [] {
        std::array<std::vector<std::string>, kLevelStageCount> n;
        for (int s = 0; s < kLevelStageCount; ++s)
            for (const Variant& v : Families()[static_cast<std::size_t>(s)].variants)
                n[static_cast<std::size_t>(s)].push_back("Part/" + std::to_string(s + 1) + "/" + v.name);
        return n;
    }();
    // Static, so the reference returned for an unknown stage outlives the call.
    static const std::vector<std::string> none;
    if (stageIndex0 < 0 || stageIndex0 >= kLevelStageCount) return none;
    return names[static_cast<std::size_t>(stageIndex0)];
}

std::string PartVisualName(int stageIndex0, std::string_view variant) {
    for (const std::string& full : PartVisuals(stageIndex0)) {
        // Keeps what follows the last slash: "Part/2/Gear" gives "Gear". The view points into
        // `full`, which refers to the static list and not to a temporary, so it stays valid for
        // the comparison.
        const std::string_view shortName = std::string_view(full).substr(full.find_last_of('/') + 1);
        // Takes the full or the short name, and case counts. The search stays within the given
        // stage: "Part/1/Nut" with index 1 finds nothing and ends in the empty string, as does a
        // stage out of range.
        if (variant == full || variant == shortName) return full;
    }
    return {};
}

void RegisterPartTemplates(engine::Engine& engine) {
    for (int s = 0; s < kLevelStageCount; ++s) {
        const auto& variants = Families()[static_cast<std::size_t>(s)].variants;
        for (std::size_t i = 0; i < variants.size(); ++i) {
            const std::string name = PartVisuals(s)[i];
            engine.templates().Register(name, [s, i, name](engine::Scene& scene) -> engine::GameObject& {
                return BuildVisual(scene, s, i, name);
            });
        }
    }
}

}  // namespace game::content
