/*
 * Builds the renderer and runs one frame: sizes and clock first, then the shadow pass, the cameras
 * by rising depth, and last the overlays in their own order. Install is the entry point that
 * reports failure; it finishes the device and the scene renderer before it touches the engine, so
 * a failed start adds no system. Captures go through the same DrawFrame as the frame loop and read
 * the pixels straight afterwards.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <iterator>

#include <stb_image_write.h>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/gl/GlFunctions.h"
#include "engine/render/gl/SceneRenderer.h"

namespace engine {

void CameraRigSystem::CameraRig() {
    const Time& t = engine_.time();
    RenderWorld::Of(engine_).DriveCameraRigs(t.frameCount(), t.deltaTime(), t.unscaledDeltaTime());
}

RenderSystem::RenderSystem(Engine& engine, std::unique_ptr<GlDevice> device)
    : engine_(engine), world_(&RenderWorld::Of(engine)), device_(std::move(device)) {
    scene_ = std::make_unique<gl::SceneRenderer>(*device_);
    // Room for the usual counts, so filling the list each frame need not allocate.
    cameraOrder_.reserve(16);
    overlays_.reserve(8);
}

// Defined here because the header only forward-declares SceneRenderer. Members go in reverse order
// of declaration, so scene_ is destroyed before the device_ it was built on.
RenderSystem::~RenderSystem() = default;

RenderSystem* RenderSystem::Install(Engine& engine, const GlContextInfo& context, std::string* error) {
    std::string why;
    std::unique_ptr<GlDevice> device = GlDevice::Create(context, why);
    std::unique_ptr<gl::SceneRenderer> scene;
    if (device) {
        scene = std::make_unique<gl::SceneRenderer>(*device);
        if (!scene->Init(why)) {
            scene.reset();
            device.reset();
        }
    }
    if (!device) {
        Log::Error("Renderer: " + why);
        if (error) *error = why;
        return nullptr;
    }
    if (!engine.FindSystem<CameraRigSystem>()) engine.AddSystem<CameraRigSystem>(engine);
    RenderSystem& rs = engine.AddSystem<RenderSystem>(engine, std::move(device));
    // Takes the place of the one the constructor made, since this one has passed Init. Moving the
    // unique_ptr left the device at the same address, so the scene renderer built on it still
    // fits.
    rs.scene_ = std::move(scene);
    return &rs;
}

void RenderSystem::AddOverlayPass(OverlayPass* pass, int order) {
    if (!pass) return;
    // A pass is listed once; adding it again only changes its order. Among equal orders the newest
    // goes last: adding 10 to 0, 10, 20 puts it between 10 and 20.
    RemoveOverlayPass(pass);
    const auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                                     [](int o, const Overlay& e) { return o < e.order; });
    overlays_.insert(at, {pass, order});
}

void RenderSystem::RemoveOverlayPass(OverlayPass* pass) {
    std::erase_if(overlays_, [pass](const Overlay& e) { return e.pass == pass; });
}

const Camera* RenderSystem::mainCamera() const { return world_->mainCamera(); }

void RenderSystem::Render() {
    if (drawEveryFrame) DrawFrame();
}

void RenderSystem::DrawFrame() {
    stats_ = {};
    device_->BeginFrame();
    scene_->BeginFrame(static_cast<float>(engine_.time().time()));

    // Sorted as a copy, because each camera's slot index must keep matching its place in the
    // world's own list.
    cameraOrder_.assign(world_->cameras.items().begin(), world_->cameras.items().end());
    // Lowest depth first, ties in the order the cameras joined. An insertion sort: there are a handful
    // of cameras, and std::stable_sort takes a temporary buffer from the heap on every call.
    const auto byDepth = [](const Camera* a, const Camera* b) { return a->depth < b->depth; };
    // Everything before `it` is sorted already; the rotation moves *it behind the last camera of
    // equal or lower depth. Depths 0, 2, 1 become 0, 1, 2 in the last round.
    for (auto it = cameraOrder_.begin(); it != cameraOrder_.end(); ++it)
        std::rotate(std::upper_bound(cameraOrder_.begin(), it, *it, byDepth), it, std::next(it));
    scene_->RenderShadows(*world_, world_->sun(), world_->mainCamera(), stats_);

    const auto& gl = device_->functions();
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (cameraOrder_.empty()) {
        // No camera: a plain background rather than whatever the last frame left.
        gl.Viewport(0, 0, device_->drawableSize().x, device_->drawableSize().y);
        gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        // glClear obeys the depth mask, and UI drawing leaves it off.
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : cameraOrder_) scene_->RenderCamera(*world_, *c, stats_);

    gl.Viewport(0, 0, device_->drawableSize().x, device_->drawableSize().y);
    // Indexing stays valid if a pass adds another overlay and the vector reallocates.
    for (std::size_t k = 0; k < overlays_.size(); ++k) overlays_[k].pass->DrawOverlay(*device_);
}

bool RenderSystem::CaptureFrame(std::vector<std::uint8_t>& rgba, glm::ivec2& size) {
    DrawFrame();
    return device_->ReadPixels(rgba, size);
}

bool RenderSystem::Screenshot(const std::string& pngPath) {
    glm::ivec2 size;
    if (!CaptureFrame(captureScratch_, size)) return false;
    // The rows are packed without padding, so the stride is width times 4 bytes.
    if (!stbi_write_png(pngPath.c_str(), size.x, size.y, 4, captureScratch_.data(), size.x * 4)) {
        Log::Error("Screenshot: cannot write \"" + pngPath + "\"");
        return false;
    }
    Log::Info("Screenshot: " + pngPath);
    return true;
}

}  // namespace engine
