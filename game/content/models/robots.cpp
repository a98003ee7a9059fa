// The three robot designs of the hologram templates, as data: limb pivots, tones and pieces.
// Robot space: feet at y = 0, facing +z (the engine's forward, so the arena's steering turns it the
// right way), its own left at −x. The builders below are written looking at the robot's face (front
// at −z) and turned round once at the end; the templates turn the whole robot to face the camera.
#include "game/content/models/RobotModels.h"

#include "engine/core/Transform.h"
#include "game/content/models/Palette.h"

namespace game::content {

// Shorthand for the tables below. Tone comes before the angles here, unlike in RobotShape, so that
// the many shapes without a turn can leave the angles out. The mesh is kept by address and must
// outlive the design.
RobotShape S(const engine::Mesh& mesh, glm::vec3 at, glm::vec3 size, int tone, glm::vec3 euler) {
    return RobotShape{&mesh, at, size, euler, tone};
}

// Adds the same piece to a left and a right limb, mirrored across the plane x = 0. The shapes are
// written for the left limb, relative to its pivot.
void Pair(std::vector<RobotPiece>& out, RobotLimb left, RobotLimb right, std::vector<RobotShape> shapes) {
    // This must copy, since the loop below changes the list in place before it is moved into the
    // right limb.
    out.push_back({left, shapes});
    for (RobotShape& s : shapes) {
        // A mirror in x reverses turns about y and z but keeps turns about x, so euler.x is left
        // alone.
        s.at.x = -s.at.x;
        s.euler.y = -s.euler.y;
        s.euler.z = -s.euler.z;
    }
    out.push_back({right, std::move(shapes)});
}

namespace {

using engine::Mesh;
using L = RobotLimb;

// A chunky brawler: wide orange torso, big shoulder balls and fists, a visor slit.
RobotDesign Brawler() {
    namespace p = palette;
    RobotDesign d;
    d.name = "Brawler";
    // The entries run left leg, right leg, body, left arm, right arm, head, in robot space. Piece
    // positions are relative to these pivots, so moving a pivot carries the whole limb with it.
    d.pivots = {glm::vec3(-0.42f, 1.0f, 0.0f),  glm::vec3(0.42f, 1.0f, 0.0f),  glm::vec3(0.0f, 1.0f, 0.0f),
                glm::vec3(-1.12f, 2.25f, 0.0f), glm::vec3(1.12f, 2.25f, 0.0f), glm::vec3(0.0f, 2.55f, 0.0f)};
    d.tones = {p::kBrawlerMain, p::kBrawlerMetal, p::kBrawlerJoint, p::kBrawlerLight};
    auto& v = d.pieces;
    // The foot reaches the ground exactly: pivot 1.0, centre -0.86, half height 0.14. Changing the
    // leg pivot or the foot size needs a matching change here, or the robot floats or sinks.
    Pair(v, L::LegL, L::LegR, {S(Mesh::RoundedBox(0.3f), {0.0f, -0.86f, -0.1f}, {0.62f, 0.28f, 0.86f}, 2)});
    Pair(v, L::LegL, L::LegR,
         {S(Mesh::RoundedBox(), {0.0f, -0.42f, 0.0f}, {0.46f, 0.66f, 0.5f}, 1),
          S(Mesh::Sphere(), {0.0f, -0.1f, 0.0f}, glm::vec3(0.42f), 2)});
    v.push_back({L::Body, {S(Mesh::RoundedBox(), {0.0f, 0.12f, 0.0f}, {1.15f, 0.36f, 0.72f}, 2)}});
    v.push_back({L::Body, {S(Mesh::RoundedBox(0.25f), {0.0f, 0.82f, 0.0f}, {1.75f, 1.15f, 1.05f}, 0)}});
    // The plate's front is at z = -0.58, just ahead of the torso's at -0.525, and the light bulges
    // out beyond both.
    v.push_back({L::Body,
                 {S(Mesh::RoundedBox(), {0.0f, 0.9f, -0.52f}, {1.0f, 0.56f, 0.12f}, 1),
                  S(Mesh::Sphere(), {0.0f, 0.9f, -0.6f}, {0.32f, 0.32f, 0.12f}, 3)}});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Sphere(), {0.0f, 0.0f, 0.0f}, glm::vec3(0.74f), 0)});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Capsule(), {0.0f, -0.58f, 0.0f}, {0.38f, 0.32f, 0.38f}, 1)});
    Pair(v, L::ArmL, L::ArmR,
         {S(Mesh::RoundedBox(0.3f), {0.0f, -1.06f, -0.02f}, {0.6f, 0.52f, 0.6f}, 0),
          S(Mesh::Box(), {0.0f, -1.06f, -0.31f}, {0.44f, 0.1f, 0.04f}, 2)});
    v.push_back({L::Head,
                 {S(Mesh::Cylinder(), {0.0f, 0.0f, 0.0f}, {0.38f, 0.2f, 0.38f}, 2),
                  S(Mesh::RoundedBox(0.25f), {0.0f, 0.32f, 0.0f}, {0.86f, 0.62f, 0.76f}, 1),
                  S(Mesh::RoundedBox(0.4f), {0.0f, 0.36f, -0.38f}, {0.64f, 0.2f, 0.06f}, 3)}});
    // The side discs are cylinders turned 90 degrees about z so that their axis runs across the
    // head. Each starts at 0.41 from the middle, slightly inside the head's half width of 0.43, so
    // no gap shows.
    v.push_back({L::Head,
                 {S(Mesh::Cylinder(), {-0.47f, 0.32f, 0.0f}, {0.26f, 0.12f, 0.26f}, 2, {0.0f, 0.0f, 90.0f}),
                  S(Mesh::Cylinder(), {0.47f, 0.32f, 0.0f}, {0.26f, 0.12f, 0.26f}, 2, {0.0f, 0.0f, 90.0f}),
                  S(Mesh::Cone(), {0.0f, 0.78f, 0.0f}, {0.2f, 0.3f, 0.2f}, 0)}});
    // The aim point is in robot space, while the chest and hand points are relative to their limb
    // pivots. Here the body pivot at 1.0 plus the chest height of 0.9 gives the 1.9 used for
    // aiming.
    d.aimPoint = {0.0f, 1.9f, -0.6f};
    d.weaponMount = {0.0f, -1.06f, -0.32f};
    d.leftHand = {0.0f, -1.06f, 0.0f};
    d.rightHand = {0.0f, -1.06f, 0.0f};
    d.chest = {0.0f, 0.9f, -0.55f};
    d.height = 3.3f;
    return d;
}

