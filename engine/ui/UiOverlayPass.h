// The UI's drawing pass: uploads UI textures and draws the UI system's batches through the GL device,
// over the 3D picture. Exists only in builds with the renderer; headless builds carry an empty stand-in.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/ui/UiTypes.h"

#if MAGBOTS_UI_WITH_RENDER
#include "engine/render/RenderSystem.h"
#endif

namespace engine {

class UiSystem;

#if MAGBOTS_UI_WITH_RENDER
class UiOverlayPass final : public OverlayPass {
public:
    UiOverlayPass(UiSystem& ui, RenderSystem& renderer);
    ~UiOverlayPass() override;
    void DrawOverlay(GlDevice& device) override;

private:
    TextureHandle TextureFor(GlDevice& device, const UiTexture& texture);

    struct Uploaded {
        TextureHandle handle;
        std::uint64_t version = 0;
        int width = 0, height = 0;
    };
    UiSystem* ui_;
    RenderSystem* renderer_;
    std::unordered_map<const UiTexture*, Uploaded> textures_;
    std::vector<std::uint32_t> indices_;
};
#else
class UiOverlayPass {};
#endif

}  // namespace engine
