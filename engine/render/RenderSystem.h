// RenderSystem: draws the frame in the engine's render hook (shadow pass, every enabled Camera in depth
// order with renderers, outlines and particles, then the overlay passes such as the UI); screenshots.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/gl/GlDevice.h"

namespace engine {

class Camera;
class RenderWorld;
namespace gl {
class SceneRenderer;
}

// Something drawn after the 3D cameras, straight onto the screen (the UI).
struct OverlayPass {
    virtual ~OverlayPass() = default;
    virtual void DrawOverlay(GlDevice& device) = 0;
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int particles = 0;
    int cameras = 0;
    // Triangles sent to the vertex stages: the camera passes (meshes, outlines, particle quads) and
    // the shadow map. The software rasteriser's frame cost follows these closely.
    long triangles = 0;
    long shadowTriangles = 0;
};

// Drives every CameraRig in the camera-rig hook of the frame. Add it headless as well as with a window
// (RenderSystem::Install adds it when missing); without it each rig moves itself in LateUpdate.
class CameraRigSystem : public EngineSystem {
public:
    explicit CameraRigSystem(Engine& engine) : engine_(engine) {}
    void CameraRig() override;

private:
    Engine& engine_;
};

class RenderSystem : public EngineSystem {
public:
    RenderSystem(Engine& engine, std::unique_ptr<GlDevice> device);
    ~RenderSystem() override;

    // Creates the device on the current GL context and adds the RenderSystem (and a CameraRigSystem if
    // the engine has none). Null, with the reason logged as an error and in `error`, when the context
    // is not OpenGL 3.3 core / OpenGL ES 3.0 or the shaders do not build.
    static RenderSystem* Install(Engine& engine, const GlContextInfo& context, std::string* error = nullptr);

    GlDevice& device() { return *device_; }
    RenderWorld& world() { return *world_; }

    // Overlays run after the cameras, lowest order first; the pass must outlive its registration.
    void AddOverlayPass(OverlayPass* pass, int order);
    void RemoveOverlayPass(OverlayPass* pass);

    const Camera* mainCamera() const;

    // Draws the frame as the scene stands now and writes it as a PNG. False (with an error logged)
    // when the file cannot be written.
    bool Screenshot(const std::string& pngPath);
    // Draws the frame as the scene stands now and reads it back (top row first, RGBA).
    bool CaptureFrame(std::vector<std::uint8_t>& rgba, glm::ivec2& size);

    const RenderStats& stats() const { return stats_; }

    // False: the frame loop draws nothing and only Screenshot/CaptureFrame draw (a tour that saves a
    // few pictures of a long run).
    bool drawEveryFrame = true;

    void Render() override;

private:
    void DrawFrame();

    Engine& engine_;
    RenderWorld* world_;
    std::unique_ptr<GlDevice> device_;
    std::unique_ptr<gl::SceneRenderer> scene_;
    struct Overlay {
        OverlayPass* pass;
        int order;
    };
    std::vector<Overlay> overlays_;
    std::vector<Camera*> cameraOrder_;
    RenderStats stats_;
    std::vector<std::uint8_t> captureScratch_;
};

}  // namespace engine
