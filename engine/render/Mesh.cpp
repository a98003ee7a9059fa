#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

std::atomic<std::uint32_t> nextMeshId{0};

constexpr int kFineSegments = 16;
constexpr int kRoundSegments = kFineSegments;  // around a cylinder, cone, sphere or capsule: low-poly but round
constexpr int kSphereRings = 10;
// Coarse versions: half the segments round and fewer rings (a quarter of the triangles or so), and
// the coarsest for specks on screen and in the shadow map.
constexpr int kCoarseSegments = 8;
constexpr int kCoarseRings = 6;
constexpr int kCoarsestSegments = 6;
constexpr int kCoarsestRings = 4;

// How far a polygon of `segments` sides strays inside its circle of radius 0.5 (the chord's sagitta).
float Sagitta(int segments) { return 0.5f * (1.0f - std::cos(glm::pi<float>() / static_cast<float>(segments))); }

struct Builder {
    std::vector<MeshVertex> v;
    std::vector<std::uint32_t> i;
    std::uint32_t Add(glm::vec3 p, glm::vec3 n) {
        v.push_back({p, n});
        return static_cast<std::uint32_t>(v.size() - 1);
    }
    // Any winding; FixWinding orients every triangle by its vertex normals at the end.
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { i.insert(i.end(), {a, b, c}); }
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// Orients every triangle so that, in our left-handed world, it winds counter-clockwise on screen when
// seen from the side its vertex normals point to (GL's default front face).
void FixWinding(Builder& b) {
    for (std::size_t t = 0; t + 2 < b.i.size(); t += 3) {
        const glm::vec3 p0 = b.v[b.i[t]].position, p1 = b.v[b.i[t + 1]].position, p2 = b.v[b.i[t + 2]].position;
        const glm::vec3 n = b.v[b.i[t]].normal + b.v[b.i[t + 1]].normal + b.v[b.i[t + 2]].normal;
        // With x right, y up and z away from the viewer, a cross product along n means clockwise on screen.
        if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) > 0.0f) std::swap(b.i[t + 1], b.i[t + 2]);
    }
}

std::unique_ptr<Mesh> Finish(std::string name, Builder& b) {
    FixWinding(b);
    return std::make_unique<Mesh>(std::move(name), std::move(b.v), std::move(b.i));
}

std::unique_ptr<Mesh> BuildBox() {
    Builder b;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            glm::vec3 n(0.0f);
            n[axis] = static_cast<float>(sign);
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            std::uint32_t idx[4];
            for (int k = 0; k < 4; ++k) {
                glm::vec3 p = n * 0.5f;
                p[u] = (k == 1 || k == 2) ? 0.5f : -0.5f;
                p[w] = (k >= 2) ? 0.5f : -0.5f;
                idx[k] = b.Add(p, n);
            }
            b.Quad(idx[0], idx[1], idx[2], idx[3]);
        }
    return Finish("Box", b);
}

