#include "engine/render/gl/Shaders.h"

#include "engine/render/Material.h"
#include "engine/render/gl/Bloom.h"

namespace wb::gl {
namespace {

// Vertex layout shared by every mesh: position, normal, uv, colour.
// Value noise shared by the lit surfaces and the sky.
constexpr std::string_view kNoise = R"(
float hash13(vec3 p) {
    p = fract(p * 0.1031);
    p += dot(p, p.zyx + 31.32);
    return fract((p.x + p.y) * p.z);
}
float noise3(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(mix(hash13(i), hash13(i + vec3(1, 0, 0)), f.x),
                   mix(hash13(i + vec3(0, 1, 0)), hash13(i + vec3(1, 1, 0)), f.x), f.y),
               mix(mix(hash13(i + vec3(0, 0, 1)), hash13(i + vec3(1, 0, 1)), f.x),
                   mix(hash13(i + vec3(0, 1, 1)), hash13(i + vec3(1, 1, 1)), f.x), f.y), f.z);
}
)";

constexpr std::string_view kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
out vec3 vWorldPos;
out vec3 vModelPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vModelPos = aPosition;
    vNormal = mat3(uModel) * aNormal;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uProjection * uView * world;
}
)";

constexpr std::string_view kFragmentCommon = R"(
in vec3 vWorldPos;
in vec3 vModelPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec4 uLightColor;
uniform vec4 uAmbient;
uniform float uTime;

float fbm(vec3 p) {
    float sum = 0.0;
    float amp = 0.5;
    for (int i = 0; i < 5; ++i) {
        sum += amp * noise3(p);
        p = p * 2.03 + vec3(1.7, 9.2, 3.1);
        amp *= 0.5;
    }
    return sum;
}
vec3 Lit(vec3 albedo, vec3 n, float gloss) {
    vec3 l = -normalize(uLightDir);
    vec3 v = normalize(uCameraPos - vWorldPos);
    float ndl = dot(n, l);
    float diffuse = max(ndl, 0.0);
    // A soft terminator reads better on planets than a hard Lambert edge.
    float wrap = clamp((ndl + 0.25) / 1.25, 0.0, 1.0);
    vec3 h = normalize(l + v);
    float specular = pow(max(dot(n, h), 0.0), mix(8.0, 96.0, gloss)) * gloss * step(0.0, ndl);
    vec3 light = uLightColor.rgb * (mix(diffuse, wrap, 0.5));
    return albedo * (uAmbient.rgb + light) + uLightColor.rgb * specular * 0.5;
}
vec3 ToneMap(vec3 c) {
    return c / (1.0 + max(max(c.r, c.g), c.b) * 0.15);
}
)";

constexpr std::string_view kStandardFragment = R"(
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Glossiness;
uniform sampler2D _MainTex;
void main() {
    vec4 albedo = texture(_MainTex, vUV) * _Color * vColor;
    vec3 n = normalize(vNormal);
    vec3 c = Lit(albedo.rgb, n, _Glossiness) + _EmissionColor.rgb;
    fragColor = vec4(ToneMap(c), albedo.a);
}
)";

constexpr std::string_view kUnlitFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    fragColor = texture(_MainTex, vUV) * _Color * vColor;
}
)";

constexpr std::string_view kParticleFragment = R"(
uniform vec4 _TintColor;
uniform sampler2D _MainTex;
void main() {
    // The legacy particle shaders double the tint so that grey (0.5) is neutral.
    vec4 c = 2.0 * _TintColor * vColor * texture(_MainTex, vUV);
    fragColor = vec4(c.rgb, clamp(c.a, 0.0, 1.0));
}
)";

