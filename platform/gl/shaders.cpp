#include "platform/gl/shaders.hpp"

namespace skyrace::platform::gl {

const char* const kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aPaint;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vPaint;
out vec4 vShadow;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    vPaint = aPaint;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// Lights come in a uniform block; each draw names up to 8 of them by index. Light types:
// 0 directional (position.xyz unused, direction = where it shines), 1 point, 2 spot.
const char* const kLitFragment = R"(
struct LightData {
    vec4 positionType;   // xyz position, w type
    vec4 colourRange;    // rgb colour * intensity, a range
    vec4 directionCone;  // xyz direction, w cos of the outer half angle
    vec4 extra;          // x cos of the inner half angle, y casts the shadow
};
layout(std140) uniform Lights {
    LightData uLight[128];
};
uniform ivec4 uLightIndex[2];
uniform int uLightCount;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec4 uColour;
uniform vec3 uEmission;
uniform float uSpecular;
uniform float uShininess;
uniform int uUnlit;
uniform int uTextured;
uniform vec2 uTextureOffset;
uniform sampler2D uTexture;
uniform int uShadowed;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vPaint;
in vec4 vShadow;
out vec4 fragColour;

float ShadowFactor() {
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float sum = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            sum += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel, p.z - 0.0015));
        }
    }
    return sum / 9.0;
}

// Bright spots roll off smoothly instead of clipping; the whole colour is scaled by its
// brightest channel, so strongly lit colours keep their hue instead of going white.
vec3 SoftClip(vec3 c) {
    float m = max(max(c.r, c.g), c.b);
    if (m <= 0.8) return c;
    float rolled = 0.8 + 0.2 * (1.0 - exp(-(m - 0.8) * 5.0));
    return c * (rolled / m);
}

void main() {
    vec4 base = uColour;
    if (uTextured != 0) base *= texture(uTexture, vUv + uTextureOffset);
    vec3 albedo = mix(vPaint.rgb, vPaint.rgb * base.rgb, vPaint.a);
    float alpha = base.a;
    if (uUnlit != 0) {
        fragColour = vec4(albedo + uEmission, alpha);
        return;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPosition - vWorld);
    // Softer than plain ambient: a little more from the sky than from the ground.
    vec3 light = uAmbient * (0.55 + 0.45 * (n.y * 0.5 + 0.5));
    vec3 shine = vec3(0.0);
    float shadow = uShadowed != 0 ? ShadowFactor() : 1.0;
    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        int index = uLightIndex[i / 4][i % 4];
        LightData L = uLight[index];
        int type = int(L.positionType.w + 0.5);
        vec3 l;
        float attenuation = 1.0;
        if (type == 0) {
            l = -L.directionCone.xyz;
        } else {
            vec3 d = L.positionType.xyz - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float x = dist / L.colourRange.a;
            float fade = clamp(1.0 - x * x * x * x, 0.0, 1.0);
            attenuation = fade * fade / (1.0 + 25.0 * x * x);
            if (type == 2) {
                float c = dot(-l, L.directionCone.xyz);
                attenuation *= smoothstep(L.directionCone.w, L.extra.x, c);
            }
        }
        if (L.extra.y > 0.5) attenuation *= shadow;
        // Wrapped diffuse keeps the unlit sides of tiles and pieces from going flat black.
        float nl = dot(n, l);
        float diffuse = max((nl + 0.35) / 1.35, 0.0);
        light += L.colourRange.rgb * diffuse * attenuation;
        if (nl > 0.0) {
            vec3 h = normalize(l + v);
            shine += L.colourRange.rgb * pow(max(dot(n, h), 0.0), uShininess) * uSpecular * attenuation;
        }
    }
    fragColour = vec4(SoftClip(albedo * light + shine + uEmission), alpha);
}
)";

const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() {
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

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
out vec2 vUv;
out vec4 vColour;
void main() {
    vUv = aUv;
    vColour = aColour;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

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