// A cube whose faces are grids pushed out onto a rounded shape: the inner box has half size
// 0.5 − r and every vertex sits r away from it, with the normal pointing away from it.
// `steps`: grid steps across each face's half of a rounded edge (2: four facets round the edge, 1: two).
std::unique_ptr<Mesh> BuildRoundedBox(float r, int steps) {
    std::vector<float> coords;
    for (int j = 0; j <= steps; ++j) coords.push_back(-0.5f + r * static_cast<float>(j) / static_cast<float>(steps));
    for (int j = steps; j >= 0; --j) coords.push_back(0.5f - r * static_cast<float>(j) / static_cast<float>(steps));
    const int n = static_cast<int>(coords.size());
    Builder b;
    const float inner = 0.5f - r;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            const std::uint32_t base = static_cast<std::uint32_t>(b.v.size());
            for (int a = 0; a < n; ++a)
                for (int c = 0; c < n; ++c) {
                    glm::vec3 p(0.0f);
                    p[axis] = 0.5f * static_cast<float>(sign);
                    p[u] = coords[static_cast<std::size_t>(a)];
                    p[w] = coords[static_cast<std::size_t>(c)];
                    const glm::vec3 core = glm::clamp(p, glm::vec3(-inner), glm::vec3(inner));
                    glm::vec3 normal = p - core;
                    const float len = glm::length(normal);
                    normal = len > 1e-6f ? normal / len : glm::vec3(0.0f);
                    if (len <= 1e-6f) normal[axis] = static_cast<float>(sign);
                    b.Add(core + normal * r, normal);
                }
            for (int a = 0; a + 1 < n; ++a)
                for (int c = 0; c + 1 < n; ++c) {
                    const auto at = [&](int x, int y) { return base + static_cast<std::uint32_t>(x * n + y); };
                    b.Quad(at(a, c), at(a + 1, c), at(a + 1, c + 1), at(a, c + 1));
                }
        }
    // Grid cells that collapsed onto one point (degenerate triangles) are harmless but useless.
    std::vector<std::uint32_t> kept;
    for (std::size_t t = 0; t + 2 < b.i.size(); t += 3) {
        const glm::vec3 p0 = b.v[b.i[t]].position, p1 = b.v[b.i[t + 1]].position, p2 = b.v[b.i[t + 2]].position;
        if (glm::length(glm::cross(p1 - p0, p2 - p0)) > 1e-9f) kept.insert(kept.end(), {b.i[t], b.i[t + 1], b.i[t + 2]});
    }
    b.i = std::move(kept);
    return Finish(steps >= 2 ? "RoundedBox" : "RoundedBox.coarse", b);
}

// The rounded box with each rounded edge cut by one flat facet: the flat faces inset by r, a quad
// across every edge and a triangle at every corner (44 triangles). The vertices carry the faces'
// normals, so the cuts shade like the rounding they stand for.
std::unique_ptr<Mesh> BuildChamferedBox(float r) {
    Builder b;
    const float inner = 0.5f - r;
    // Corner k of the face (axis, sign): u and w coordinates ±inner; the vertex index of each.
    std::uint32_t at[3][2][2][2];  // [axis][sign][u side][w side]
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = 0; sign < 2; ++sign) {
            glm::vec3 n(0.0f);
            n[axis] = sign ? 1.0f : -1.0f;
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            for (int su = 0; su < 2; ++su)
                for (int sw = 0; sw < 2; ++sw) {
                    glm::vec3 p = n * 0.5f;
                    p[u] = su ? inner : -inner;
                    p[w] = sw ? inner : -inner;
                    at[axis][sign][su][sw] = b.Add(p, n);
                }
            b.Quad(at[axis][sign][0][0], at[axis][sign][1][0], at[axis][sign][1][1], at[axis][sign][0][1]);
        }
    // The vertex of face (axis, sign) nearest the box corner or edge given by a sign per world axis
    // (the face's own axis is ignored).
    const auto vertexNear = [&](int axis, int sign, const int (&corner)[3]) {
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        return at[axis][sign][corner[u]][corner[w]];
    };
    // Edges: along axis e, between the faces of the other two axes.
    for (int e = 0; e < 3; ++e) {
        const int a = (e + 1) % 3, c = (e + 2) % 3;
        for (int sa = 0; sa < 2; ++sa)
            for (int sc = 0; sc < 2; ++sc) {
                int lo[3], hi[3];
                lo[e] = 0;
                hi[e] = 1;
                lo[a] = hi[a] = sa;
                lo[c] = hi[c] = sc;
                b.Quad(vertexNear(a, sa, lo), vertexNear(a, sa, hi), vertexNear(c, sc, hi), vertexNear(c, sc, lo));
            }
    }
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z) {
                const int corner[3] = {x, y, z};
                b.Tri(vertexNear(0, x, corner), vertexNear(1, y, corner), vertexNear(2, z, corner));
            }
    return Finish("RoundedBox.coarsest", b);
}