// A slim tall strider: long jointed legs, narrow waist, a crest on a small head.
RobotDesign Strider() {
    namespace p = palette;
    RobotDesign d;
    d.name = "Strider";
    // The higher hips go with longer legs: 1.55 minus the foot's 1.47 and its half height of 0.08
    // puts the sole at y = 0.
    d.pivots = {glm::vec3(-0.3f, 1.55f, 0.0f),  glm::vec3(0.3f, 1.55f, 0.0f),  glm::vec3(0.0f, 1.55f, 0.0f),
                glm::vec3(-0.68f, 2.75f, 0.0f), glm::vec3(0.68f, 2.75f, 0.0f), glm::vec3(0.0f, 3.1f, 0.0f)};
    d.tones = {p::kStriderMain, p::kStriderMetal, p::kStriderJoint, p::kStriderLight};
    auto& v = d.pieces;
    Pair(v, L::LegL, L::LegR, {S(Mesh::RoundedBox(0.3f), {0.0f, -1.47f, -0.12f}, {0.36f, 0.16f, 0.64f}, 2)});
    Pair(v, L::LegL, L::LegR,
         {S(Mesh::Capsule(), {0.0f, -1.0f, 0.0f}, {0.22f, 0.3f, 0.22f}, 1),
          S(Mesh::Sphere(), {0.0f, -0.68f, 0.0f}, glm::vec3(0.26f), 2)});
    Pair(v, L::LegL, L::LegR, {S(Mesh::Capsule(), {0.0f, -0.38f, 0.0f}, {0.3f, 0.3f, 0.3f}, 0)});
    v.push_back({L::Body, {S(Mesh::RoundedBox(), {0.0f, 0.05f, 0.0f}, {0.74f, 0.3f, 0.46f}, 2)}});
    v.push_back({L::Body, {S(Mesh::Cylinder(), {0.0f, 0.42f, 0.0f}, {0.44f, 0.5f, 0.38f}, 1)}});
    v.push_back({L::Body,
                 {S(Mesh::RoundedBox(0.25f), {0.0f, 0.95f, 0.0f}, {1.08f, 0.72f, 0.56f}, 0),
                  S(Mesh::Sphere(), {0.0f, 1.0f, -0.28f}, {0.24f, 0.24f, 0.1f}, 3)}});
    Pair(v, L::ArmL, L::ArmR,
         {S(Mesh::Sphere(), {0.0f, 0.0f, 0.0f}, glm::vec3(0.32f), 2),
          S(Mesh::Capsule(), {0.0f, -0.38f, 0.0f}, {0.2f, 0.25f, 0.2f}, 1)});
    Pair(v, L::ArmL, L::ArmR,
         {S(Mesh::Capsule(), {0.0f, -0.9f, 0.0f}, {0.19f, 0.24f, 0.19f}, 0),
          S(Mesh::Sphere(), {0.0f, -1.24f, 0.0f}, glm::vec3(0.26f), 2)});
    v.push_back({L::Head,
                 {S(Mesh::Cylinder(), {0.0f, 0.0f, 0.0f}, {0.16f, 0.2f, 0.16f}, 2),
                  S(Mesh::RoundedBox(0.3f), {0.0f, 0.28f, 0.0f}, {0.48f, 0.5f, 0.48f}, 1),
                  S(Mesh::RoundedBox(0.4f), {0.0f, 0.32f, -0.24f}, {0.38f, 0.13f, 0.05f}, 3)}});
    v.push_back({L::Head, {S(Mesh::RoundedBox(0.4f), {0.0f, 0.64f, 0.04f}, {0.16f, 0.32f, 0.5f}, 0)}});
    d.aimPoint = {0.0f, 2.5f, -0.35f};
    // The mount shares the hand's height of -1.24 and lies 0.16 ahead of its centre, so a change
    // to the arm's length has to be repeated here.
    d.weaponMount = {0.0f, -1.24f, -0.16f};
    d.leftHand = {0.0f, -1.24f, 0.0f};
    d.rightHand = {0.0f, -1.24f, 0.0f};
    d.chest = {0.0f, 0.95f, -0.3f};
    d.height = 3.85f;
    return d;
}

