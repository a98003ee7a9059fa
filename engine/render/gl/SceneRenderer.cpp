#include "engine/render/gl/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OutlineHighlight.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/GlFunctions.h"
#include "engine/render/gl/Shaders.h"

namespace engine::gl {
namespace {

// Width of the depth field at the bottom of a sort key. DrawItems shifts a key right by this
// amount to drop the depth and compare the rest.
constexpr int kDepthBits = 24;
constexpr std::uint64_t kDepthMask = (1ull << kDepthBits) - 1;

// Non-negative floats order like their bit patterns; keep the top 24 bits.
std::uint64_t DepthBits(float depth, bool farFirst) {
    // Negative depths become 0, since a set sign bit would place them after the positive ones.
    depth = std::max(depth, 0.0f);
    std::uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    // Depth 1.0 is 0x3F800000 and gives 0x3F8000; 2.0 gives 0x400000, so nearer sorts first. The 8
    // dropped mantissa bits make almost equal depths tie.
    std::uint64_t d = bits >> (32 - kDepthBits);
    // Subtracting from the mask reverses the order: 1.0 gives 0xC07FFF and 2.0 gives 0xBFFFFF, so
    // the farther one comes first in an ascending sort.
    return farFirst ? (kDepthMask - d) : d;
}

// Packs pass into bits 60-63, program into 56-59, mesh id into 32-55 and depth into 0-23. Depth
// sits lowest, so it orders items only within the same pass, program and mesh; that keeps copies
// of a mesh adjacent for instancing. Pass and program must stay below 16 or they spill out of
// their fields, and RenderCamera reads them back with the same shifts.
std::uint64_t MakeKey(std::uint64_t pass, std::uint64_t program, std::uint32_t mesh, float depth, bool farFirst) {
    return (pass << 60) | (program << 56) | (static_cast<std::uint64_t>(mesh & 0xFFFFFFu) << (kDepthBits + 8)) |
           DepthBits(depth, farFirst);
}

// Layer 3 with mask 8 gives (8 >> 3) & 1 = 1, so the object is seen. Masking the layer with 31
// keeps the shift within the 32 bits of the mask, beyond which it would be undefined.
bool OnLayer(const GameObject& go, std::uint32_t mask) { return (mask >> (go.layer() & 31)) & 1u; }

// How far, in screen pixels, a coarser version may stray from the mesh it stands for at most (the
// stated errors are bounds: the outline strays less almost everywhere). At four pixels a sphere with
// half its segments takes over below about 37 pixels of radius, a rounded box's two-facet edges
// (smooth normals: only the outline shows them) below about 350 pixels of side.
constexpr float kLodErrorPixels = 4.0f;
// The same in shadow-map texels (the soft 2 × 2 filter blurs over about one).
constexpr float kShadowErrorTexels = 1.0f;
// How far an outline's hull may stray inside the mesh it surrounds, as a fraction of the width.
constexpr float kOutlineHullError = 0.5f;
// Casters whose bounding radius is under this many texels leave no mark the filter would show.
constexpr float kShadowMinTexels = 0.5f;
// An opaque mesh whose bounding circle on screen has a radius over this share of the viewport's
// height is drawn after the other opaque meshes (see kBackdrop).
constexpr float kBackdropScreenShare = 0.25f;
// A level-of-detail chain is walked this far at most (guards against a chain that loops).
constexpr int kMaxLevels = 4;

float MaxScale(const glm::mat4& model) {
    return std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])), glm::length(glm::vec3(model[2]))});
}

float BoundingRadius(const Mesh& mesh, float scale) { return 0.5f * glm::length(mesh.boundsMax() - mesh.boundsMin()) * scale; }

// The coarsest version of `mesh` whose accumulated error stays within `allowed` (mesh units).
const Mesh& CoarsestWithin(const Mesh& mesh, float allowed) {
    const Mesh* m = &mesh;
    float spent = 0.0f;
    for (int k = 0; k < kMaxLevels; ++k) {
        const Mesh* c = m->coarser();
        if (!c || c->indices().empty() || spent + m->coarserError() > allowed) break;
        spent += m->coarserError();
        m = c;
    }
    return *m;
}

