// SceneRenderer: the 3D half of the GL back end. Uploads meshes on first use, renders the shadow map
// and each camera's view with instanced, sorted draws. Private to engine/render (RenderSystem owns it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class GlDevice;
class RenderWorld;
class Camera;
class Light;
class Mesh;
class MeshRenderer;
struct RenderStats;
}  // namespace engine

namespace engine::gl {

struct GlFunctions;
// For measuring tools (render_bench): when set, called with `begin` true just before each draw call
// of the 3D passes and the UI and with false just after, `label` naming the pass, program and mesh
// (valid until the next call). Left null in the game.
using DrawProfileHook = void (*)(const char* label, bool begin);
extern DrawProfileHook drawProfile;

class SceneRenderer {
public:
    explicit SceneRenderer(GlDevice& device);
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string& error);

    // `time` in seconds drives scanlines and glitches.
    void BeginFrame(float time);
    // Renders the sun's shadow map around the area `view` looks at; without a light, shadows are off.
    void RenderShadows(RenderWorld& world, const Light* sun, const Camera* view, RenderStats& stats);
    void RenderCamera(RenderWorld& world, const Camera& camera, RenderStats& stats);

    // Per-instance data of a mesh draw (matches the mesh vertex shader's attributes 2..7).
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
        glm::vec4 params;
    };
    struct ParticleInstance {
        glm::vec4 positionSize;
        glm::vec4 color;
    };

private:
    // The glitch variants are the lit and unlit programs with the vertex glitch built in.
    enum Program { kLit, kUnlit, kHologram, kShadow, kParticle, kSky, kLitGlitch, kUnlitGlitch, kProgramCount };
    // Opaque meshes that fill much of the view (ground, sea, long walls) come after the rest: what
    // stands on them is shaded first and the depth test skips the ground's shading under it.
    enum Pass : std::uint64_t { kOpaque = 0, kBackdrop = 1, kOutline = 2, kTransparent = 3 };
    struct GpuMesh {
        std::uint32_t vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        std::string name;  // the mesh's, for drawProfile's labels
    };
    struct DrawItem {
        std::uint64_t key;
        std::uint32_t instance;  // index into instances_
        std::uint32_t mesh;      // mesh id
    };
    struct Uniforms {
        int viewProjection = -1, lightViewProjection = -1, time = -1, lightDirection = -1, lightColor = -1,
            ambientSky = -1, ambientGround = -1, shadowTaps = -1, shadowStrength = -1, shadowBias = -1,
            shadowTexel = -1, shadowMap = -1, cameraPosition = -1, cameraRight = -1, cameraUp = -1, top = -1,
            bottom = -1;
    };

    GpuMesh& Upload(const Mesh& mesh);
    void AddRenderer(const MeshRenderer& r, const glm::vec3& eye, const glm::vec3& forward);
    // Culling against the six planes of a view-projection matrix (bounding spheres).
    void SetFrustum(const glm::mat4& viewProjection);
    bool InFrustum(const glm::mat4& model, const Mesh& mesh) const;
    // The mesh to draw for a part at `model` in the camera pass: the coarsest version in the mesh's
    // chain whose error on screen stays under kLodErrorPixels, or under `allowed` (mesh units) when
    // that is larger.
    const Mesh& LevelOfDetail(const Mesh& mesh, const glm::mat4& model, const glm::vec3& eye, const glm::vec3& forward,
                              float allowed) const;
    // True when the opaque mesh at `model` (centre `depth` along the view) fills much of the view.
    bool IsBackdrop(const glm::mat4& model, const Mesh& mesh, float depth) const;
    void AddOutlines(RenderWorld& world, std::uint32_t cullingMask, const glm::vec3& eye, const glm::vec3& forward);
    // Uploads instances_ in the order of items_ and issues one instanced draw per run of equal keys.
    void DrawItems(std::size_t begin, std::size_t end, bool shadowPass, RenderStats& stats);
    void UseProgram(Program p, const glm::mat4& viewProjection);
    void Clear(const Camera& camera, const glm::ivec4& viewport);
    void DrawSky(const Camera& camera, const glm::ivec4& viewport);
    void DrawParticles(RenderWorld& world, const Camera& camera, const glm::mat4& viewProjection, RenderStats& stats);

    GlDevice& device_;
    const GlFunctions& gl_;
    std::uint32_t programs_[kProgramCount] = {};
    Uniforms uniforms_[kProgramCount];
    std::vector<GpuMesh> meshes_;  // by mesh id

    std::vector<Instance> instances_;
    std::vector<Instance> sortedInstances_;
    std::vector<DrawItem> items_;
    std::vector<ParticleInstance> particleInstances_;
    std::vector<std::pair<float, std::uint32_t>> particleOrder_;
    std::vector<ParticleInstance> particleSorted_;
    std::uint32_t instanceVbo_ = 0;
    std::size_t instanceVboCapacity_ = 0;
    std::uint32_t particleVao_ = 0, particleVbo_ = 0;
    std::size_t particleVboCapacity_ = 0;
    std::uint32_t emptyVao_ = 0;

    std::uint32_t shadowFbo_ = 0, shadowTexture_ = 0;
    int shadowSize_ = 0;
    int shadowTaps_ = 0;
    float shadowStrength_ = 0.0f, shadowBias_ = 0.0f;
    glm::mat4 lightViewProjection_{1.0f};
    glm::vec3 lightDirection_{0.0f, -1.0f, 0.0f};
    glm::vec3 lightColor_{0.0f};
    float time_ = 0.0f;
    glm::vec4 frustum_[6];
    float pixelsPerUnit_ = 0.0f;  // screen pixels per world unit at distance 1 (perspective) or anywhere (orthographic)
    bool orthographic_ = false;
    char profileLabel_[160] = {};
    float backdropPixels_ = 0.0f;  // screen radius from which an opaque mesh counts as a backdrop
};

}  // namespace engine::gl