// A round orbiter: a ball body with a porthole, spring legs, ball hands and an antenna.
RobotDesign Orbit() {
    namespace p = palette;
    RobotDesign d;
    d.name = "Orbit";
    d.pivots = {glm::vec3(-0.42f, 0.8f, 0.0f), glm::vec3(0.42f, 0.8f, 0.0f), glm::vec3(0.0f, 0.8f, 0.0f),
                glm::vec3(-1.0f, 1.55f, 0.0f), glm::vec3(1.0f, 1.55f, 0.0f), glm::vec3(0.0f, 2.2f, 0.0f)};
    d.tones = {p::kOrbitMain, p::kOrbitMetal, p::kOrbitJoint, p::kOrbitLight};
    auto& v = d.pieces;
    Pair(v, L::LegL, L::LegR, {S(Mesh::Sphere(), {0.0f, -0.66f, -0.06f}, {0.58f, 0.3f, 0.7f}, 2)});
    Pair(v, L::LegL, L::LegR,
         {S(Mesh::Cylinder(), {0.0f, -0.3f, 0.0f}, {0.24f, 0.56f, 0.24f}, 1),
          S(Mesh::Cylinder(), {0.0f, -0.42f, 0.0f}, {0.36f, 0.07f, 0.36f}, 2),
          S(Mesh::Cylinder(), {0.0f, -0.2f, 0.0f}, {0.36f, 0.07f, 0.36f}, 2)});
    v.push_back({L::Body, {S(Mesh::Sphere(), {0.0f, 0.72f, 0.0f}, {1.6f, 1.5f, 1.5f}, 0)}});
    v.push_back({L::Body, {S(Mesh::Cylinder(), {0.0f, 0.6f, 0.0f}, {1.66f, 0.16f, 1.56f}, 1)}});
    // The rim cylinder is tipped 90 degrees about x so that its round face looks forward and
    // frames the light.
    v.push_back(
        {L::Body,
         {S(Mesh::Sphere(), {0.0f, 0.84f, -0.68f}, {0.56f, 0.56f, 0.2f}, 3),
          S(Mesh::Cylinder(), {0.0f, 0.84f, -0.66f}, {0.74f, 0.06f, 0.74f}, 2, {90.0f, 0.0f, 0.0f})}});
    Pair(v, L::ArmL, L::ArmR,
         {S(Mesh::Sphere(), {0.0f, 0.0f, 0.0f}, glm::vec3(0.42f), 2),
          S(Mesh::Capsule(), {0.0f, -0.38f, 0.0f}, {0.24f, 0.22f, 0.24f}, 1)});
    Pair(v, L::ArmL, L::ArmR, {S(Mesh::Sphere(), {0.0f, -0.8f, 0.0f}, glm::vec3(0.48f), 0)});
    v.push_back({L::Head,
                 {S(Mesh::Sphere(), {0.0f, 0.3f, 0.0f}, {0.96f, 0.8f, 0.88f}, 1),
                  S(Mesh::Sphere(), {-0.19f, 0.36f, -0.37f}, {0.22f, 0.28f, 0.2f}, 2),
                  S(Mesh::Sphere(), {0.19f, 0.36f, -0.37f}, {0.22f, 0.28f, 0.2f}, 2)}});
    v.push_back({L::Head, {S(Mesh::Cylinder(), {0.0f, 0.84f, 0.0f}, {0.07f, 0.42f, 0.07f}, 2)}});
    v.push_back({L::Head, {S(Mesh::Sphere(), {0.0f, 1.1f, 0.0f}, glm::vec3(0.28f), 3)}});
    d.aimPoint = {0.0f, 1.6f, -0.85f};
    d.weaponMount = {0.0f, -0.8f, -0.26f};
    d.leftHand = {0.0f, -0.8f, 0.0f};
    d.rightHand = {0.0f, -0.8f, 0.0f};
    d.chest = {0.0f, 0.84f, -0.7f};
    d.height = 3.6f;
    return d;
}