// The shadow a many-piece object casts in place of its pieces: a unit box (centred on the origin)
// with its four upright edges cut at a quarter of the side, between a box's and a disc's footprint.
// Without its bottom: every ray through a convex solid crosses its surface twice, so the top and
// the sides cover the whole shadow from any side. 22 triangles; depth only, the normals are unused.
const Mesh& ShadowBlob() {
    static const Mesh blob = [] {
        std::vector<MeshVertex> v;
        const glm::vec2 ring[8] = {{0.5f, 0.25f},  {0.25f, 0.5f},  {-0.25f, 0.5f}, {-0.5f, 0.25f},
                                   {-0.5f, -0.25f}, {-0.25f, -0.5f}, {0.25f, -0.5f}, {0.5f, -0.25f}};
        for (float y : {0.5f, -0.5f})
            for (const glm::vec2& p : ring) v.push_back({{p.x, y, p.y}, {0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f}});
        std::vector<std::uint32_t> i;
        for (std::uint32_t k = 0; k < 8; ++k) {
            const std::uint32_t n = (k + 1) % 8;
            i.insert(i.end(), {k, n, 8 + n, k, 8 + n, 8 + k});  // the side
        }
        for (std::uint32_t k = 1; k + 1 < 8; ++k) i.insert(i.end(), {0, k, k + 1});  // the top
        return Mesh("ShadowBlob", std::move(v), std::move(i));
    }();
    return blob;
}

}  // namespace

DrawProfileHook drawProfile = nullptr;

// Makes no GL calls; the GL objects come from Init and later uploads. The device is kept by
// reference and must outlive the renderer.
SceneRenderer::SceneRenderer(GlDevice& device) : device_(device), gl_(device.functions()) {}

// Needs the GL context current, as it deletes GL objects. Ids that are still zero are skipped,
// which covers an Init that stopped at a failed shader.
SceneRenderer::~SceneRenderer() {
    // The vector is indexed by mesh id, so it can hold gaps for ids that were not uploaded; their
    // names are zero.
    for (GpuMesh& m : meshes_) {
        if (m.vao) gl_.DeleteVertexArrays(1, &m.vao);
        if (m.vbo) gl_.DeleteBuffers(1, &m.vbo);
        if (m.ibo) gl_.DeleteBuffers(1, &m.ibo);
    }
    for (std::uint32_t p : programs_)
        if (p) gl_.DeleteProgram(p);
    if (instanceVbo_) gl_.DeleteBuffers(1, &instanceVbo_);
    if (particleVbo_) gl_.DeleteBuffers(1, &particleVbo_);
    if (particleVao_) gl_.DeleteVertexArrays(1, &particleVao_);
    if (emptyVao_) gl_.DeleteVertexArrays(1, &emptyVao_);
    if (shadowFbo_) gl_.DeleteFramebuffers(1, &shadowFbo_);
    if (shadowTexture_) gl_.DeleteTextures(1, &shadowTexture_);
}

bool SceneRenderer::Init(std::string& error) {
    struct Source {
        const char* name;
        const char* vertex;
        const char* fragment;
    };
    const std::string glitchVertex = std::string(shaders::kGlitchDefine) + shaders::kMeshVertex;
    const Source sources[kProgramCount] = {
        {"lit", shaders::kMeshVertex, shaders::kLitFragment},
        {"unlit", shaders::kMeshVertex, shaders::kUnlitFragment},
        {"hologram", glitchVertex.c_str(), shaders::kHologramFragment},
        {"shadow", shaders::kShadowVertex, shaders::kShadowFragment},
        {"particle", shaders::kParticleVertex, shaders::kParticleFragment},
        {"sky", shaders::kSkyVertex, shaders::kSkyFragment},
        {"lit glitch", glitchVertex.c_str(), shaders::kLitFragment},
        {"unlit glitch", glitchVertex.c_str(), shaders::kUnlitFragment},
    };
    for (int p = 0; p < kProgramCount; ++p) {
        programs_[p] = device_.CompileProgram(sources[p].name, sources[p].vertex, sources[p].fragment);
        if (!programs_[p]) {
            error = std::string("the ") + sources[p].name + " shader does not build on \"" + device_.versionText() +
                    "\" (see the log).";
            return false;
        }
        Uniforms& u = uniforms_[p];
        auto loc = [&](const char* n) { return gl_.GetUniformLocation(programs_[p], n); };
        u.viewProjection = loc("uViewProjection");
        u.lightViewProjection = loc("uLightViewProjection");
        u.time = loc("uTime");
        u.lightDirection = loc("uLightDirection");
        u.lightColor = loc("uLightColor");
        u.ambientSky = loc("uAmbientSky");
        u.ambientGround = loc("uAmbientGround");
        u.shadowTaps = loc("uShadowTaps");
        u.shadowStrength = loc("uShadowStrength");
        u.shadowBias = loc("uShadowBias");
        u.shadowTexel = loc("uShadowTexel");
        u.shadowMap = loc("uShadowMap");
        u.cameraPosition = loc("uCameraPosition");
        u.cameraRight = loc("uCameraRight");
        u.cameraUp = loc("uCameraUp");
        u.top = loc("uTop");
        u.bottom = loc("uBottom");
    }
    gl_.GenBuffers(1, &instanceVbo_);
    gl_.GenBuffers(1, &particleVbo_);
    gl_.GenVertexArrays(1, &emptyVao_);

    // The particle quad: the shared Quad mesh's buffers with the particle instance layout.
    GpuMesh& quad = Upload(Mesh::Quad());
    gl_.GenVertexArrays(1, &particleVao_);
    gl_.BindVertexArray(particleVao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, quad.vbo);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quad.ibo);
    gl_.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    for (GLuint a = 2; a <= 3; ++a) {
        gl_.EnableVertexAttribArray(a);
        gl_.VertexAttribDivisor(a, 1);
        gl_.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                                reinterpret_cast<void*>(static_cast<std::uintptr_t>((a - 2) * sizeof(glm::vec4))));
    }
    gl_.BindVertexArray(0);

    instances_.reserve(4096);
    sortedInstances_.reserve(4096);
    items_.reserve(4096);
    particleInstances_.reserve(4096);
    particleOrder_.reserve(4096);
    particleSorted_.reserve(4096);
    return true;
}

