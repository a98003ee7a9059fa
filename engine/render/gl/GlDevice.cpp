#include "engine/render/gl/GlDevice.h"
#include "engine/render/gl/SceneRenderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/gl/GlFunctions.h"

namespace engine {
namespace {

// Parses "major.minor" at the start of `text`; false if there is none.
bool ParseVersion(const char* text, int& major, int& minor) {
    // Text after the minor number is ignored: "4.6.0" gives 4 and 6.
    return text && std::sscanf(text, "%d.%d", &major, &minor) == 2;
}

// There is no #version line here because CompileProgram puts one in front. The locations 0, 1 and
// 2 must match the attribute setup in Init, and the uniform names the lookups there.
constexpr const char* kUiVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// In mode 1 the texture only supplies coverage in its red channel, and the colour comes from the
// vertices, as for glyphs or masks.
constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform int uMode;  // 0: RGBA texture times colour, 1: R8 coverage as alpha
layout(location = 0) out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = uMode == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

}  // namespace

GlDevice::GlDevice() : gl_(std::make_unique<gl::GlFunctions>()) {}

GlDevice::~GlDevice() {
    if (!gl_->DeleteTextures) return;  // never initialised
    // The table also holds white_, so it needs no line of its own.
    for (auto& [id, info] : textures_) gl_->DeleteTextures(1, &id);
    if (uiProgram_) gl_->DeleteProgram(uiProgram_);
    if (uiVbo_) gl_->DeleteBuffers(1, &uiVbo_);
    if (uiIbo_) gl_->DeleteBuffers(1, &uiIbo_);
    if (uiVao_) gl_->DeleteVertexArrays(1, &uiVao_);
}

std::unique_ptr<GlDevice> GlDevice::Create(const GlContextInfo& info, std::string& error) {
    std::unique_ptr<GlDevice> device(new GlDevice());
    device->drawableSizeFn_ = info.drawableSize;
    if (!device->gl_->Load(info.loader, error)) {
        // The loader's message is used as the middle of a sentence, so it should read as a clause
        // without a full stop.
        error = "OpenGL 3.3 or OpenGL ES 3.0 is required, but " + error + ".";
        return nullptr;
    }
    if (!device->Init(error)) return nullptr;
    return device;
}

bool GlDevice::Init(std::string& error) {
    const auto* versionText = reinterpret_cast<const char*>(gl_->GetString(GL_VERSION));
    const auto* rendererText = reinterpret_cast<const char*>(gl_->GetString(GL_RENDERER));
    if (!versionText) {
        error = "OpenGL 3.3 or OpenGL ES 3.0 is required, but no OpenGL context is current.";
        return false;
    }
    version_ = versionText;
    renderer_ = rendererText ? rendererText : "unknown";
    // ES contexts put this text before the number, so it has to be skipped for the version to
    // parse.
    constexpr std::string_view kEsPrefix = "OpenGL ES ";
    int major = 0, minor = 0;
    if (version_.starts_with(kEsPrefix)) {
        gles_ = true;
        if (!ParseVersion(version_.c_str() + kEsPrefix.size(), major, minor) || major < 3) {
            error = "OpenGL ES 3.0 is required, but this device offers \"" + version_ + "\".";
            return false;
        }
    } else if (!ParseVersion(version_.c_str(), major, minor) || major < 3 || (major == 3 && minor < 3)) {
        error = "OpenGL 3.3 is required, but this device offers \"" + version_ + "\" (" + renderer_ + ").";
        return false;
    }

    uiProgram_ = CompileProgram("ui", kUiVertex, kUiFragment);
    if (!uiProgram_) {
        error = "the UI shader does not compile on \"" + version_ + "\" (see the log).";
        return false;
    }
    uiViewProjLoc_ = gl_->GetUniformLocation(uiProgram_, "uViewProjection");
    uiTexLoc_ = gl_->GetUniformLocation(uiProgram_, "uTexture");
    uiModeLoc_ = gl_->GetUniformLocation(uiProgram_, "uMode");

    gl_->GenVertexArrays(1, &uiVao_);
    gl_->GenBuffers(1, &uiVbo_);
    gl_->GenBuffers(1, &uiIbo_);
    // The vertex array records the attribute layout, the vertex buffer each attribute reads and
    // the index buffer binding, so all of these are set while it is bound. DrawUi then needs only
    // to bind the array.
    gl_->BindVertexArray(uiVao_);
    gl_->BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    gl_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    gl_->EnableVertexAttribArray(0);
    gl_->VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, position)));
    gl_->EnableVertexAttribArray(1);
    gl_->VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    gl_->EnableVertexAttribArray(2);
    gl_->VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, color)));
    gl_->BindVertexArray(0);

    // Multiplying by white, or by a coverage of 1, leaves the vertex colour as it is, so
    // untextured shapes can use the same shader.
    const std::uint8_t whitePixel[4] = {255, 255, 255, 255};
    white_ = CreateTexture(1, 1, TextureFormat::RGBA8, whitePixel, false);
    // Fetches the drawable size now, so it is known before the first frame.
    BeginFrame();
    Log::Info("Renderer: " + version_ + " on " + renderer_);
    return true;
}