// The designs are written face-on (front at −z); robot space has the front at +z.
RobotDesign FaceForward(RobotDesign d) {
    for (RobotPiece& piece : d.pieces)
        for (RobotShape& s : piece.shapes) {
            // The Brawler visor moves from z = -0.38 to 0.38. Turns about x and y reverse under
            // this mirror and turns about z do not, so the Orbit porthole rim goes from 90 to -90
            // degrees about x.
            s.at.z = -s.at.z;
            s.euler.x = -s.euler.x;
            s.euler.y = -s.euler.y;
        }
    for (glm::vec3& pivot : d.pivots) pivot.z = -pivot.z;
    // Any further point added to a design has to join this list, or it stays behind the robot
    // while the shapes face forward.
    for (glm::vec3* p : {&d.aimPoint, &d.weaponMount, &d.leftHand, &d.rightHand, &d.chest}) p->z = -p->z;
    return d;
}

}  // namespace

const char* RobotLimbName(RobotLimb limb) {
    switch (limb) {
        case RobotLimb::LegL:
            return "LegL";
        case RobotLimb::LegR:
            return "LegR";
        case RobotLimb::Body:
            return "Body";
        case RobotLimb::ArmL:
            return "ArmL";
        case RobotLimb::ArmR:
            return "ArmR";
        case RobotLimb::Head:
            return "Head";
    }
    // Reached only by a value outside the listed limbs. Leaving out a default case lets the
    // compiler warn when a new limb has no name.
    return "Body";
}

