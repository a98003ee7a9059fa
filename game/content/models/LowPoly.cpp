#include "game/content/models/LowPoly.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/constants.hpp>

namespace game::content::lowpoly {

namespace {

using engine::Mesh;
using engine::MeshVertex;

struct Builder {
    std::vector<MeshVertex> v;
    std::vector<std::uint32_t> i;
    // Never merges equal positions: a corner where two flat faces meet needs one vertex per face,
    // each with its own normal, or the edge would shade round.
    std::uint32_t Add(glm::vec3 p, glm::vec3 n) {
        v.push_back({p, n});
        return static_cast<std::uint32_t>(v.size() - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) { i.insert(i.end(), {a, b, c}); }
    // Corners must go round the outline, since the split runs along a-c; a crossed order would
    // give overlapping triangles.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
};

// Winds every triangle the way the engine's primitives are wound: counter-clockwise on screen when
// seen from the side its vertex normals point to (our world is left-handed).
std::unique_ptr<Mesh> Finish(std::string name, Builder& b) {
    for (std::size_t t = 0; t + 2 < b.i.size(); t += 3) {
        const glm::vec3 p0 = b.v[b.i[t]].position, p1 = b.v[b.i[t + 1]].position,
                        p2 = b.v[b.i[t + 2]].position;
        const glm::vec3 n = b.v[b.i[t]].normal + b.v[b.i[t + 1]].normal + b.v[b.i[t + 2]].normal;
        // The summed normals stand for the face's outward side. In a top cap, edges +x then +z
        // cross to -y, against the +y normal, so the order stays; the same order in a bottom cap
        // agrees with its -y normal and is swapped. A zero-area triangle gives 0 and is left
        // alone.
        if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) > 0.0f) std::swap(b.i[t + 1], b.i[t + 2]);
    }
    // Moves the arrays out, so the builder is spent after this call.
    return std::make_unique<Mesh>(std::move(name), std::move(b.v), std::move(b.i));
}

// Angle 0 is +x and a quarter turn is +z. With r = 1 and y = 0 the result doubles as a unit
// direction for normals.
glm::vec3 OnCircle(float r, float theta, float y) {
    return {r * std::cos(theta), y, r * std::sin(theta)};
}

void Disc(Builder& b, int sides, float y, float ny) {
    const glm::vec3 n(0.0f, ny, 0.0f);
    const std::uint32_t c = b.Add({0.0f, y, 0.0f}, n);
    const std::uint32_t first = static_cast<std::uint32_t>(b.v.size());
    for (int s = 0; s < sides; ++s)
        b.Add(OnCircle(0.5f, glm::two_pi<float>() * static_cast<float>(s) / sides, y), n);
    // The modulo closes the fan: with 6 sides, the last wedge joins rim points 5 and 0.
    for (int s = 0; s < sides; ++s)
        b.Tri(c, first + static_cast<std::uint32_t>(s), first + static_cast<std::uint32_t>((s + 1) % sides));
}

std::unique_ptr<Mesh> BuildPrism(int sides) {
    Builder b;
    const float step = glm::two_pi<float>() / static_cast<float>(sides);
    for (int s = 0; s < sides; ++s) {
        const float t0 = step * static_cast<float>(s), t1 = t0 + step;
        // The direction at the middle angle is perpendicular to the flat side: side 0 of a hexagon
        // spans 0 to 60 degrees, so its normal points at 30.
        const glm::vec3 n = OnCircle(1.0f, 0.5f * (t0 + t1), 0.0f);
        // Add returns the index it made, so the quad is right in whichever order the compiler
        // evaluates these arguments; just the storage order of the vertices may differ.
        b.Quad(b.Add(OnCircle(0.5f, t0, 0.5f), n), b.Add(OnCircle(0.5f, t0, -0.5f), n),
               b.Add(OnCircle(0.5f, t1, -0.5f), n), b.Add(OnCircle(0.5f, t1, 0.5f), n));
    }
    Disc(b, sides, 0.5f, 1.0f);
    Disc(b, sides, -0.5f, -1.0f);
    return Finish("Prism" + std::to_string(sides), b);
}

std::unique_ptr<Mesh> BuildPyramid(int sides) {
    Builder b;
    const float step = glm::two_pi<float>() / static_cast<float>(sides);
    for (int s = 0; s < sides; ++s) {
        const float t0 = step * static_cast<float>(s), t1 = t0 + step;
        const glm::vec3 a = OnCircle(0.5f, t0, -0.5f), c = OnCircle(0.5f, t1, -0.5f), apex(0.0f, 0.5f, 0.0f);
        glm::vec3 n = glm::normalize(glm::cross(c - a, apex - a));
        // The cross product may point inwards, and Finish would then wind the face to be seen from
        // inside, so it is turned to agree with the side's outward direction.
        if (glm::dot(n, OnCircle(1.0f, 0.5f * (t0 + t1), 0.0f)) < 0.0f) n = -n;
        b.Tri(b.Add(a, n), b.Add(c, n), b.Add(apex, n));
    }
    Disc(b, sides, -0.5f, -1.0f);
    return Finish("Pyramid" + std::to_string(sides), b);
}

std::unique_ptr<Mesh> BuildLowSphere(int segments, int rings) {
    Builder b;
    for (int ring = 0; ring <= rings; ++ring) {
        const float phi = glm::pi<float>() * static_cast<float>(ring) / rings;
        for (int s = 0; s <= segments; ++s) {
            const float theta = glm::two_pi<float>() * static_cast<float>(s) / segments;
            const glm::vec3 n(std::sin(phi) * std::cos(theta), std::cos(phi),
                              std::sin(phi) * std::sin(theta));
            b.Add(n * 0.5f, n);
        }
    }
    for (int ring = 0; ring < rings; ++ring)
        for (int s = 0; s < segments; ++s) {
            const auto a = static_cast<std::uint32_t>(ring * (segments + 1) + s);
            const auto c = static_cast<std::uint32_t>((ring + 1) * (segments + 1) + s);
            if (ring != 0) b.Tri(a, c, a + 1);
            if (ring != rings - 1) b.Tri(a + 1, c, c + 1);
        }
    return Finish(segments >= 8 ? "LowSphere" : "LowSphere.coarse", b);
}

// A tube of `sides` around a path of points (closed or open), smooth normals round the tube.
void Tube(Builder& b, const std::vector<glm::vec3>& path, float radius, int sides, bool closed) {
    const std::size_t n = path.size();
    const auto first = static_cast<std::uint32_t>(b.v.size());
    for (std::size_t k = 0; k < n; ++k) {
        // The tangent spans both neighbours; a closed path wraps round, an open end uses its
        // single neighbour. The path needs at least two points, and prev and next must differ, or
        // normalize divides by zero.
        const glm::vec3 prev = path[k == 0 ? (closed ? n - 1 : 0) : k - 1];
        const glm::vec3 next = path[k + 1 == n ? (closed ? 0 : n - 1) : k + 1];
        const glm::vec3 tangent = glm::normalize(next - prev);
        // The path winds round y: the outward direction is the point's own radial direction.
        glm::vec3 out(path[k].x, 0.0f, path[k].z);
        out = glm::length(out) > 1e-5f ? glm::normalize(out) : glm::vec3(1.0f, 0.0f, 0.0f);
        // Makes the cross-section square to the path. It matters at a coil's open ends, where the
        // one-sided tangent leans about 22 degrees inwards and is not perpendicular to the radial
        // direction.
        out = glm::normalize(out - tangent * glm::dot(out, tangent));
        const glm::vec3 up = glm::cross(tangent, out);
        for (int s = 0; s < sides; ++s) {
            const float t = glm::two_pi<float>() * static_cast<float>(s) / static_cast<float>(sides);
            const glm::vec3 nrm = out * std::cos(t) + up * std::sin(t);
            b.Add(path[k] + nrm * radius, nrm);
        }
    }
    // A closed path has one more band, joining the last point to the first; an open one gets no
    // end caps.
    const std::size_t segs = closed ? n : n - 1;
    for (std::size_t k = 0; k < segs; ++k) {
        const std::size_t k1 = (k + 1) % n;
        for (int s = 0; s < sides; ++s) {
            const auto s1 = static_cast<std::uint32_t>((s + 1) % sides);
            const auto su = static_cast<std::uint32_t>(s);
            b.Quad(first + static_cast<std::uint32_t>(k) * sides + su,
                   first + static_cast<std::uint32_t>(k1) * sides + su,
                   first + static_cast<std::uint32_t>(k1) * sides + s1,
                   first + static_cast<std::uint32_t>(k) * sides + s1);
        }
    }
}

// 12 segments round and 5 sides; the coarse versions (drawn small on screen) 8 and 4, 6 and 3.
std::unique_ptr<Mesh> BuildRing(float tube, int segments, int sides) {
    Builder b;
    std::vector<glm::vec3> path;
    for (int s = 0; s < segments; ++s)
        path.push_back(OnCircle(0.5f - tube, glm::two_pi<float>() * static_cast<float>(s) / segments, 0.0f));
    Tube(b, path, tube, sides, true);
    return Finish(segments >= 12 ? "Ring" : segments >= 8 ? "Ring.coarse" : "Ring.coarsest", b);
}

// How far a ring of `segments` × `sides` strays inside the true torus (outer diameter 1), and so
// inside any finer ring.
float RingError(float tube, int segments, int sides) {
    const float pi = glm::pi<float>();
    return (0.5f - tube) * (1.0f - std::cos(pi / static_cast<float>(segments))) +
           tube * (1.0f - std::cos(pi / static_cast<float>(sides)));
}

constexpr float kCoilTube = 0.07f;

// `perTurn` path points a turn, a tube of `sides`: 8 and 4, coarse 6 and 3.
std::unique_ptr<Mesh> BuildCoil(int turns, int perTurn, int sides) {
    Builder b;
    std::vector<glm::vec3> path;
    const int steps = turns * perTurn;
    for (int k = 0; k <= steps; ++k) {
        const float f = static_cast<float>(k) / static_cast<float>(steps);
        const float theta = glm::two_pi<float>() * static_cast<float>(turns) * f;
        path.push_back(OnCircle(0.5f - kCoilTube, theta, -0.5f + kCoilTube + f * (1.0f - 2.0f * kCoilTube)));
    }
    Tube(b, path, kCoilTube, sides, false);
    return Finish("Coil" + std::to_string(turns) + (perTurn >= 8 ? "" : ".coarse"), b);
}

std::unique_ptr<Mesh> BuildGear(int teeth) {
    Builder b;
    // The outline: per tooth a root and a tip pair of points, walked round y.
    std::vector<glm::vec2> outline;
    const float step = glm::two_pi<float>() / static_cast<float>(teeth);
    for (int t = 0; t < teeth; ++t) {
        const float a = step * static_cast<float>(t);
        // Pairs are (fraction of the tooth step, radius). With 8 teeth a step is 45 degrees: the
        // tip spans 8.1 to 22.5 degrees, and the root runs from 30.6 to the next tooth at 45.
        const float fractions[4][2] = {{0.0f, 0.39f}, {0.18f, 0.5f}, {0.5f, 0.5f}, {0.68f, 0.39f}};
        for (const auto& f : fractions)
            outline.emplace_back(f[1] * std::cos(a + f[0] * step), f[1] * std::sin(a + f[0] * step));
    }
    const std::size_t n = outline.size();
    for (std::size_t k = 0; k < n; ++k) {
        const glm::vec2 p0 = outline[k], p1 = outline[(k + 1) % n];
        const glm::vec2 e = p1 - p0;
        glm::vec3 nrm = glm::normalize(glm::vec3(e.y, 0.0f, -e.x));
        // p0 + p1 points towards the edge's midpoint. The outline's angle always increases round
        // the axis, so outward normals agree with that direction, on the sloping flanks too.
        if (glm::dot(nrm, glm::vec3(p0.x + p1.x, 0.0f, p0.y + p1.y)) < 0.0f) nrm = -nrm;
        b.Quad(b.Add({p0.x, 0.5f, p0.y}, nrm), b.Add({p0.x, -0.5f, p0.y}, nrm),
               b.Add({p1.x, -0.5f, p1.y}, nrm), b.Add({p1.x, 0.5f, p1.y}, nrm));
    }
    for (float y : {0.5f, -0.5f}) {
        const glm::vec3 nrm(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f);
        const std::uint32_t c = b.Add({0.0f, y, 0.0f}, nrm);
        const auto first = static_cast<std::uint32_t>(b.v.size());
        for (const glm::vec2& p : outline) b.Add({p.x, y, p.y}, nrm);
        // A fan from the centre covers the teeth without overlap because a ray from the axis
        // crosses the outline once.
        for (std::size_t k = 0; k < n; ++k)
            b.Tri(c, first + static_cast<std::uint32_t>(k), first + static_cast<std::uint32_t>((k + 1) % n));
    }
    return Finish("Gear" + std::to_string(teeth), b);
}

// The ring between the square of half side 0.5 and a centred rectangle of half sides `inner`, at
// height y, facing up: eight triangles, no T-junction (neighbouring quads share whole edges).
void SquareRing(Builder& b, glm::vec2 inner, float y) {
    const glm::vec3 n(0.0f, 1.0f, 0.0f);
    const glm::vec2 corners[4] = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
    std::uint32_t outer[4], hole[4];
    for (int k = 0; k < 4; ++k) {
        outer[k] = b.Add({0.5f * corners[k].x, y, 0.5f * corners[k].y}, n);
        hole[k] = b.Add({inner.x * corners[k].x, y, inner.y * corners[k].y}, n);
    }
    for (int k = 0; k < 4; ++k) b.Quad(outer[k], outer[(k + 1) % 4], hole[(k + 1) % 4], hole[k]);
}

std::unique_ptr<Mesh> BuildFrame(glm::vec2 hole) {
    Builder b;
    SquareRing(b, 0.5f * hole, 0.0f);
    return Finish("Frame", b);
}

// engine::Mesh::Box()'s faces but the top one (its vertices and triangles copied), and a top with the hole.
std::unique_ptr<Mesh> BuildBoxOpenTop(glm::vec2 hole) {
    Builder b;
    const Mesh& box = Mesh::Box();
    const auto vertices = box.vertices();
    const auto indices = box.indices();
    constexpr std::uint32_t kSkipped = ~0u;
    std::vector<std::uint32_t> remap(vertices.size(), kSkipped);
    for (std::size_t k = 0; k < vertices.size(); ++k)
        if (vertices[k].normal.y <= 0.5f) remap[k] = b.Add(vertices[k].position, vertices[k].normal);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        if (remap[indices[t]] != kSkipped)
            b.Tri(remap[indices[t]], remap[indices[t + 1]], remap[indices[t + 2]]);
    SquareRing(b, 0.5f * hole, 0.5f);
    return Finish("BoxOpenTop", b);
}

// Hole sizes in thousandths of the side, rounded down so the hole never grows past what was asked.
std::pair<int, int> HoleKey(glm::vec2 hole) {
    const glm::vec2 h = glm::clamp(hole, glm::vec2(0.0f), glm::vec2(0.98f));
    return {static_cast<int>(std::floor(h.x * 1000.0f)), static_cast<int>(std::floor(h.y * 1000.0f))};
}

template <class Key, class Make>
Mesh& Cached(std::map<Key, std::unique_ptr<Mesh>>& cache, Key key, Make make) {
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, make()).first;
    return *it->second;
}

