/*
 * Holds the GLSL text for three vertex and fragment pairs: lit objects, the shadow depth pass and
 * flat screen-space quads. Each vertex stage hands its outputs to the fragment stage by name, so a
 * varying renamed in one string must be renamed in its partner. The shadow pair comes first in a
 * frame's data flow, because the lit fragment stage compares its own depth with the map in
 * uShadowMap. To the C++ compiler these strings are plain text, so a mistake in them shows up only
 * when the driver compiles or links the shader at run time.
 */
#include "platform/gl/shaders.hpp"

namespace skyrace::platform::gl {

// Positions and normals leave in world space, where the fragment stage measures light distances,
// the view direction and the shadow lookup. Normals have their own matrix because uModel would
// tilt them off the surface under uneven scaling; they are normalized per fragment, since
// interpolation shortens them. The alpha of aPaint is not opacity but how far the material colour
// and texture tint the paint: paint (1, 0.5, 0) under a base of (0.5, 0.5, 0.5) becomes (0.5,
// 0.25, 0) at alpha 1 and stays (1, 0.5, 0) at alpha 0.
const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aPaint;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vPaint;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vPaint = aPaint;
    gl_Position = uViewProjection * world;
}
)";

// Variants are compiled from this one source with LIGHTS (0..8), SHADOWED, TEXTURED, UNLIT and
// SPECULAR
// defined in front: the software renderer runs every branch of a shader, so features an object
// does not use are left out at compile time rather than skipped at run time. Each draw passes
// its own lights; a light of colour 0 adds nothing. Light types: 0 directional (direction =
// where it shines), 1 point, 2 spot.
const char* const kLitFragment = R"(
#if LIGHTS > 0
uniform vec4 uLightPosition[LIGHTS];   // xyz position, w type
uniform vec4 uLightColour[LIGHTS];     // rgb colour * intensity, a range
uniform vec4 uLightDirection[LIGHTS];  // xyz direction, w cos of the outer half angle
uniform vec4 uLightExtra[LIGHTS];      // x cos of the inner half angle, y shadowed
#endif
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec4 uColour;
uniform vec3 uEmission;
uniform float uSpecular;
uniform float uShininess;
uniform vec2 uTextureOffset;
uniform sampler2D uTexture;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
// The light's view is orthographic: no division by w.
uniform mat4 uShadowMatrix;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vPaint;
out vec4 fragColour;

#if SHADOWED
float ShadowFactor() {
    vec3 p = (uShadowMatrix * vec4(vWorld, 1.0)).xyz;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Two filtered taps across the diagonal: each compares 2 x 2 texels.
    float z = p.z - 0.0015;
    float h = 0.6 * uShadowTexel;
    return 0.5 * (texture(uShadowMap, vec3(p.xy + vec2(-h, h), z)) +
                  texture(uShadowMap, vec3(p.xy + vec2(h, -h), z)));
}
#endif

// Bright spots roll off smoothly instead of clipping; the whole colour is scaled by its
// brightest channel, so strongly lit colours keep their hue instead of going white.
vec3 SoftClip(vec3 c) {
    float m = max(max(c.r, c.g), c.b);
    // 1 - 0.04 / (m - 0.6) meets the identity at 0.8 with the same slope and tends to 1.
    float rolled = 1.0 - 0.04 / max(m - 0.6, 0.2);
    return m <= 0.8 ? c : c * (rolled / m);
}

void main() {
    vec4 base = uColour;
#if TEXTURED
    base *= texture(uTexture, vUv + uTextureOffset);
#endif
    vec3 albedo = mix(vPaint.rgb, vPaint.rgb * base.rgb, vPaint.a);
#if UNLIT
    fragColour = vec4(albedo + uEmission, base.a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    // Softer than plain ambient: a little more from the sky than from the ground.
    vec3 light = uAmbient * (0.55 + 0.45 * (n.y * 0.5 + 0.5));
    vec3 shine = vec3(0.0);
#if LIGHTS > 0 && SPECULAR
    vec3 v = normalize(uCameraPosition - vWorld);
#endif
#if LIGHTS > 0
#if SHADOWED
    float shadow = ShadowFactor();
#endif
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 d = uLightPosition[i].xyz - vWorld;
        float dist = length(d);
        float type = uLightPosition[i].w;
        float x = dist / uLightColour[i].a;
        float fade = clamp(1.0 - x * x * x * x, 0.0, 1.0);
        float local = fade * fade / (1.0 + 25.0 * x * x);
        vec3 l = type < 0.5 ? -uLightDirection[i].xyz : d / max(dist, 1e-4);
        float cone = smoothstep(uLightDirection[i].w, uLightExtra[i].x, dot(-l, uLightDirection[i].xyz));
        float attenuation = type < 0.5 ? 1.0 : (type < 1.5 ? local : local * cone);
#if SHADOWED
        attenuation *= mix(1.0, shadow, uLightExtra[i].y);
#endif
        // Wrapped diffuse keeps the unlit sides of tiles and pieces from going flat black.
        float nl = dot(n, l);
        light += uLightColour[i].rgb * (max((nl + 0.35) / 1.35, 0.0) * attenuation);
#if SPECULAR
        vec3 h = normalize(l + v);
        float highlight = nl > 0.0 ? pow(max(dot(n, h), 0.0), uShininess) * uSpecular : 0.0;
        shine += uLightColour[i].rgb * (highlight * attenuation);
#endif
    }
#endif
    fragColour = vec4(SoftClip(albedo * light + shine + uEmission), base.a);
#endif
}
)";

// Reads only the position, at the same location 0 as the lit shader, so one vertex layout can feed
// both passes. An object needs the same uModel in both, or its shadow parts from it. ShadowFactor
// looks up in 0..1 while clip space here runs from -1 to 1, so uShadowMatrix has to include a
// scale and an offset of one half: -1 becomes 0, 0 becomes 0.5 and 1 stays 1.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// The colour carries no information: the depth that ShadowFactor compares against comes from
// gl_Position. The stage is still needed, because an OpenGL ES 3.0 program does not link without a
// fragment shader. Nothing is discarded and no texture is read, so see-through texels cast the
// same shadow as solid ones.
const char* const kShadowFragment = R"(
out vec4 fragColour;
void main() {
    fragColour = vec4(1.0);
}
)";

// Screen-space quads: pictures, plain colours and glyphs (coverage in the red channel).
const char* const kFlatVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColour;
uniform mat4 uProjection;
uniform float uDepth;  // depth in -1..1: 0 for widgets, 1 for the backdrop behind the scene
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = vec4((uProjection * vec4(aPosition, 0.0, 1.0)).xy, uDepth, 1.0);
}
)";

// uMode is a uniform, so quads of different modes cannot share a draw call. Glyph coverage scales
// only the alpha, which keeps the text colour pure at soft edges: coverage 0.5 with a colour alpha
// of 0.8 gives 0.4. The colour is not multiplied by alpha here, so the blend function has to do
// it. Any mode other than 1 or 2 draws the plain colour.
const char* const kFlatFragment = R"(
uniform sampler2D uTexture;
uniform int uMode;  // 0 plain colour, 1 picture, 2 glyph coverage
in vec2 vUv;
in vec4 vColour;
out vec4 fragColour;
void main() {
    if (uMode == 1) {
        fragColour = texture(uTexture, vUv) * vColour;
    } else if (uMode == 2) {
        fragColour = vec4(vColour.rgb, vColour.a * texture(uTexture, vUv).r);
    } else {
        fragColour = vColour;
    }
}
)";

}  // namespace skyrace::platform::gl