// The plain average of the shape positions, relative to the limb pivot and regardless of their
// sizes. An empty piece gives zero, which avoids dividing by zero.
glm::vec3 RobotPiece::Centre() const {
    if (shapes.empty()) return glm::vec3(0.0f);
    glm::vec3 sum(0.0f);
    for (const RobotShape& s : shapes) sum += s.at;
    return sum / static_cast<float>(shapes.size());
}

// Built once in a fixed order, already facing +z, so callers need no flip of their own. References
// to a design stay valid for the rest of the program.
const std::vector<RobotDesign>& RobotDesigns() {
    static const std::vector<RobotDesign> designs{FaceForward(Brawler()), FaceForward(Strider()),
                                                  FaceForward(Orbit())};
    return designs;
}

// Returns four materials in tone order, so that a shape's tone can serve directly as its material
// index.
const std::vector<std::shared_ptr<engine::Material>>& RobotMaterials(const RobotDesign& design) {
    // One material set per design, made on first use and shared by every renderer of that design.
    static std::vector<std::vector<std::shared_ptr<engine::Material>>> sets(RobotDesigns().size());
    std::size_t index = 0;
    // Designs are matched by name and not by address, so a copy of a design finds the same set.
    // Names therefore have to be unique.
    for (; index < RobotDesigns().size(); ++index)
        if (RobotDesigns()[index].name == design.name) break;
    if (index >= sets.size()) {
        sets.emplace_back();
        index = sets.size() - 1;
    }
    auto& set = sets[index];
    if (set.empty()) {
        for (int tone = 0; tone < 4; ++tone) {
            // Tone 3 is the light colour in each design; drawing it unlit keeps visors and lamps
            // bright whatever the scene lighting.
            const auto kind = tone == 3 ? engine::ShaderKind::Unlit : engine::ShaderKind::Lit;
            set.push_back(engine::Material::Create(kind, design.tones[static_cast<std::size_t>(tone)],
                                                   design.name + " tone " + std::to_string(tone)));
        }
    }
    return set;
}

// One material serves all hologram pieces, so a value set on it shows on every robot drawn with
// it.
const std::shared_ptr<engine::Material>& HologramMaterial() {
    static const std::shared_ptr<engine::Material> material = [] {
        auto m = engine::Material::Create(engine::ShaderKind::Hologram, palette::kHologram, "Hologram");
        m->SetFloat("_GlowIntensity", 1.5f);
        m->SetFloat("_GlitchIntensity", 0.0f);
        return m;
    }();
    return material;
}

// Adds a piece's shapes around the piece's own centre, so the renderer's object has to stand at
// Centre() within the limb to look right. The Brawler's lower leg has shapes at y = -0.42 and
// -0.1, so its centre is -0.26 and the parts go in at -0.16 and 0.16.
void AddPieceShapes(engine::MeshRenderer& renderer, const RobotPiece& piece, bool hologram) {
    const glm::vec3 centre = piece.Centre();
    for (const RobotShape& s : piece.shapes) {
        const glm::quat turn = engine::Transform::Euler(s.euler);
        // Hologram pieces swell a hair so the glow reads as a shell around the solid shape.
        const glm::vec3 size = hologram ? s.size * 1.04f : s.size;
        // A hologram renderer carries a single material, so its parts all use index 0. The same
        // hologram flag must go to SetPieceMaterials, or the indices and the material list do not
        // match.
        renderer.AddPart(*s.mesh, s.at - centre, size, turn, hologram ? 0 : s.tone);
    }
}

// Gives the renderer the material list that AddPieceShapes indexed for the same flag: one entry
// for a hologram, four tones for a solid robot.
void SetPieceMaterials(engine::MeshRenderer& renderer, const RobotDesign& design, bool hologram) {
    if (hologram)
        renderer.SetSharedMaterial(HologramMaterial());
    else
        renderer.SetSharedMaterials(RobotMaterials(design));
}

}  // namespace game::content