// At least 1 × 1, so a minimised window reporting 0 × 0 still gives a usable viewport and
// read-back size.
void GlDevice::SetDrawableSize(glm::ivec2 size) { drawableSize_ = glm::max(size, glm::ivec2(1)); }

void GlDevice::BeginFrame() {
    // Without a size callback the last size set stays in force.
    if (drawableSizeFn_) SetDrawableSize(drawableSizeFn_());
}

// Returns a linked program that the caller must delete, or 0 after logging the reason. The bodies
// must not carry a #version line, which has to come first in the source, and can test MAGBOTS_GLES
// where the two dialects differ.
std::uint32_t GlDevice::CompileProgram(std::string_view name, std::string_view vertexBody,
                                       std::string_view fragmentBody) {
    // GLSL ES gives fragment shaders no default float precision, and shadow samplers none at all,
    // so those defaults are declared here for every body.
    const std::string prefix = gles_ ? "#version 300 es\n#define MAGBOTS_GLES 1\n"
                                       "precision highp float;\nprecision highp int;\n"
                                       "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
                                     : "#version 330 core\n";
    auto compile = [&](GLenum stage, std::string_view body) -> GLuint {
        const std::string source = prefix + std::string(body);
        const char* text = source.c_str();
        GLuint shader = gl_->CreateShader(stage);
        gl_->ShaderSource(shader, 1, &text, nullptr);
        gl_->CompileShader(shader);
        GLint ok = 0;
        gl_->GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Zero-filled and limited to 2048 bytes; a longer log is cut off.
            char log[2048] = {};
            gl_->GetShaderInfoLog(shader, sizeof log, nullptr, log);
            Log::Error("Shader \"" + std::string(name) + "\" (" +
                       (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + log);
            gl_->DeleteShader(shader);
            return 0;
        }
        return shader;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, vertexBody);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentBody) : 0;
    if (!vs || !fs) {
        // Only the fragment stage failed, so the finished vertex shader would otherwise leak.
        if (vs) gl_->DeleteShader(vs);
        return 0;
    }
    GLuint program = gl_->CreateProgram();
    gl_->AttachShader(program, vs);
    gl_->AttachShader(program, fs);
    gl_->LinkProgram(program);
    // The linked program keeps its own executable, so the shaders can go whether or not the link
    // worked. A shader that is still attached would only be marked for deletion.
    gl_->DetachShader(program, vs);
    gl_->DetachShader(program, fs);
    gl_->DeleteShader(vs);
    gl_->DeleteShader(fs);
    GLint linked = 0;
    gl_->GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        gl_->GetProgramInfoLog(program, sizeof log, nullptr, log);
        Log::Error("Shader \"" + std::string(name) + "\" does not link: " + log);
        gl_->DeleteProgram(program);
        return 0;
    }
    return program;
}

// Returns an empty handle when the size is out of range. `pixels` may be null, which allocates
// storage with undefined contents to be filled by UpdateTexture. The new texture is left bound on
// unit 0.
TextureHandle GlDevice::CreateTexture(int width, int height, TextureFormat format, const void* pixels,
                                      bool linearFilter) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Error("CreateTexture: size " + std::to_string(width) + "x" + std::to_string(height) +
                   " is out of range (1..16384)");
        return {};
    }
    GLuint id = 0;
    gl_->GenTextures(1, &id);
    gl_->ActiveTexture(GL_TEXTURE0);
    gl_->BindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed. With GL's default alignment of 4, an R8 image 5 pixels wide would
    // be read as 8 bytes per row and come out skewed.
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool r8 = format == TextureFormat::R8;
    gl_->TexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, width, height, 0, r8 ? GL_RED : GL_RGBA,
                    GL_UNSIGNED_BYTE, pixels);
    const GLint filter = linearFilter ? GL_LINEAR : GL_NEAREST;
    // The default minifying filter expects mipmaps; as none are made, the texture would be
    // incomplete without this.
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    textures_[id] = {width, height, format};
    return TextureHandle{id};
}