// How far a regular polygon of `sides` (circumscribed radius 0.5) strays inside its circle, and so
// inside any finer polygon on the same circle.
float PolygonError(int sides) { return 0.5f * (1.0f - std::cos(glm::pi<float>() / static_cast<float>(sides))); }

}  // namespace

// Meshes live for the whole process, like the engine's primitives (models are built on the main thread).
const Mesh& Prism(int sides) {
    static std::map<int, std::unique_ptr<Mesh>> cache;
    const int n = std::clamp(sides, 3, 16);
    return Cached(cache, n, [n] {
        auto fine = BuildPrism(n);
        // Eight sides and more step down two at a time, to six (flat-shaded: the facets are the look
        // up close, and far away nobody counts them).
        if (n >= 8) fine->SetCoarser(&Prism(n - 2), PolygonError(n - 2));
        return fine;
    });
}

const Mesh& Pyramid(int sides) {
    static std::map<int, std::unique_ptr<Mesh>> cache;
    const int n = std::clamp(sides, 3, 16);
    return Cached(cache, n, [n] { return BuildPyramid(n); });
}

const Mesh& LowSphere() {
    static const std::unique_ptr<Mesh> coarse = BuildLowSphere(6, 4);
    static const std::unique_ptr<Mesh> m = [] {
        auto fine = BuildLowSphere(8, 6);
        // The middle of a quad, the farthest from the true sphere: 0.054 at 8 × 6, 0.100 at 6 × 4.
        const auto error = [](int segments, int rings) {
            const float pi = glm::pi<float>();
            return 0.5f * (1.0f - std::cos(pi / static_cast<float>(segments)) *
                                      std::cos(pi / (2.0f * static_cast<float>(rings))));
        };
        fine->SetCoarser(coarse.get(), error(6, 4));
        return fine;
    }();
    return *m;
}