SceneRenderer::GpuMesh& SceneRenderer::Upload(const Mesh& mesh) {
    if (mesh.id() >= meshes_.size()) meshes_.resize(mesh.id() + 1);
    GpuMesh& g = meshes_[mesh.id()];
    if (g.vao) return g;
    gl_.GenVertexArrays(1, &g.vao);
    gl_.GenBuffers(1, &g.vbo);
    gl_.GenBuffers(1, &g.ibo);
    gl_.BindVertexArray(g.vao);
    gl_.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices().size_bytes()), mesh.vertices().data(),
                   GL_STATIC_DRAW);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                            reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices().size_bytes()), mesh.indices().data(),
                   GL_STATIC_DRAW);
    // Instance attributes; their pointers are set per draw (each run starts at its own offset).
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint a = 2; a <= 7; ++a) {
        gl_.EnableVertexAttribArray(a);
        gl_.VertexAttribDivisor(a, 1);
        gl_.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), nullptr);
    }
    gl_.BindVertexArray(0);
    g.indexCount = static_cast<int>(mesh.indices().size());
    g.name = mesh.name();
    return g;
}

// UseProgram passes this value on as uTime, so call this before the frame's render methods.
void SceneRenderer::BeginFrame(float time) { time_ = time; }

// Derives the six clip planes from a view-projection matrix. A point is inside when -w <= x <= w,
// and likewise for y and z, so row3 + row0 is the left plane and row3 - row0 the right one. glm
// stores columns, hence the rows are gathered by hand. The near plane assumes clip depth from -w
// to w, as orthoLH_NO produces.
void SceneRenderer::SetFrustum(const glm::mat4& m) {
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    frustum_[0] = row3 + row0;
    frustum_[1] = row3 - row0;
    frustum_[2] = row3 + row1;
    frustum_[3] = row3 - row1;
    frustum_[4] = row3 + row2;
    frustum_[5] = row3 - row2;
    // Unit normals make plane distances world lengths, which InFrustum compares with a radius. For
    // a box 10 units to each side, (0.1, 0, 0, 1) becomes (1, 0, 0, 10), and x = -12 lies at
    // distance -2. The length check avoids dividing by nearly zero.
    for (glm::vec4& p : frustum_) {
        const float len = glm::length(glm::vec3(p));
        if (len > 1e-12f) p /= len;
    }
}

