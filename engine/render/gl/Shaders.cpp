#include "engine/render/gl/Shaders.h"

namespace engine::gl::shaders {

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aParams;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform float uTime;
out vec3 vWorldPos;
out vec3 vNormal;
out vec4 vColor;
out vec4 vParams;
out vec4 vShadowPos;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // Normal matrix of a translate-rotate-scale matrix without forming its inverse.
    vec3 s2 = vec3(dot(aModel0.xyz, aModel0.xyz), dot(aModel1.xyz, aModel1.xyz), dot(aModel2.xyz, aModel2.xyz));
    vNormal = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
    vec4 world = model * vec4(aPosition, 1.0);
#ifdef MAGBOTS_GLITCH
    // Glitch: horizontal bands of the mesh jump sideways for a few frames at a time. Software
    // rasterisers pay for this block on every vertex whatever the branch says, so it is built only
    // into the programs that draw glitching materials.
    float glitch = aParams.y;
    if (glitch > 0.0) {
        float frame = floor(uTime * 24.0);
        float band = step(0.55, fract(sin(floor(world.y * 6.0) * 12.9898 + frame * 78.233) * 43758.5453));
        world.x += glitch * band * 2.5 * sin(frame * 1.7 + world.y * 9.0);
    }
#endif
    vWorldPos = world.xyz;
    vColor = aColor;
    vParams = aParams;
    vShadowPos = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

const char* const kGlitchDefine = "#define MAGBOTS_GLITCH 1\n";

// Lightness returns 1 for lit and 0 for shadowed, and anything outside the shadow map counts as
// lit. The bias grows from one to four times uShadowBias as the surface turns edge-on to the
// light, where self-shadowing is worst. Strength scales the darkening: at 0.6, full shadow keeps
// 0.4 of the direct light. Ambient and the vParams.z term are never shadowed.
const char* const kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec4 vParams;
in vec4 vShadowPos;
uniform vec3 uLightDirection;  // the way the light travels (unit)
uniform vec3 uLightColor;      // colour times intensity
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform int uShadowTaps;       // 0: no shadows, 1: hard, 4: soft (bilinear)
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
layout(location = 0) out vec4 fragColor;

// Software rasterisers run both sides of every branch on a block of pixels, so the shadow term is
// straight-line code with one lookup: a pixel outside the map (or with shadows off, strength 0)
// mixes the lookup away instead of returning early.
float Lightness(vec3 n) {
    vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
    float slope = 1.0 - clamp(dot(n, -uLightDirection), 0.0, 1.0);
    float z = p.z - uShadowBias * (1.0 + 3.0 * slope);
    // Hard: the comparison of the texel itself (at its centre the bilinear filter reads it alone).
    // Soft: one bilinear comparison, a 2 × 2 filter; on the default 512 map its blur is as wide as four
    // taps 1.5 texels apart were on a 1024 one, at a quarter of the lookups (the lit pass is fill bound).
    vec2 at = uShadowTaps == 1 ? (floor(p.xy / uShadowTexel) + 0.5) * uShadowTexel : p.xy;
    float shadow = texture(uShadowMap, vec3(at, z));
    bool inside = p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0;
    return inside ? shadow : 1.0;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float direct = max(dot(n, -uLightDirection), 0.0);
    // Faces turned away from the light get no direct light, so their shadow term changes nothing.
    float lit = mix(1.0, Lightness(n), uShadowStrength);
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 colour = vColor.rgb * (ambient + uLightColor * direct * lit) + vColor.rgb * vParams.z;
    fragColor = vec4(colour, vColor.a);
}
)";

// Passes the instance colour through, alpha included.
const char* const kUnlitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec4 vParams;
in vec4 vShadowPos;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

const char* const kHologramFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec4 vColor;
in vec4 vParams;
in vec4 vShadowPos;
uniform vec3 uCameraPosition;
uniform float uTime;
layout(location = 0) out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPosition - vWorldPos);
    float rim = 1.0 - abs(dot(n, v));
    float fresnel = rim * rim;
    float glow = max(vParams.x, 0.0);
    float glitch = vParams.y;
    // Fine scanlines crawl upwards; a glitch makes them coarse and bright.
    float lines = mix(36.0, 12.0, clamp(glitch * 10.0, 0.0, 1.0));
    float scan = 0.78 + 0.22 * sin(vWorldPos.y * lines * 6.2832 - uTime * 5.0);
    float flash = 1.0 + glitch * 6.0 * step(0.5, fract(uTime * 17.0));
    vec3 colour = vColor.rgb * (0.9 + 1.2 * fresnel) * (0.6 + 0.4 * glow) * scan * flash;
    float alpha = clamp(vColor.a * (0.45 + 0.55 * fresnel) * scan * min(glow, 1.5), 0.0, 1.0);
    fragColor = vec4(colour, alpha);
}
)";

// Uses the same locations as kMeshVertex for position and model matrix. Its uViewProjection must
// match the uLightViewProjection of the lit pass, or lookups land in the wrong place.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// Empty because depth is written without any fragment output.
const char* const kShadowFragment = R"(
void main() {
}
)";

// Offsets each corner along the camera's right and up axes, so the quad faces the view. Both axes
// must be unit length for the size to hold.
const char* const kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aPositionSize;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
out vec2 vCorner;
out vec4 vColor;
void main() {
    vCorner = aPosition.xy;
    vColor = aColor;
    vec3 world = aPositionSize.xyz + (uCameraRight * aPosition.x + uCameraUp * aPosition.y) * aPositionSize.w;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// With corners at ±0.5, d is 1 at the edge midpoints, giving a round dot. At d = 0.775 the alpha
// is halved.
const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float d = length(vCorner) * 2.0;
    float a = vColor.a * (1.0 - smoothstep(0.55, 1.0, d));
    if (a < 0.004) discard;
    fragColor = vec4(vColor.rgb, a);
}
)";

// Needs no attributes: vertex ids 0, 1 and 2 give (-1,-1), (3,-1) and (-1,3). Depth is exactly 1,
// so the depth test must accept equality with a buffer cleared to 1.
const char* const kSkyVertex = R"(
out float vHeight;
void main() {
    // One triangle that covers the viewport.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vHeight = p.y * 0.5 + 0.5;
    // On the far plane: drawn after the opaque meshes, the depth test leaves only uncovered pixels.
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Smoothstep flattens the gradient near both ends: a quarter of the way up, the top colour weighs
// about 0.16.
const char* const kSkyFragment = R"(
in float vHeight;
uniform vec4 uTop;
uniform vec4 uBottom;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = mix(uBottom, uTop, smoothstep(0.0, 1.0, vHeight));
}
)";

}  // namespace engine::gl::shaders