const Mesh& Ring(float tube) {
    static std::map<int, std::unique_ptr<Mesh>> coarsest;
    static std::map<int, std::unique_ptr<Mesh>> coarse;  // the renderer's versions for small rings
    static std::map<int, std::unique_ptr<Mesh>> cache;
    const int key = static_cast<int>(std::lround(std::clamp(tube, 0.03f, 0.25f) * 1000.0f));
    return Cached(cache, key, [key] {
        const float t = static_cast<float>(key) / 1000.0f;
        auto fine = BuildRing(t, 12, 5);
        const Mesh& least = Cached(coarsest, key, [t] { return BuildRing(t, 6, 3); });
        Mesh& middle = Cached(coarse, key, [t] { return BuildRing(t, 8, 4); });
        middle.SetCoarser(&least, RingError(t, 6, 3));
        fine->SetCoarser(&middle, RingError(t, 8, 4));
        return fine;
    });
}

const Mesh& Gear(int teeth) {
    static std::map<int, std::unique_ptr<Mesh>> cache;
    const int n = std::clamp(teeth, 4, 16);
    return Cached(cache, n, [n] { return BuildGear(n); });
}

const Mesh& Coil(int turns) {
    static std::map<int, std::unique_ptr<Mesh>> coarse;
    static std::map<int, std::unique_ptr<Mesh>> cache;
    const int n = std::clamp(turns, 2, 8);
    return Cached(cache, n, [n] {
        auto fine = BuildCoil(n, 8, 4);
        // The path's chords and the tube's sides both cut in: 0.033 + 0.021 fine, 0.058 + 0.035 coarse.
        const float pi = glm::pi<float>(), path = 0.5f - kCoilTube;
        const auto error = [&](int perTurn, int sides) {
            return path * (1.0f - std::cos(pi / static_cast<float>(perTurn))) +
                   kCoilTube * (1.0f - std::cos(pi / static_cast<float>(sides)));
        };
        fine->SetCoarser(&Cached(coarse, n, [n] { return BuildCoil(n, 6, 3); }), error(6, 3));
        return fine;
    });
}

const Mesh& Frame(glm::vec2 hole) {
    static std::map<std::pair<int, int>, std::unique_ptr<Mesh>> cache;
    const auto key = HoleKey(hole);
    return Cached(cache, key, [key] { return BuildFrame(glm::vec2(key.first, key.second) / 1000.0f); });
}

const Mesh& BoxOpenTop(glm::vec2 hole) {
    static std::map<std::pair<int, int>, std::unique_ptr<Mesh>> cache;
    const auto key = HoleKey(hole);
    return Cached(cache, key, [key] { return BuildBoxOpenTop(glm::vec2(key.first, key.second) / 1000.0f); });
}

}  // namespace game::content::lowpoly