// A sphere of radius `radius` centred at (0, centreY, 0), or one half of it (hemisphere > 0: top,
// < 0: bottom) stretched by `stretch` along y for the capsule's cylinder part.
void AddSphere(Builder& b, float radius, float halfStretch, int segments, int sphereRings) {
    const std::uint32_t base = static_cast<std::uint32_t>(b.v.size());
    const int rings = halfStretch > 0.0f ? sphereRings + 1 : sphereRings;  // capsule: duplicate equator
    for (int ring = 0; ring <= rings; ++ring) {
        int r = ring;
        float yOffset = 0.0f;
        if (halfStretch > 0.0f) {
            // rings 0..half on the top cap (offset +), half+1..rings on the bottom cap (offset −)
            const int half = sphereRings / 2;
            yOffset = ring <= half ? halfStretch : -halfStretch;
            r = ring <= half ? ring : ring - 1;
        }
        const float phi = glm::pi<float>() * static_cast<float>(r) / sphereRings;  // 0 at the top
        for (int s = 0; s <= segments; ++s) {
            const float theta = glm::two_pi<float>() * static_cast<float>(s) / segments;
            const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
            b.Add(n * radius + glm::vec3(0.0f, yOffset, 0.0f), n);
        }
    }
    const std::uint32_t stride = static_cast<std::uint32_t>(segments) + 1;
    for (int ring = 0; ring < rings; ++ring)
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = base + static_cast<std::uint32_t>(ring) * stride + static_cast<std::uint32_t>(s);
            const std::uint32_t c = a + stride;
            if (ring == 0)
                b.Tri(a, c, c + 1);
            else if (ring == rings - 1)
                b.Tri(a, c, a + 1);
            else
                b.Quad(a, c, c + 1, a + 1);
        }
}

// "Sphere", "Sphere.coarse", "Sphere.coarsest" by the number of segments round.
std::string LevelName(const char* base, int segments) {
    return std::string(base) + (segments >= kRoundSegments ? "" : segments >= kCoarseSegments ? ".coarse" : ".coarsest");
}

std::unique_ptr<Mesh> BuildSphere(int segments, int rings) {
    Builder b;
    AddSphere(b, 0.5f, 0.0f, segments, rings);
    return Finish(LevelName("Sphere", segments), b);
}

std::unique_ptr<Mesh> BuildCapsule(int segments, int rings) {
    Builder b;
    AddSphere(b, 0.5f, 0.5f, segments, rings);
    return Finish(LevelName("Capsule", segments), b);
}

void AddDisc(Builder& b, float y, float radius, float normalY, int segments) {
    const std::uint32_t centre = b.Add({0.0f, y, 0.0f}, {0.0f, normalY, 0.0f});
    const std::uint32_t first = static_cast<std::uint32_t>(b.v.size());
    for (int s = 0; s < segments; ++s) {
        const float theta = glm::two_pi<float>() * static_cast<float>(s) / segments;
        b.Add({radius * std::cos(theta), y, radius * std::sin(theta)}, {0.0f, normalY, 0.0f});
    }
    for (int s = 0; s < segments; ++s)
        b.Tri(centre, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>((s + 1) % segments));
}