bool SceneRenderer::InFrustum(const glm::mat4& model, const Mesh& mesh) const {
    const glm::vec3 centre = glm::vec3(model * glm::vec4(0.5f * (mesh.boundsMin() + mesh.boundsMax()), 1.0f));
    const float radius = BoundingRadius(mesh, MaxScale(model));
    for (const glm::vec4& p : frustum_)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

const Mesh& SceneRenderer::LevelOfDetail(const Mesh& mesh, const glm::mat4& model, const glm::vec3& eye,
                                         const glm::vec3& forward, float allowed) const {
    if (!mesh.coarser()) return mesh;
    const float depth = orthographic_ ? 1.0f : std::max(glm::dot(glm::vec3(model[3]) - eye, forward), 1e-3f);
    const float pixelsPerMeshUnit = MaxScale(model) * pixelsPerUnit_ / depth;
    return CoarsestWithin(mesh, std::max(allowed, kLodErrorPixels / std::max(pixelsPerMeshUnit, 1e-6f)));
}

bool SceneRenderer::IsBackdrop(const glm::mat4& model, const Mesh& mesh, float depth) const {
    const float radius = BoundingRadius(mesh, MaxScale(model));
    if (orthographic_) return radius * pixelsPerUnit_ > backdropPixels_;
    return depth <= radius || radius * pixelsPerUnit_ > backdropPixels_ * depth;
}

void SceneRenderer::AddRenderer(const MeshRenderer& r, const glm::vec3& eye, const glm::vec3& forward) {
    const glm::mat4 world = r.transform().localToWorldMatrix();
    for (const MeshPart& part : r.parts()) {
        if (!part.mesh || part.mesh->indices().empty()) continue;
        const Material& m = r.MaterialForPart(part);
        const glm::mat4 model = world * part.local;
        if (!InFrustum(model, *part.mesh)) continue;
        const Mesh& mesh = LevelOfDetail(*part.mesh, model, eye, forward, 0.0f);
        const float depth = glm::dot(glm::vec3(model[3]) - eye, forward);
        const bool glitching = m.shaderParams().y > 0.0f;
        Program program = m.shader == ShaderKind::Hologram ? kHologram
                          : m.shader == ShaderKind::Unlit  ? (glitching ? kUnlitGlitch : kUnlit)
                                                           : (glitching ? kLitGlitch : kLit);
        const bool transparent = m.transparent();
        if (!transparent && IsBackdrop(model, mesh, depth)) {
            // Smaller backdrops first: the ground before the sea around it, an island's top before
            // the wider rim under it. Grouped by size, so runs of one mesh form only among equals.
            const float radius = BoundingRadius(mesh, MaxScale(model));
            std::uint32_t bits;
            std::memcpy(&bits, &radius, sizeof bits);
            items_.push_back(
                {(static_cast<std::uint64_t>(kBackdrop) << 60) | (static_cast<std::uint64_t>(program) << 56) |
                     (static_cast<std::uint64_t>(bits >> 8) << (kDepthBits + 8)) | DepthBits(depth, false),
                 static_cast<std::uint32_t>(instances_.size()), mesh.id()});
        } else {
            const std::uint64_t pass = transparent ? kTransparent : kOpaque;
            items_.push_back({MakeKey(pass, program, mesh.id(), depth, transparent),
                              static_cast<std::uint32_t>(instances_.size()), mesh.id()});
        }
        instances_.push_back({model, m.color, m.shaderParams()});
        Upload(mesh);
    }
}

void SceneRenderer::AddOutlines(RenderWorld& world, std::uint32_t mask, const glm::vec3& eye, const glm::vec3& forward) {
    for (OutlineHighlight* o : world.outlines.items()) {
        if (!OnLayer(o->gameObject(), mask) || o->outlineWidth <= 0.0f) continue;
        const float width = o->outlineWidth;
        const glm::vec4 colour = o->outlineColor;
        auto addObject = [&](GameObject& go) {
            for (const auto& c : go.components()) {
                auto* r = dynamic_cast<MeshRenderer*>(c.get());
                if (!r || r->destroyed() || !r->enabled()) continue;
                const glm::mat4 world = r->transform().localToWorldMatrix();
                for (const MeshPart& part : r->parts()) {
                    if (!part.mesh || part.mesh->indices().empty()) continue;
                    const glm::mat4 model = world * part.local;
                    if (!InFrustum(model, *part.mesh)) continue;
                    // A hull that strays inside the mesh by up to half the width still shows a rim
                    // all round: a coarser version than the camera pass draws will often do.
                    const Mesh& mesh = LevelOfDetail(*part.mesh, model, eye, forward,
                                                     kOutlineHullError * width / std::max(MaxScale(model), 1e-6f));
                    const glm::vec3 centre = 0.5f * (mesh.boundsMin() + mesh.boundsMax());
                    const glm::vec3 half = 0.5f * (mesh.boundsMax() - mesh.boundsMin());
                    glm::vec3 grow(1.0f);
                    for (int k = 0; k < 3; ++k) {
                        const float size = half[k] * glm::length(glm::vec3(model[k]));
                        if (size > 1e-4f) grow[k] = (size + width) / size;
                    }
                    glm::mat4 hull = glm::translate(model, centre);
                    hull = glm::scale(hull, grow);
                    hull = glm::translate(hull, -centre);
                    const float depth = glm::dot(glm::vec3(model[3]) - eye, forward);
                    items_.push_back({MakeKey(kOutline, kUnlit, mesh.id(), depth, false),
                                      static_cast<std::uint32_t>(instances_.size()), mesh.id()});
                    instances_.push_back({hull, colour, glm::vec4(0.0f)});
                    Upload(mesh);
                }
            }
        };
        struct Walker {
            static void Walk(Transform& t, const decltype(addObject)& add) {
                for (Transform* child : t.children())
                    if (child->gameObject().activeSelf()) {
                        add(child->gameObject());
                        Walk(*child, add);
                    }
            }
        };
        addObject(o->gameObject());
        if (o->includeChildren) Walker::Walk(o->transform(), addObject);
    }
}

// Makes a program current and sends the uniforms shared by the mesh, shadow and particle draws. It
// must come before any other uniform of that program is set, since glUniform writes to the current
// program.
void SceneRenderer::UseProgram(Program p, const glm::mat4& viewProjection) {
    gl_.UseProgram(programs_[p]);
    const Uniforms& u = uniforms_[p];
    gl_.UniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    gl_.UniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, &lightViewProjection_[0][0]);
    gl_.Uniform1f(u.time, time_);
}

