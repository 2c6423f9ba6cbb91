#include "engine/render/gl/Shaders.h"

#include "engine/render/Material.h"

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

// The voxel body, seen where the skin is burnt away. At the original ground it is charred crust; under it
// the rock is hot: white-hot to orange just below the ground, deep red lower down, dark basalt with a dull
// fading red in the depths, so a hole darkens all the way down. The rock is broken into plates whose seams
// glow; every pattern is solid noise in the body's own frame, so nothing stretches or repeats. The latest
// edits (centre and radius in the body's frame, and the time they were made) make the rock around them glow
// brighter, cooling over a few seconds; on the charred ground only their seams smoulder.
constexpr std::string_view kHullFragment = R"(
uniform mat4 uModel;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform float _Radius;
uniform float _MoltenDepth;
uniform vec4 _Edits[16];
uniform float _EditTimes[16];

// Distances to the nearest and second nearest of a jittered lattice of points: plates and their seams.
vec2 Cells(vec3 p) {
    vec3 i = floor(p);
    vec3 f = fract(p);
    float d1 = 8.0;
    float d2 = 8.0;
    for (int z = -1; z <= 1; ++z) {
        for (int y = -1; y <= 1; ++y) {
            for (int x = -1; x <= 1; ++x) {
                vec3 g = vec3(float(x), float(y), float(z));
                vec3 o = vec3(hash13(i + g), hash13(i + g + 17.31), hash13(i + g + 41.73));
                vec3 r = g + o - f;
                float d = dot(r, r);
                if (d < d1) {
                    d2 = d1;
                    d1 = d;
                } else if (d < d2) {
                    d2 = d;
                }
            }
        }
    }
    return vec2(sqrt(d1), sqrt(d2));
}
// Glow colour of rock at a temperature t in [0, 1]: dull red, deep red, orange, then the hottest colour.
vec3 HeatColor(float t) {
    vec3 c = mix(vec3(0.10, 0.012, 0.004), vec3(0.75, 0.07, 0.015), smoothstep(0.0, 0.35, t));
    c = mix(c, vec3(1.25, 0.38, 0.05), smoothstep(0.3, 0.7, t));
    return mix(c, _EmissionColor.rgb, smoothstep(0.65, 1.0, t));
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 p = vModelPos;
    float depth = _Radius - length(p);
    vec3 up = normalize(vWorldPos - uModel[3].xyz);
    float grain = fbm(p * 3.3);
    float fine = noise3(p * 11.0);
    // Plates about half a unit across, their seams wandering a little.
    vec2 cells = Cells(p * 1.9 + vec3(grain * 0.9));
    // The seam's edge is widened to the pixel's footprint, so thin seams far away do not shimmer.
    float gap = cells.y - cells.x;
    float seam = 1.0 - smoothstep(0.015, 0.11 + 1.5 * fwidth(gap), gap);
    float softSeam = 1.0 - smoothstep(0.0, 0.22 + 2.0 * fwidth(gap), gap);
    float plate = hash13(floor(p * 1.9 + vec3(grain * 0.9)) + 3.7);
    float d = depth + (grain - 0.5) * 0.18;

    // How fresh the rock is: the newest edit that reaches it, fading with its age.
    float fresh = 0.0;
    for (int i = 0; i < 16; ++i) {
        float radius = _Edits[i].w;
        if (radius > 0.0) {
            float age = max(uTime - _EditTimes[i], 0.0);
            float near = 1.0 - smoothstep(radius * 0.85, radius * 1.6, distance(p, _Edits[i].xyz));
            fresh = max(fresh, near * exp(-age * 0.55));
        }
    }

    // The original ground (its relief is a fraction of a unit) faces up: charred crust there, not glow.
    float ground = (1.0 - smoothstep(0.12, 0.45, d)) * smoothstep(0.8, 0.95, dot(n, up));
    // The rock's temperature by depth: hottest a little below the ground, cooling into the depths.
    float molten = max(_MoltenDepth, 0.3);
    float heat = smoothstep(0.02, 0.4, d) * exp(-max(d - 0.4, 0.0) / (1.6 * molten));
    heat *= 1.0 - ground;
    // Plates glow less than their seams; fresh rock more than both.
    float t = heat * mix(0.62 + 0.2 * plate, 1.12, seam) + fresh * (0.25 + 0.45 * seam) * (1.0 - ground);
    float smoulder = fresh * ground * (softSeam * 0.7 + 0.12 * fine);
    float flicker = 0.92 + 0.08 * sin(uTime * 2.3 + grain * 9.0 + plate * 6.0);
    vec3 glow = HeatColor(clamp(t, 0.0, 1.0)) * clamp(t * 1.6, 0.0, 1.4) * flicker;
    glow += HeatColor(0.55) * smoulder * 1.2;

    // Rock under the glow: basalt, charred near the ground, with darker seams.
    vec3 basalt = _Color.rgb * (0.55 + 0.6 * grain) * (0.85 + 0.3 * fine);
    vec3 charred = vec3(0.075, 0.062, 0.055) * (0.6 + 0.8 * grain) * (0.8 + 0.4 * fine);
    vec3 albedo = mix(basalt, charred, max(ground, 1.0 - smoothstep(0.05, 0.6, d)));
    albedo *= 1.0 - 0.4 * seam;
    // Deeper rock sees less of the sky: a cheap occlusion that makes a crater a bowl and a tunnel dark.
    float occlusion = 1.0 - 0.8 * smoothstep(0.2, 3.5, depth);
    vec3 lit = Lit(albedo, n, 0.2) * occlusion;
    fragColor = vec4(ToneMap(lit + glow), 1.0);
}
)";

// A planet's painted skin: texels with alpha under the cutoff were burnt away and show the hull.
constexpr std::string_view kSkinFragment = R"(
uniform vec4 _Color;
uniform vec4 _RimColor;
uniform float _Cutoff;
uniform float _Glossiness;
uniform sampler2D _MainTex;
void main() {
    vec4 albedo = texture(_MainTex, vUV) * _Color;
    if (albedo.a < _Cutoff) {
        discard;
    }
    vec3 n = normalize(vNormal);
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 c = Lit(albedo.rgb, n, _Glossiness);
    // Atmosphere: a thin glow on the limb, stronger on the day side.
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), 3.0);
    float day = clamp(dot(n, -normalize(uLightDir)) * 0.7 + 0.5, 0.0, 1.0);
    c += _RimColor.rgb * fresnel * day * _RimColor.a;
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
    return {};
}

}  // namespace wb::gl