// The voxel body: dark rock at the surface, charred near it, glowing molten rock deeper down.
constexpr std::string_view kHullFragment = R"(
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Radius;
uniform float _MoltenDepth;
void main() {
    vec3 n = normalize(vNormal);
    float r = length(vModelPos);
    float depth = _Radius - r;
    float grain = fbm(vModelPos * 2.5);
    float heat = smoothstep(0.2, max(_MoltenDepth, 0.3), depth + (grain - 0.5) * 0.5);
    vec3 rock = _Color.rgb * (0.55 + 0.7 * grain);
    // Rock just under the skin is charred; deeper it glows.
    vec3 charred = mix(rock * 0.3, rock, smoothstep(0.05, 0.35, depth));
    vec3 lit = Lit(charred, n, 0.15);
    // Cracks of lava: the hot parts pulse slowly and bright veins run through them.
    float veins = smoothstep(0.5, 0.72, fbm(vModelPos * 4.0 + vec3(0.0, uTime * 0.15, 0.0)));
    float pulse = 0.85 + 0.15 * sin(uTime * 2.0 + grain * 6.0);
    vec3 crust = _EmissionColor.rgb * vec3(0.35, 0.22, 0.2) * (0.5 + grain);
    vec3 molten = mix(crust, _EmissionColor.rgb * 1.2, veins) * pulse;
    vec3 c = mix(lit, molten + lit * 0.5, heat);
    fragColor = vec4(ToneMap(c), 1.0);
}
)";

// A planet's painted skin: texels with alpha under the cutoff were burnt away and show the hull. A soft key
// light, a cool fill on the night side and a thin glow at the limb where the planet has air. A sphere
// finds its texel from the point's direction (_SphereUV), so no seam or pole pinch shows; a ring
// (_ShadowRadius > 0) darkens where its planet's shadow falls.
constexpr std::string_view kSkinFragment = R"(
uniform vec4 _Color;
uniform vec4 _RimColor;
uniform vec4 _FillColor;
uniform float _Cutoff;
uniform float _SphereUV;
uniform float _ShadowRadius;
uniform mat4 uModel;
uniform sampler2D _MainTex;
void main() {
    vec2 uv = vUV;
    if (_SphereUV > 0.5) {
        vec3 d = normalize(vModelPos);
        float halfRow = 0.5 / float(textureSize(_MainTex, 0).y);
        uv = vec2(atan(d.z, d.x) * 0.15915494,
                  clamp(asin(clamp(d.y, -1.0, 1.0)) * 0.31830989 + 0.5, halfRow, 1.0 - halfRow));
    }
    vec4 albedo = texture(_MainTex, uv) * _Color;
    if (albedo.a < _Cutoff) {
        discard;
    }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 l = -normalize(uLightDir);
    vec3 v = normalize(uCameraPos - vWorldPos);
    float ndl = dot(n, l);
    float key = smoothstep(-0.25, 1.0, ndl);
    float fill = clamp(0.55 - 0.45 * ndl, 0.0, 1.0);
    vec3 c = albedo.rgb * (uAmbient.rgb + uLightColor.rgb * key * 1.05 + _FillColor.rgb * fill);
    if (_ShadowRadius > 0.0) {
        vec3 centre = (uModel * vec4(0.0, 0.0, 0.0, 1.0)).xyz;
        float radius = length(mat3(uModel) * vec3(_ShadowRadius, 0.0, 0.0));
        vec3 toPoint = vWorldPos - centre;
        float along = dot(toPoint, l);
        float off = length(toPoint - l * along);
        if (along < 0.0) {
            c *= mix(0.22, 1.0, smoothstep(radius * 0.97, radius * 1.02, off));
        }
    }
    float rim = pow(1.0 - max(dot(n, v), 0.0), 4.0);
    float day = clamp(ndl * 0.7 + 0.45, 0.0, 1.0);
    c = mix(c, _RimColor.rgb * (0.2 + 0.9 * day), clamp(rim * _RimColor.a, 0.0, 0.8));
    c += _RimColor.rgb * rim * rim * day * _RimColor.a * 0.6;
    fragColor = vec4(ToneMap(c), 1.0);
}
)";

// A glow shell around a planet, drawn from its far side: brightest just outside the planet's limb,
// fading to nothing at the shell's edge, stronger on the day side.
constexpr std::string_view kAtmosphereFragment = R"(
uniform vec4 _Color;
uniform float _Power;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorldPos);
    float facing = max(dot(-n, v), 0.0);
    float glow = pow(facing, max(_Power, 0.5));
    float day = clamp(dot(-n, -normalize(uLightDir)) * 0.6 + 0.55, 0.1, 1.0);
    fragColor = vec4(_Color.rgb * glow * day * _Color.a, 1.0);
}
)";

