// Shaders: GLSL bodies of the 3D renderer, written once for GLSL 330 core and GLSL ES 300 (GlDevice
// adds the #version line and precision statements). Private to engine/render.
#pragma once

namespace engine::gl::shaders {

// Meshes: per-vertex position (0) and normal (1); per-instance model matrix (2..5), colour (6) and
// material parameters (7: _GlowIntensity, _GlitchIntensity, _Emission, unused).
// Built without the glitch unless kGlitchDefine goes first (the hologram and glitching materials).
extern const char* const kMeshVertex;
extern const char* const kGlitchDefine;
extern const char* const kLitFragment;
extern const char* const kUnlitFragment;
extern const char* const kHologramFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// Particles: quad corner (0); per-instance position and size (2), colour (3).
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
// Full-screen gradient for the Skybox clear.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace engine::gl::shaders