void SceneRenderer::DrawItems(std::size_t begin, std::size_t end, bool shadowPass, RenderStats& stats) {
    if (begin >= end) return;
    // Instances in sorted order, so every run is one contiguous range of the buffer.
    sortedInstances_.resize(end - begin);
    for (std::size_t k = begin; k < end; ++k) sortedInstances_[k - begin] = instances_[items_[k].instance];
    const std::size_t bytes = sortedInstances_.size() * sizeof(Instance);
    gl_.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (bytes > instanceVboCapacity_) instanceVboCapacity_ = std::max(bytes, instanceVboCapacity_ * 2);
    // Orphan the old storage so the driver need not wait for draws still reading it.
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceVboCapacity_), nullptr, GL_STREAM_DRAW);
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), sortedInstances_.data());

    for (std::size_t k = begin; k < end;) {
        const std::uint64_t group = items_[k].key >> kDepthBits;
        std::size_t runEnd = k + 1;
        while (runEnd < end && (items_[runEnd].key >> kDepthBits) == group &&
               items_[runEnd].mesh == items_[k].mesh)
            ++runEnd;
        const GpuMesh& g = meshes_[items_[k].mesh];
        gl_.BindVertexArray(g.vao);
        gl_.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        const std::size_t base = (k - begin) * sizeof(Instance);
        for (GLuint a = 2; a <= (shadowPass ? 5u : 7u); ++a)
            gl_.VertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                    reinterpret_cast<void*>(base + (a - 2) * sizeof(glm::vec4)));
        const auto count = static_cast<GLsizei>(runEnd - k);
        if (drawProfile) {
            static const char* const kPassNames[] = {"opaque", "backdrop", "outline", "transparent"};
            static const char* const kProgramNames[kProgramCount] = {"lit",    "unlit", "hologram",   "shadow",
                                                                     "particle", "sky", "lit glitch", "unlit glitch"};
            const auto pass = static_cast<std::size_t>(items_[k].key >> 60);
            const auto prog = static_cast<std::size_t>((items_[k].key >> 56) & 0xF);
            std::snprintf(profileLabel_, sizeof profileLabel_, "%s %s %s",
                          shadowPass ? "shadow" : kPassNames[pass & 3], kProgramNames[prog % kProgramCount],
                          g.name.c_str());
            drawProfile(profileLabel_, true);
        }
        gl_.DrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, count);
        if (drawProfile) drawProfile(profileLabel_, false);
        ++stats.drawCalls;
        stats.instances += count;
        (shadowPass ? stats.shadowTriangles : stats.triangles) += static_cast<long>(g.indexCount / 3) * count;
        k = runEnd;
    }
    gl_.BindVertexArray(0);
}

