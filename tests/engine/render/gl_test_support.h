// Test support for GL tests on SDL's offscreen driver: a bare window and context of either profile,
// read-back pictures, and the leak-check settings Mesa needs. Include from ONE file per test binary.
#pragma once

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/gl/GlDevice.h"

// Mesa's driver keeps some allocations for the life of the process and is unloaded before the leak
// check runs, which leaves those leaks without a name. Pin the driver (never unloaded) so they carry
// its name, and suppress exactly those libraries; leaks in our own code are still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libEGL_mesa\nleak:libGLX_mesa\nleak:libglapi\nleak:libgallium\n"
           "leak:libEGL.so\nleak:libGL.so\nleak:libGLdispatch\nleak:libdrm\n";
}

namespace rendertest {

[[maybe_unused]] inline const bool kDriverPinned = [] {
    for (const char* lib : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libEGL_mesa.so.0", "libGLX_mesa.so.0"})
        dlopen(lib, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

inline constexpr int kWidth = 360, kHeight = 640;

// A headless platform whose screen and safe area are the offscreen window's.
inline engine::HeadlessPlatform::Options ScreenOptions() {
    engine::HeadlessPlatform::Options options;
    options.screenSize = {kWidth, kHeight};
    options.safeArea = {0, 0, kWidth, kHeight};
    return options;
}

// A bare SDL window with a GL context of the asked profile on the offscreen driver.
class OffscreenContext {
public:
    explicit OffscreenContext(bool gles) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string(driver) != "offscreen") {
            error = "not the offscreen driver";
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window_ = SDL_CreateWindow("render test", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (!context_) error = SDL_GetError();
    }
    ~OffscreenContext() {
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    bool ok() const { return context_ != nullptr; }
    engine::GlContextInfo info() const {
        return {SDL_GL_GetProcAddress, [] { return glm::ivec2(kWidth, kHeight); }};
    }
    std::string error;

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
};

struct Image {
    std::vector<std::uint8_t> rgba;
    glm::ivec2 size{0};
    // Pixel at screen coordinates (origin bottom left, as cameras report them).
    glm::ivec3 At(glm::vec2 screen) const {
        const int x = std::clamp(static_cast<int>(screen.x), 0, size.x - 1);
        const int y = std::clamp(size.y - 1 - static_cast<int>(screen.y), 0, size.y - 1);
        const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * size.x + x) * 4;
        return {p[0], p[1], p[2]};
    }
    int Count(bool (*match)(glm::ivec3)) const {
        int n = 0;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
            if (match({rgba[i], rgba[i + 1], rgba[i + 2]})) ++n;
        return n;
    }
};

}  // namespace rendertest
