// GlDevice: the OpenGL 3.3 core / OpenGL ES 3.0 device shared by the 3D renderer and the UI: function
// loading, version check, shader compilation for both GLSL dialects, textures and alpha-blended UI draws.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

namespace gl {
struct GlFunctions;
}

enum class TextureFormat { R8, RGBA8 };
struct TextureHandle {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TextureHandle&) const = default;
};
// Colour straight (not premultiplied).
struct UiVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};
// Coverage: the R8 texture is alpha (font atlas) and the colour comes from the vertex.
enum class UiTextureMode { Rgba, Coverage };

// How to reach the window's GL context. The context must be current on the calling thread.
struct GlContextInfo {
    void* (*loader)(const char* name) = nullptr;   // e.g. SDL_GL_GetProcAddress
    std::function<glm::ivec2()> drawableSize;       // drawable pixels; null: 1×1 until SetDrawableSize
};

class GlDevice {
public:
    // Loads the functions and checks the version (3.3 core or ES 3.0 and newer). On failure returns
    // null and explains why in `error` (for the player: the game cannot run on this machine).
    static std::unique_ptr<GlDevice> Create(const GlContextInfo& info, std::string& error);
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Textures. Sizes must be positive; bad input logs an error and returns a null handle.
    TextureHandle CreateTexture(int width, int height, TextureFormat format, const void* pixels, bool linearFilter);
    void UpdateTexture(TextureHandle t, int x, int y, int width, int height, const void* pixels);
    void DestroyTexture(TextureHandle t);
    TextureHandle whiteTexture() const { return white_; }  // 1×1 white RGBA

    // Alpha-blended triangles, depth test off, with the given view-projection matrix (screen-space
    // overlays pass an orthographic matrix in pixels, origin bottom left). `clip` is a scissor rectangle
    // in drawable pixels (x, y, w, h; origin bottom left); w <= 0: none. Indices outside `vertices` are
    // refused with an error (nothing is drawn).
    void DrawUi(const glm::mat4& viewProjection, std::span<const UiVertex> vertices,
                std::span<const std::uint32_t> indices, TextureHandle texture, UiTextureMode mode,
                glm::vec4 clip = glm::vec4(0.0f));

    // Drawable pixels of the default framebuffer (at least 1×1), refreshed by BeginFrame.
    glm::ivec2 drawableSize() const { return drawableSize_; }
    void SetDrawableSize(glm::ivec2 size);
    void BeginFrame();

    bool gles() const { return gles_; }
    const std::string& versionText() const { return version_; }
    const std::string& rendererText() const { return renderer_; }

    // Reads the default framebuffer's back buffer into `rgba` (top row first, 4 bytes per pixel).
    bool ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size);

    // For the renderer inside engine/render.
    const gl::GlFunctions& functions() const { return *gl_; }
    // Compiles and links a program from dialect-neutral GLSL bodies (the #version line and precision
    // statements are added here). Returns 0 and logs the compiler's message on failure.
    std::uint32_t CompileProgram(std::string_view name, std::string_view vertexBody, std::string_view fragmentBody);

private:
    GlDevice();
    bool Init(std::string& error);

    struct TextureInfo {
        int width = 0, height = 0;
        TextureFormat format = TextureFormat::RGBA8;
    };

    std::unique_ptr<gl::GlFunctions> gl_;
    std::function<glm::ivec2()> drawableSizeFn_;
    glm::ivec2 drawableSize_{1, 1};
    bool gles_ = false;
    std::string version_, renderer_;
    std::unordered_map<std::uint32_t, TextureInfo> textures_;
    TextureHandle white_;

    // UI pipeline: one program, one vertex array with streaming buffers grown on demand.
    std::uint32_t uiProgram_ = 0, uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    std::size_t uiVboCapacity_ = 0, uiIboCapacity_ = 0;
    std::vector<std::uint32_t> uiVisible_;  // the triangles of a UI draw that can change a pixel
    int uiViewProjLoc_ = -1, uiTexLoc_ = -1, uiModeLoc_ = -1;
};

}  // namespace engine