void SceneRenderer::RenderShadows(RenderWorld& world, const Light* sun, const Camera* view, RenderStats& stats) {
    shadowTaps_ = 0;
    lightDirection_ = glm::vec3(0.3f, -1.0f, 0.4f);
    lightColor_ = glm::vec3(0.0f);
    if (!sun) return;
    lightDirection_ = sun->direction();
    lightColor_ = sun->color * std::max(sun->intensity, 0.0f);
    if (sun->shadows == LightShadows::None || !view) return;

    const RenderSettings& settings = world.settings;
    const int size = std::clamp(settings.shadowMapSize, 256, 4096);
    if (size != shadowSize_) {
        if (!shadowTexture_) gl_.GenTextures(1, &shadowTexture_);
        if (!shadowFbo_) gl_.GenFramebuffers(1, &shadowFbo_);
        gl_.ActiveTexture(GL_TEXTURE1);
        gl_.BindTexture(GL_TEXTURE_2D, shadowTexture_);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
        const GLenum none = GL_NONE;
        gl_.DrawBuffers(1, &none);
        gl_.ReadBuffer(GL_NONE);
        if (gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("Renderer: the shadow map framebuffer is incomplete; shadows are off");
            gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
            shadowSize_ = -1;
            return;
        }
        shadowSize_ = size;
    }
    if (shadowSize_ <= 0) return;

    // An orthographic box around the part of the world the camera looks at, snapped to whole texels
    // so shadow edges do not crawl as the camera moves.
    const float radius = std::max(settings.shadowDistance, 1.0f) * 0.5f;
    const Transform& ct = view->transform();
    const glm::vec3 centre = ct.position() + ct.forward() * radius;
    const glm::vec3 l = lightDirection_;
    const glm::vec3 up = std::abs(l.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float range = radius * 6.0f;
    const glm::mat4 lightView = glm::lookAtLH(centre - l * radius * 3.0f, centre, up);
    glm::mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, 0.0f, range);
    glm::vec4 origin = proj * lightView * glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    const float halfTexels = static_cast<float>(shadowSize_) * 0.5f;
    const glm::vec2 snapped = glm::round(glm::vec2(origin) * halfTexels) / halfTexels;
    proj[3][0] += snapped.x - origin.x;
    proj[3][1] += snapped.y - origin.y;
    lightViewProjection_ = proj * lightView;
    shadowTaps_ = sun->shadows == LightShadows::Soft ? 4 : 1;
    shadowStrength_ = std::clamp(sun->shadowStrength, 0.0f, 1.0f);
    shadowBias_ = std::max(sun->shadowBias, 0.0f) / range;

    items_.clear();
    instances_.clear();
    SetFrustum(lightViewProjection_);
    const glm::vec3 eye = centre - l * radius * 3.0f;
    const float texel = 2.0f * radius / static_cast<float>(shadowSize_);  // world units
    const auto cast = [&](const Mesh& shape, const glm::mat4& model) {
        const float scale = MaxScale(model);
        if (BoundingRadius(shape, scale) < kShadowMinTexels * texel || !InFrustum(model, shape)) return;
        // A soft shadow cannot tell the first coarse version from the fine shape; beyond it, the
        // versions that stray less than a texel.
        const Mesh* first = shape.coarser() && !shape.coarser()->indices().empty() ? shape.coarser() : &shape;
        const Mesh& mesh = CoarsestWithin(*first, kShadowErrorTexels * texel / std::max(scale, 1e-6f));
        items_.push_back({MakeKey(kOpaque, kShadow, mesh.id(), glm::dot(glm::vec3(model[3]) - eye, l), false),
                          static_cast<std::uint32_t>(instances_.size()), mesh.id()});
        instances_.push_back({model, glm::vec4(0.0f), glm::vec4(0.0f)});
        Upload(mesh);
    };
    for (MeshRenderer* r : world.renderers.items()) {
        if (!r->castShadows) continue;
        const glm::mat4 worldM = r->transform().localToWorldMatrix();
        if (r->shadowBlob) {
            const glm::vec3 lo = r->localBoundsMin(), hi = r->localBoundsMax();
            const bool opaque = std::any_of(r->parts().begin(), r->parts().end(), [r](const MeshPart& part) {
                return part.mesh && !part.mesh->indices().empty() && !r->MaterialForPart(part).transparent();
            });
            if (opaque && lo.x <= hi.x)
                cast(ShadowBlob(), glm::scale(glm::translate(worldM, 0.5f * (lo + hi)), glm::max(hi - lo, glm::vec3(1e-4f))));
            continue;
        }
        for (const MeshPart& part : r->parts()) {
            if (!part.mesh || part.mesh->indices().empty() || r->MaterialForPart(part).transparent()) continue;
            cast(*part.mesh, worldM * part.local);
        }
    }
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });

    gl_.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    gl_.Viewport(0, 0, shadowSize_, shadowSize_);
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_BLEND);
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_TRUE);
    gl_.Clear(GL_DEPTH_BUFFER_BIT);
    gl_.Disable(GL_CULL_FACE);  // planes and open shapes cast shadows from both sides
    gl_.Enable(GL_POLYGON_OFFSET_FILL);
    gl_.PolygonOffset(1.5f, 2.0f);
    UseProgram(kShadow, lightViewProjection_);
    DrawItems(0, items_.size(), true, stats);
    gl_.Disable(GL_POLYGON_OFFSET_FILL);
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Clears just the camera's rectangle, so cameras sharing the window keep each other's pixels.
// glClear ignores the viewport, which is why the scissor is needed, and it obeys the colour and
// depth masks, which are opened first.
void SceneRenderer::Clear(const Camera& camera, const glm::ivec4& vp) {
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(vp.x, vp.y, vp.z, vp.w);
    gl_.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl_.DepthMask(GL_TRUE);
    const glm::vec4 bg = camera.backgroundColor;
    switch (camera.clearFlags) {
        case CameraClearFlags::SolidColor:
            gl_.ClearColor(bg.x, bg.y, bg.z, bg.w);
            gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Skybox:
            // The gradient itself is drawn after the opaque meshes (DrawSky), only where none landed.
            gl_.Clear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Depth:
            gl_.Clear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
    gl_.Disable(GL_SCISSOR_TEST);
}

void SceneRenderer::DrawSky(const Camera& camera, const glm::ivec4& vp) {
    // Every pixel no opaque mesh covered still holds the cleared depth (the far plane), where the
    // sky's triangle lies: the depth test keeps the sky's shading to the uncovered pixels.
    gl_.Enable(GL_SCISSOR_TEST);
    gl_.Scissor(vp.x, vp.y, vp.z, vp.w);
    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    gl_.DepthMask(GL_FALSE);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    gl_.UseProgram(programs_[kSky]);
    const glm::vec4 bg = camera.backgroundColor, h = camera.horizonColor;
    gl_.Uniform4f(uniforms_[kSky].top, bg.x, bg.y, bg.z, bg.w);
    gl_.Uniform4f(uniforms_[kSky].bottom, h.x, h.y, h.z, h.w);
    gl_.BindVertexArray(emptyVao_);
    if (drawProfile) drawProfile("sky", true);
    gl_.DrawArrays(GL_TRIANGLES, 0, 3);
    if (drawProfile) drawProfile("sky", false);
    gl_.BindVertexArray(0);
    gl_.Disable(GL_SCISSOR_TEST);
}

void SceneRenderer::RenderCamera(RenderWorld& world, const Camera& camera, RenderStats& stats) {
    const glm::ivec2 drawable = device_.drawableSize();
    const glm::vec4 r = glm::clamp(camera.rect, glm::vec4(0.0f), glm::vec4(1.0f));
    const glm::ivec4 vp(static_cast<int>(r.x * drawable.x), static_cast<int>(r.y * drawable.y),
                        std::max(1, static_cast<int>(r.z * drawable.x)), std::max(1, static_cast<int>(r.w * drawable.y)));
    gl_.BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_.Viewport(vp.x, vp.y, vp.z, vp.w);
    Clear(camera, vp);

    const float aspect = static_cast<float>(vp.z) / static_cast<float>(vp.w);
    const glm::mat4 projection = camera.ProjectionMatrix(aspect);
    const glm::mat4 viewProjection = projection * camera.ViewMatrix();
    pixelsPerUnit_ = std::abs(projection[1][1]) * 0.5f * static_cast<float>(vp.w);
    orthographic_ = camera.orthographic;
    backdropPixels_ = kBackdropScreenShare * static_cast<float>(vp.w);
    const Transform& ct = camera.transform();
    const glm::vec3 eye = ct.position(), forward = ct.forward();

    items_.clear();
    instances_.clear();
    SetFrustum(viewProjection);
    for (MeshRenderer* mr : world.renderers.items())
        if (OnLayer(mr->gameObject(), camera.cullingMask)) AddRenderer(*mr, eye, forward);
    AddOutlines(world, camera.cullingMask, eye, forward);
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });

    gl_.Enable(GL_DEPTH_TEST);
    gl_.DepthFunc(GL_LEQUAL);
    if (shadowTaps_ > 0) {
        gl_.ActiveTexture(GL_TEXTURE1);
        gl_.BindTexture(GL_TEXTURE_2D, shadowTexture_);
        gl_.ActiveTexture(GL_TEXTURE0);
    }
    const RenderSettings& s = world.settings;
    bool skyPending = camera.clearFlags == CameraClearFlags::Skybox;
    std::size_t k = 0;
    while (k < items_.size()) {
        const std::uint64_t pass = items_[k].key >> 60;
        if (skyPending && pass == kTransparent) {
            DrawSky(camera, vp);  // behind everything blended
            skyPending = false;
        }
        const auto program = static_cast<Program>((items_[k].key >> 56) & 0xF);
        std::size_t end = k + 1;
        while (end < items_.size() && (items_[end].key >> 56) == (items_[k].key >> 56)) ++end;
        // Render state of the pass.
        if (pass == kOpaque || pass == kBackdrop || pass == kOutline) {
            gl_.Disable(GL_BLEND);
            gl_.DepthMask(GL_TRUE);
            gl_.Enable(GL_CULL_FACE);
            gl_.CullFace(pass == kOutline ? GL_FRONT : GL_BACK);
        } else {
            gl_.Enable(GL_BLEND);
            gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            gl_.DepthMask(GL_FALSE);
            gl_.Enable(GL_CULL_FACE);
            gl_.CullFace(GL_BACK);
        }
        UseProgram(program, viewProjection);
        const Uniforms& u = uniforms_[program];
        gl_.Uniform3f(u.lightDirection, lightDirection_.x, lightDirection_.y, lightDirection_.z);
        gl_.Uniform3f(u.lightColor, lightColor_.x, lightColor_.y, lightColor_.z);
        gl_.Uniform3f(u.ambientSky, s.ambientSky.x, s.ambientSky.y, s.ambientSky.z);
        gl_.Uniform3f(u.ambientGround, s.ambientGround.x, s.ambientGround.y, s.ambientGround.z);
        gl_.Uniform1i(u.shadowTaps, shadowTaps_);
        // Without shadows the strength is 0: the lit shader's lookup then mixes away.
        gl_.Uniform1f(u.shadowStrength, shadowTaps_ > 0 ? shadowStrength_ : 0.0f);
        gl_.Uniform1f(u.shadowBias, shadowBias_);
        const float texel = shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f;
        gl_.Uniform2f(u.shadowTexel, texel, texel);
        gl_.Uniform1i(u.shadowMap, 1);
        gl_.Uniform3f(u.cameraPosition, eye.x, eye.y, eye.z);
        DrawItems(k, end, false, stats);
        k = end;
    }
    if (skyPending) DrawSky(camera, vp);
    DrawParticles(world, camera, viewProjection, stats);
    gl_.DepthMask(GL_TRUE);
    gl_.Disable(GL_BLEND);
    gl_.Disable(GL_CULL_FACE);
    ++stats.cameras;
}