std::unique_ptr<Mesh> BuildCylinder(int segments) {
    Builder b;
    for (int s = 0; s <= segments; ++s) {
        const float theta = glm::two_pi<float>() * static_cast<float>(s) / segments;
        const glm::vec3 n(std::cos(theta), 0.0f, std::sin(theta));
        b.Add(n * 0.5f + glm::vec3(0.0f, 0.5f, 0.0f), n);
        b.Add(n * 0.5f - glm::vec3(0.0f, 0.5f, 0.0f), n);
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
        b.Quad(2 * s, 2 * s + 1, 2 * s + 3, 2 * s + 2);
    AddDisc(b, 0.5f, 0.5f, 1.0f, segments);
    AddDisc(b, -0.5f, 0.5f, -1.0f, segments);
    return Finish(LevelName("Cylinder", segments), b);
}

std::unique_ptr<Mesh> BuildCone(int segments) {
    Builder b;
    // Side normals tilt up by the slope (radius 0.5 over height 1).
    const float ny = 0.5f / std::sqrt(1.25f), nr = 1.0f / std::sqrt(1.25f);
    for (int s = 0; s < segments; ++s) {
        const float t0 = glm::two_pi<float>() * static_cast<float>(s) / segments;
        const float t1 = glm::two_pi<float>() * static_cast<float>(s + 1) / segments;
        const float tm = 0.5f * (t0 + t1);
        const glm::vec3 n0(nr * std::cos(t0), ny, nr * std::sin(t0));
        const glm::vec3 n1(nr * std::cos(t1), ny, nr * std::sin(t1));
        const glm::vec3 nm(nr * std::cos(tm), ny, nr * std::sin(tm));
        const std::uint32_t a = b.Add({0.5f * std::cos(t0), -0.5f, 0.5f * std::sin(t0)}, n0);
        const std::uint32_t c = b.Add({0.5f * std::cos(t1), -0.5f, 0.5f * std::sin(t1)}, n1);
        const std::uint32_t apex = b.Add({0.0f, 0.5f, 0.0f}, nm);
        b.Tri(a, apex, c);
    }
    AddDisc(b, -0.5f, 0.5f, -1.0f, segments);
    return Finish(LevelName("Cone", segments), b);
}

std::unique_ptr<Mesh> BuildPlane() {
    Builder b;
    const glm::vec3 n(0.0f, 1.0f, 0.0f);
    b.Quad(b.Add({-0.5f, 0.0f, -0.5f}, n), b.Add({-0.5f, 0.0f, 0.5f}, n), b.Add({0.5f, 0.0f, 0.5f}, n),
           b.Add({0.5f, 0.0f, -0.5f}, n));
    return Finish("Plane", b);
}

std::unique_ptr<Mesh> BuildQuad() {
    Builder b;
    const glm::vec3 n(0.0f, 0.0f, -1.0f);
    b.Quad(b.Add({-0.5f, -0.5f, 0.0f}, n), b.Add({-0.5f, 0.5f, 0.0f}, n), b.Add({0.5f, 0.5f, 0.0f}, n),
           b.Add({0.5f, -0.5f, 0.0f}, n));
    return Finish("Quad", b);
}

}  // namespace

Mesh::Mesh(std::string name, std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices)
    : name_(std::move(name)), id_(nextMeshId++), vertices_(std::move(vertices)), indices_(std::move(indices)) {
    // Drop triangles that point past the vertices rather than read out of bounds later.
    std::vector<std::uint32_t> valid;
    valid.reserve(indices_.size());
    for (std::size_t t = 0; t + 2 < indices_.size(); t += 3)
        if (indices_[t] < vertices_.size() && indices_[t + 1] < vertices_.size() && indices_[t + 2] < vertices_.size())
            valid.insert(valid.end(), {indices_[t], indices_[t + 1], indices_[t + 2]});
    indices_ = std::move(valid);
    if (!vertices_.empty()) {
        boundsMin_ = boundsMax_ = vertices_.front().position;
        for (const MeshVertex& v : vertices_) {
            boundsMin_ = glm::min(boundsMin_, v.position);
            boundsMax_ = glm::max(boundsMax_, v.position);
        }
    }
}

void Mesh::SetCoarser(const Mesh* coarser, float error) {
    coarser_ = coarser != this ? coarser : nullptr;
    coarserError_ = std::max(error, 0.0f);
}

void Mesh::SetCoarser(const Mesh* coarser) { SetCoarser(coarser, 0.05f * 0.5f * glm::length(boundsMax_ - boundsMin_)); }

