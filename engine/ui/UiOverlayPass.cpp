#include "engine/ui/UiOverlayPass.h"

#include "engine/ui/UiSystem.h"

#if MAGBOTS_UI_WITH_RENDER
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#endif

namespace engine {

#if !MAGBOTS_UI_WITH_RENDER

void UiSystem::EnsureOverlayPass() {}

#else

void UiSystem::EnsureOverlayPass() {
    if (overlay_) return;
    RenderSystem* renderer = engine_->FindSystem<RenderSystem>();
    if (!renderer) return;
    overlay_ = std::make_unique<UiOverlayPass>(*this, *renderer);
    if (!viewProjection_) {
        // World-space canvases use their own camera, or the renderer's main one.
        viewProjection_ = [renderer](const Canvas& canvas, glm::mat4& out) {
            const Camera* camera = dynamic_cast<const Camera*>(canvas.worldCamera.get());
            if (!camera || !camera->isActiveAndEnabled()) camera = renderer->mainCamera();
            if (!camera) return false;
            out = camera->ProjectionMatrix() * camera->ViewMatrix();
            return true;
        };
    }
}

UiOverlayPass::UiOverlayPass(UiSystem& ui, RenderSystem& renderer) : ui_(&ui), renderer_(&renderer) {
    indices_.reserve(65536);
    // Overlay passes draw in increasing order; the UI goes last.
    renderer_->AddOverlayPass(this, 1000);
}

// Both systems live until the engine goes, and the engine tears its systems down in no fixed order:
// looking the renderer up here could reach a destroyed one. Nothing draws after teardown starts, and
// the device deletes every texture it made when it goes.
UiOverlayPass::~UiOverlayPass() = default;

TextureHandle UiOverlayPass::TextureFor(GlDevice& device, const UiTexture& texture) {
    Uploaded& u = textures_[&texture];
    if (u.handle && u.version == texture.version) return u.handle;
    if (texture.pixels.empty() || texture.width <= 0 || texture.height <= 0) return device.whiteTexture();
    if (u.handle && u.width == texture.width && u.height == texture.height) {
        device.UpdateTexture(u.handle, 0, 0, texture.width, texture.height, texture.pixels.data());
    } else {
        if (u.handle) device.DestroyTexture(u.handle);
        u.handle = device.CreateTexture(texture.width, texture.height, texture.format, texture.pixels.data(),
                                        texture.linearFilter);
        u.width = texture.width;
        u.height = texture.height;
    }
    u.version = texture.version;
    return u.handle ? u.handle : device.whiteTexture();
}

void UiOverlayPass::DrawOverlay(GlDevice& device) {
    // Lay out here when the renderer ran before the UI system this frame.
    if (ui_->laidOutFrame_ != ui_->engine().time().frameCount()) ui_->Layout();
    const std::vector<UiVertex>& vertices = ui_->vertices();
    const glm::vec2 screen = ui_->screenSize();
    const glm::ivec2 drawable = device.drawableSize();
    if (vertices.empty() || drawable.x <= 0 || drawable.y <= 0) return;
    // Screen canvases are in window pixels; the device maps the viewport to the drawable.
    const glm::mat4 overlay = glm::ortho(0.0f, screen.x, 0.0f, screen.y, -1.0f, 1.0f);
    for (const UiSystem::Batch& b : ui_->batches()) {
        if (b.vertexCount == 0 || !b.texture) continue;
        glm::mat4 viewProjection = overlay;
        if (b.worldCanvas) {
            auto* canvas = static_cast<Canvas*>(Object::Find(b.worldCanvas));
            if (!canvas || !ui_->WorldViewProjection(*canvas, viewProjection)) continue;
        }
        while (indices_.size() < b.vertexCount) indices_.push_back(static_cast<std::uint32_t>(indices_.size()));
        device.DrawUi(viewProjection,
                      std::span<const UiVertex>(vertices.data() + b.firstVertex, b.vertexCount),
                      std::span<const std::uint32_t>(indices_.data(), b.vertexCount),
                      TextureFor(device, *b.texture), b.mode);
    }
}

#endif

}  // namespace engine