// Replaces a rectangle of tightly packed pixels in the texture's own format. The rectangle must
// lie wholly inside: in a texture 64 wide, x 60 with width 4 is accepted and width 5 is refused.
// Null pixels are refused with the same message, and nothing is uploaded.
void GlDevice::UpdateTexture(TextureHandle t, int x, int y, int width, int height, const void* pixels) {
    auto it = textures_.find(t.id);
    if (it == textures_.end()) {
        Log::Error("UpdateTexture: unknown texture " + std::to_string(t.id));
        return;
    }
    const TextureInfo& info = it->second;
    if (!pixels || x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > info.width ||
        y + height > info.height) {
        Log::Error("UpdateTexture: region outside the texture (" + std::to_string(info.width) + "x" +
                   std::to_string(info.height) + ")");
        return;
    }
    const bool r8 = info.format == TextureFormat::R8;
    gl_->ActiveTexture(GL_TEXTURE0);
    gl_->BindTexture(GL_TEXTURE_2D, t.id);
    gl_->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->TexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, r8 ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

void GlDevice::DestroyTexture(TextureHandle t) {
    if (t == white_) return;  // owned by the device
    auto it = textures_.find(t.id);
    if (it == textures_.end()) return;
    gl_->DeleteTextures(1, &t.id);
    // Once the id is out of the table, a draw that still uses the old handle falls back to white.
    textures_.erase(it);
}

void GlDevice::DrawUi(const glm::mat4& viewProjection, std::span<const UiVertex> vertices,
                      std::span<const std::uint32_t> indices, TextureHandle texture, UiTextureMode mode,
                      glm::vec4 clip) {
    if (vertices.empty() || indices.empty()) return;
    for (std::uint32_t i : indices)
        if (i >= vertices.size()) {
            Log::Error("DrawUi: index " + std::to_string(i) + " is outside the " +
                       std::to_string(vertices.size()) + " vertices; nothing drawn");
            return;
        }
    if (!texture || !textures_.contains(texture.id)) texture = white_;
    // Triangles whose three corners have alpha 0 leave every pixel as it was (the shader multiplies
    // the vertex alpha in, and blending keeps the destination): invisible full-screen images (fades,
    // touch blockers) would otherwise be blended over the whole screen for nothing.
    uiVisible_.clear();
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        if (vertices[indices[t]].color.w > 0.0f || vertices[indices[t + 1]].color.w > 0.0f ||
            vertices[indices[t + 2]].color.w > 0.0f)
            uiVisible_.insert(uiVisible_.end(), {indices[t], indices[t + 1], indices[t + 2]});
    if (uiVisible_.empty()) return;
    indices = uiVisible_;

    gl_->Viewport(0, 0, drawableSize_.x, drawableSize_.y);
    gl_->Disable(GL_DEPTH_TEST);
    gl_->DepthMask(GL_FALSE);
    gl_->Disable(GL_CULL_FACE);
    gl_->Enable(GL_BLEND);
    gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (clip.z > 0.0f && clip.w > 0.0f) {
        gl_->Enable(GL_SCISSOR_TEST);
        gl_->Scissor(static_cast<GLint>(clip.x), static_cast<GLint>(clip.y), static_cast<GLsizei>(clip.z),
                     static_cast<GLsizei>(clip.w));
    } else {
        gl_->Disable(GL_SCISSOR_TEST);
    }

    gl_->UseProgram(uiProgram_);
    gl_->UniformMatrix4fv(uiViewProjLoc_, 1, GL_FALSE, &viewProjection[0][0]);
    gl_->Uniform1i(uiTexLoc_, 0);
    gl_->Uniform1i(uiModeLoc_, mode == UiTextureMode::Coverage ? 1 : 0);
    gl_->ActiveTexture(GL_TEXTURE0);
    gl_->BindTexture(GL_TEXTURE_2D, texture.id);

    gl_->BindVertexArray(uiVao_);
    const std::size_t vbytes = vertices.size_bytes(), ibytes = indices.size_bytes();
    gl_->BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    if (vbytes > uiVboCapacity_) {
        uiVboCapacity_ = std::max(vbytes, uiVboCapacity_ * 2);
        gl_->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    gl_->BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vbytes), vertices.data());
    if (ibytes > uiIboCapacity_) {
        uiIboCapacity_ = std::max(ibytes, uiIboCapacity_ * 2);
        gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIboCapacity_), nullptr, GL_STREAM_DRAW);
    }
    gl_->BufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(ibytes), indices.data());
    if (gl::drawProfile) gl::drawProfile(mode == UiTextureMode::Coverage ? "ui text" : "ui image", true);
    gl_->DrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
    if (gl::drawProfile) gl::drawProfile("ui", false);
    gl_->BindVertexArray(0);
    gl_->Disable(GL_SCISSOR_TEST);
}

// Reads the window's framebuffer at the current drawable size, four bytes per pixel. `size` and
// the length of `rgba` are changed even when the read fails.
bool GlDevice::ReadPixels(std::vector<std::uint8_t>& rgba, glm::ivec2& size) {
    size = drawableSize_;
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    rgba.resize(row * static_cast<std::size_t>(size.y));
    gl_->BindFramebuffer(GL_FRAMEBUFFER, 0);
    gl_->PixelStorei(GL_PACK_ALIGNMENT, 1);
    // Each call returns and clears one pending error, hence the loop.
    while (gl_->GetError() != GL_NO_ERROR) {
    }  // earlier errors are not this read's
    gl_->ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (gl_->GetError() != GL_NO_ERROR) {
        Log::Error("ReadPixels: the framebuffer could not be read");
        return false;
    }
    // GL rows start at the bottom; images start at the top.
    std::vector<std::uint8_t> tmp(row);
    // Swaps rows from the outside in; with 5 rows, 0 and 4 then 1 and 3 change places and the
    // middle one stays.
    for (int y = 0; y < size.y / 2; ++y) {
        std::uint8_t* a = rgba.data() + static_cast<std::size_t>(y) * row;
        std::uint8_t* b = rgba.data() + static_cast<std::size_t>(size.y - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return true;
}

}  // namespace engine