namespace {

// How far a sphere of diameter 1 made of `segments` × `rings` quads strays from the true one at most
// (the middle of a quad, inside the surface).
float SphereError(int segments, int rings) {
    return 0.5f * (1.0f - std::cos(glm::pi<float>() / static_cast<float>(segments)) *
                              std::cos(glm::pi<float>() / (2.0f * static_cast<float>(rings))));
}

// How far a quarter circle of radius 1 cut into `facets` chords strays from the arc.
float ArcError(int facets) { return 1.0f - std::cos(glm::quarter_pi<float>() / static_cast<float>(facets)); }

// A shape at three levels of detail, built together on first use and kept for the process.
struct Levels {
    std::unique_ptr<Mesh> fine, coarse, coarsest;
    Levels(std::unique_ptr<Mesh> f, std::unique_ptr<Mesh> c, std::unique_ptr<Mesh> cc, float fineToCoarse,
           float coarseToCoarsest)
        : fine(std::move(f)), coarse(std::move(c)), coarsest(std::move(cc)) {
        fine->SetCoarser(coarse.get(), fineToCoarse);
        coarse->SetCoarser(coarsest.get(), coarseToCoarsest);
    }
};

Levels RoundLevels(std::unique_ptr<Mesh> (*build)(int), float (*error)(int)) {
    // The finer shape lies on the true one at the coarser's vertices and no farther out than it:
    // the coarser strays from it by at most its own error against the true shape.
    return Levels(build(kRoundSegments), build(kCoarseSegments), build(kCoarsestSegments), error(kCoarseSegments),
                  error(kCoarsestSegments));
}

Levels SphereLevels(std::unique_ptr<Mesh> (*build)(int, int)) {
    return Levels(build(kRoundSegments, kSphereRings), build(kCoarseSegments, kCoarseRings),
                  build(kCoarsestSegments, kCoarsestRings), SphereError(kCoarseSegments, kCoarseRings),
                  SphereError(kCoarsestSegments, kCoarsestRings));
}

}  // namespace

// Primitives live for the whole process (function-local statics; GPU copies are the back end's).
const Mesh& Mesh::Box() {
    static const std::unique_ptr<Mesh> m = BuildBox();
    return *m;
}
const Mesh& Mesh::RoundedBox(float radius) {
    static std::mutex lock;
    static std::map<int, Levels> byRadius;  // keyed by radius in thousandths
    const float r = std::clamp(radius, 0.01f, 0.5f);
    const int key = static_cast<int>(std::lround(r * 1000.0f));
    std::lock_guard guard(lock);
    auto it = byRadius.find(key);
    if (it == byRadius.end()) {
        const float k = static_cast<float>(key) / 1000.0f;
        // Four facets round each edge, then two, then one (the cut).
        it = byRadius
                 .emplace(key, Levels(BuildRoundedBox(k, 2), BuildRoundedBox(k, 1), BuildChamferedBox(k),
                                      k * ArcError(2), k * ArcError(1)))
                 .first;
    }
    return *it->second.fine;
}
const Mesh& Mesh::Sphere() {
    static const Levels m = SphereLevels(BuildSphere);
    return *m.fine;
}
const Mesh& Mesh::Cylinder() {
    static const Levels m = RoundLevels(BuildCylinder, Sagitta);
    return *m.fine;
}
const Mesh& Mesh::Capsule() {
    static const Levels m = SphereLevels(BuildCapsule);
    return *m.fine;
}
const Mesh& Mesh::Cone() {
    static const Levels m = RoundLevels(BuildCone, Sagitta);
    return *m.fine;
}
const Mesh& Mesh::Plane() {
    static const std::unique_ptr<Mesh> m = BuildPlane();
    return *m;
}
const Mesh& Mesh::Quad() {
    static const std::unique_ptr<Mesh> m = BuildQuad();
    return *m;
}

}  // namespace engine