constexpr std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen, at the far plane.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
layout(location = 0) out vec4 fragColor;
uniform mat4 uInvViewProjection;
uniform vec4 _Color;
uniform vec4 _TintColor;
uniform float _Exposure;
uniform float _Seed;
uniform float _StarDensity;

float fbm(vec3 p) {
    float sum = 0.0;
    float amp = 0.5;
    for (int i = 0; i < 6; ++i) {
        sum += amp * noise3(p);
        p = p * 2.02 + vec3(3.1, 1.7, 7.4);
        amp *= 0.5;
    }
    return sum;
}
float Stars(vec3 dir, float scale, float threshold) {
    vec3 p = dir * scale;
    vec3 cell = floor(p);
    float h = hash13(cell + _Seed);
    if (h < threshold) {
        return 0.0;
    }
    vec3 centre = cell + 0.5 + (vec3(hash13(cell + 1.3), hash13(cell + 2.7), hash13(cell + 5.1)) - 0.5) * 0.7;
    float d = length(p - centre);
    float brightness = (h - threshold) / (1.0 - threshold);
    return brightness * smoothstep(0.45, 0.0, d) * 1.5;
}
void main() {
    vec4 farPoint = uInvViewProjection * vec4(vNdc, 1.0, 1.0);
    vec4 nearPoint = uInvViewProjection * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    vec3 q = dir * 2.2 + vec3(_Seed * 0.37);
    // Domain-warped noise gives wisps instead of blobs.
    vec3 warp = vec3(fbm(q), fbm(q + vec3(5.2, 1.3, 2.8)), fbm(q + vec3(1.7, 9.2, 4.4)));
    float cloud = fbm(q + warp * 1.8);
    float dust = fbm(q * 3.0 - warp);
    float band = exp(-pow(dot(dir, normalize(vec3(0.3, 0.9, 0.25))) * 2.2, 2.0));
    float density = smoothstep(0.28, 0.75, cloud) * (0.45 + 0.55 * band);
    vec3 neb = mix(_Color.rgb, _TintColor.rgb, smoothstep(0.3, 0.8, warp.x));
    neb = mix(neb, vec3(1.0, 0.55, 0.35), smoothstep(0.65, 0.9, dust) * 0.35);
    vec3 c = vec3(0.006, 0.007, 0.016) + neb * (density * 0.9 + density * density * 1.2);
    c *= 1.0 - 0.6 * smoothstep(0.55, 0.8, dust) * density;
    float stars = Stars(dir, 180.0, 1.0 - 0.06 * _StarDensity) + Stars(dir, 70.0, 1.0 - 0.02 * _StarDensity) * 1.5;
    vec3 starTint = mix(vec3(0.75, 0.85, 1.0), vec3(1.0, 0.85, 0.7), hash13(floor(dir * 180.0)));
    c += starTint * stars;
    fragColor = vec4(c * _Exposure, 1.0);
}
)";

std::string Join(std::string_view a, std::string_view b) {
    std::string s(kNoise);
    s += a;
    s += b;
    return s;
}

}  // namespace

std::string_view Version(bool gles) {
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

ShaderSource BuiltinShader(std::string_view name) {
    if (name == shaders::kStandard) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kStandardFragment)};
    }
    if (name == shaders::kUnlit) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kUnlitFragment)};
    }
    if (name == shaders::kParticlesAdditive || name == shaders::kParticlesAlpha) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kParticleFragment)};
    }
    if (name == shaders::kPlanetHull) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kHullFragment)};
    }
    if (name == shaders::kPlanetSkin) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kSkinFragment)};
    }
    if (name == shaders::kAtmosphere) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kAtmosphereFragment)};
    }
    if (name == shaders::kSkyNebula) {
        return {std::string(kSkyVertex), Join("", kSkyFragment)};
    }
    return BloomShader(name);
}

}  // namespace wb::gl