void SceneRenderer::DrawParticles(RenderWorld& world, const Camera& camera, const glm::mat4& viewProjection,
                                  RenderStats& stats) {
    const Transform& ct = camera.transform();
    const glm::vec3 eye = ct.position(), forward = ct.forward();
    particleInstances_.clear();
    particleOrder_.clear();
    for (ParticleSystem* ps : world.particles.items()) {
        if (!OnLayer(ps->gameObject(), camera.cullingMask)) continue;
        const ParticleSystem::Particle* p = ps->particles();
        const float endSize = ps->endSizeFactor;
        for (int i = 0; i < ps->particleCount(); ++i) {
            const float t = std::clamp(p[i].age / p[i].lifetime, 0.0f, 1.0f);
            const float size = p[i].size * (1.0f + (endSize - 1.0f) * t);
            glm::vec4 c = p[i].color;
            c.w *= 1.0f - t * t;  // fade out towards the end of life
            const float depth = glm::dot(p[i].position - eye, forward);
            if (depth < -size) continue;  // behind the camera
            particleOrder_.push_back({depth, static_cast<std::uint32_t>(particleInstances_.size())});
            particleInstances_.push_back({glm::vec4(p[i].position, size), c});
        }
    }
    if (particleInstances_.empty()) return;
    std::sort(particleOrder_.begin(), particleOrder_.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });  // far first
    particleSorted_.resize(particleOrder_.size());
    for (std::size_t i = 0; i < particleOrder_.size(); ++i) particleSorted_[i] = particleInstances_[particleOrder_[i].second];

    const std::size_t bytes = particleSorted_.size() * sizeof(ParticleInstance);
    gl_.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    if (bytes > particleVboCapacity_) particleVboCapacity_ = std::max(bytes, particleVboCapacity_ * 2);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleVboCapacity_), nullptr, GL_STREAM_DRAW);
    gl_.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), particleSorted_.data());

    gl_.Enable(GL_BLEND);
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl_.DepthMask(GL_FALSE);
    gl_.Disable(GL_CULL_FACE);
    UseProgram(kParticle, viewProjection);
    const glm::vec3 right = ct.right(), up = ct.up();
    gl_.Uniform3f(uniforms_[kParticle].cameraRight, right.x, right.y, right.z);
    gl_.Uniform3f(uniforms_[kParticle].cameraUp, up.x, up.y, up.z);
    gl_.BindVertexArray(particleVao_);
    const auto count = static_cast<GLsizei>(particleSorted_.size());
    if (drawProfile) drawProfile("particles", true);
    gl_.DrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, count);
    if (drawProfile) drawProfile("particles", false);
    gl_.BindVertexArray(0);
    ++stats.drawCalls;
    stats.particles += count;
    stats.triangles += 2L * count;
}

}  // namespace engine::gl
