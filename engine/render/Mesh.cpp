#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include <glm/gtc/constants.hpp>

namespace engine {
namespace {

std::atomic<std::uint32_t> nextMeshId{0};

constexpr int kFineSegments = 16;
constexpr int kRoundSegments = kFineSegments;  // around a cylinder, cone, sphere or capsule: low-poly but round
constexpr int kSphereRings = 10;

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

std::unique_ptr<Mesh> Finish(const char* name, Builder& b) {
    FixWinding(b);
    return std::make_unique<Mesh>(name, std::move(b.v), std::move(b.i));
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
std::unique_ptr<Mesh> BuildRoundedBox(float r, int kBevel = 2) {  // kBevel: grid steps across one rounded edge
    std::vector<float> coords;
    for (int j = 0; j <= kBevel; ++j) coords.push_back(-0.5f + r * static_cast<float>(j) / kBevel);
    for (int j = kBevel; j >= 0; --j) coords.push_back(0.5f - r * static_cast<float>(j) / kBevel);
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
    return Finish(kBevel == 2 ? "RoundedBox" : "RoundedBox.coarse", b);
}

// A sphere of radius `radius` centred at (0, centreY, 0), or one half of it (hemisphere > 0: top,
// < 0: bottom) stretched by `stretch` along y for the capsule's cylinder part.
void AddSphere(Builder& b, float radius, float halfStretch, int segments = kRoundSegments,
               int sphereRings = kSphereRings) {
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

std::unique_ptr<Mesh> BuildSphere(int segments = kRoundSegments, int rings = kSphereRings) {
    Builder b;
    AddSphere(b, 0.5f, 0.0f, segments, rings);
    return Finish(segments == kRoundSegments ? "Sphere" : "Sphere.coarse", b);
}

std::unique_ptr<Mesh> BuildCapsule(int segments = kRoundSegments, int rings = kSphereRings) {
    Builder b;
    AddSphere(b, 0.5f, 0.5f, segments, rings);
    return Finish(segments == kRoundSegments ? "Capsule" : "Capsule.coarse", b);
}

// Coarse versions: half the segments round and fewer rings (a quarter of the triangles or so).
constexpr int kCoarseSegments = 8;
constexpr int kCoarseRings = 6;

void AddDisc(Builder& b, float y, float radius, float normalY, int segments = kRoundSegments) {
    const std::uint32_t centre = b.Add({0.0f, y, 0.0f}, {0.0f, normalY, 0.0f});
    const std::uint32_t first = static_cast<std::uint32_t>(b.v.size());
    for (int s = 0; s < segments; ++s) {
        const float theta = glm::two_pi<float>() * static_cast<float>(s) / segments;
        b.Add({radius * std::cos(theta), y, radius * std::sin(theta)}, {0.0f, normalY, 0.0f});
    }
    for (int s = 0; s < segments; ++s)
        b.Tri(centre, first + static_cast<std::uint32_t>(s),
              first + static_cast<std::uint32_t>((s + 1) % segments));
}

std::unique_ptr<Mesh> BuildCylinder(int segments = kRoundSegments) {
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
    return Finish(segments == kFineSegments ? "Cylinder" : "Cylinder.coarse", b);
}

std::unique_ptr<Mesh> BuildCone() {
    Builder b;
    // Side normals tilt up by the slope (radius 0.5 over height 1).
    const float ny = 0.5f / std::sqrt(1.25f), nr = 1.0f / std::sqrt(1.25f);
    for (int s = 0; s < kRoundSegments; ++s) {
        const float t0 = glm::two_pi<float>() * static_cast<float>(s) / kRoundSegments;
        const float t1 = glm::two_pi<float>() * static_cast<float>(s + 1) / kRoundSegments;
        const float tm = 0.5f * (t0 + t1);
        const glm::vec3 n0(nr * std::cos(t0), ny, nr * std::sin(t0));
        const glm::vec3 n1(nr * std::cos(t1), ny, nr * std::sin(t1));
        const glm::vec3 nm(nr * std::cos(tm), ny, nr * std::sin(tm));
        const std::uint32_t a = b.Add({0.5f * std::cos(t0), -0.5f, 0.5f * std::sin(t0)}, n0);
        const std::uint32_t c = b.Add({0.5f * std::cos(t1), -0.5f, 0.5f * std::sin(t1)}, n1);
        const std::uint32_t apex = b.Add({0.0f, 0.5f, 0.0f}, nm);
        b.Tri(a, apex, c);
    }
    AddDisc(b, -0.5f, 0.5f, -1.0f);
    return Finish("Cone", b);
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

// Primitives live for the whole process (function-local statics; GPU copies are the back end's).
const Mesh& Mesh::Box() {
    static const std::unique_ptr<Mesh> m = BuildBox();
    return *m;
}
const Mesh& Mesh::RoundedBox(float radius) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<Mesh>> byRadius;  // keyed by radius in thousandths
    const float r = std::clamp(radius, 0.01f, 0.5f);
    const int key = static_cast<int>(std::lround(r * 1000.0f));
    static std::map<int, std::unique_ptr<Mesh>> coarse;    // one grid step across each rounded edge
    std::lock_guard guard(lock);
    auto it = byRadius.find(key);
    if (it == byRadius.end()) {
        it = byRadius.emplace(key, BuildRoundedBox(static_cast<float>(key) / 1000.0f)).first;
        auto c = BuildRoundedBox(static_cast<float>(key) / 1000.0f, 1);
        it->second->SetCoarser(c.get());
        coarse.emplace(key, std::move(c));
    }
    return *it->second;
}
namespace {
// A primitive and its coarse version, built together on first use.
std::unique_ptr<Mesh> WithCoarser(std::unique_ptr<Mesh> fine, std::unique_ptr<Mesh>& coarse, std::unique_ptr<Mesh> made) {
    coarse = std::move(made);
    fine->SetCoarser(coarse.get());
    return fine;
}
}  // namespace
const Mesh& Mesh::Sphere() {
    static std::unique_ptr<Mesh> coarse;
    static const std::unique_ptr<Mesh> m = WithCoarser(BuildSphere(), coarse, BuildSphere(kCoarseSegments, kCoarseRings));
    return *m;
}
const Mesh& Mesh::Cylinder() {
    static std::unique_ptr<Mesh> coarse;
    static const std::unique_ptr<Mesh> m = WithCoarser(BuildCylinder(), coarse, BuildCylinder(kCoarseSegments));
    return *m;
}
const Mesh& Mesh::Capsule() {
    static std::unique_ptr<Mesh> coarse;
    static const std::unique_ptr<Mesh> m = WithCoarser(BuildCapsule(), coarse, BuildCapsule(kCoarseSegments, kCoarseRings));
    return *m;
}
const Mesh& Mesh::Cone() {
    static const std::unique_ptr<Mesh> m = BuildCone();
    return *m;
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
