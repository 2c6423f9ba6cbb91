/*
 * Holds the GLSL text of the built-in shaders and assembles a vertex and a fragment source for a
 * given name. The surface shaders share one vertex stage, and their fragment stage is stacked from
 * the noise functions, a common block of inputs and lighting, and a body of their own. The sky
 * brings its own vertex stage and takes just the noise. What comes out has no version line, so the
 * text of `Version` has to go in front of each stage before compiling. Uniforms are found by the
 * names in this text, so a rename here must be matched where they are set.
 */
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

// The outputs must agree in name and type with the inputs declared in kFragmentCommon, or the
// program will not link. vModelPos is passed on untransformed so that patterns computed from it
// stay fixed to the body as it moves and turns. The normal goes through the plain upper 3×3 of
// uModel, which keeps its direction right under rotation and uniform scale; its length is not
// kept, so the fragment bodies that use it normalise it first.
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

// Must follow kNoise, because fbm calls noise3. The five octaves weigh 0.5 down to 0.03125, so fbm
// stays between 0 and 0.96875; thresholds in the bodies rely on that range. Lit wants a unit
// normal and a non-zero uLightDir, which it negates to point at the light. At ndl = 0 the plain
// term is 0 and the wrapped one 0.2, so a tenth of the light still arrives; it runs out at ndl =
// -0.25. ToneMap divides all channels by one number, which keeps the hue: (2, 1, 0) is divided by
// 1.3 and gives about (1.54, 0.77, 0).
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

// Emission is added after Lit, so it shows at full strength on the night side too, but before
// ToneMap, so a strong glow is compressed along with the light. Alpha bypasses both and stays the
// product of texture, tint and vertex colour, which keeps blending independent of the lighting.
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

// Skips Lit and ToneMap on purpose of exact colour: with a white tint and white vertex colours the
// texel comes out unchanged. The light and camera uniforms of the common block are declared but
// not read here, so the linker may drop them and their location is then -1, which GL ignores when
// setting a uniform.
constexpr std::string_view kUnlitFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    fragColor = texture(_MainTex, vUV) * _Color * vColor;
}
)";

// With a tint of 0.5 and white vertex colour and texel, the product is 2 × 0.5 = 1, so the texture
// passes through as it is. A tint of 1 doubles the colour. Alpha is clamped because a blend factor
// above 1 would subtract from the background in ordinary alpha blending; the colour is left free
// to go over 1.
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
    // Fresh plates turn yellow-orange and only their seams white: a whole white bowl would lose its shape.
    float t = heat * mix(0.62 + 0.2 * plate, 1.12, seam) + fresh * (0.12 + 0.4 * seam) * (1.0 - ground);
    float smoulder = fresh * ground * (softSeam * 0.7 + 0.12 * fine);
    float flicker = 0.92 + 0.08 * sin(uTime * 2.3 + grain * 9.0 + plate * 6.0);
    vec3 glow = HeatColor(clamp(t, 0.0, 1.0)) * clamp(t * 1.6, 0.0, 1.2) * flicker;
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

// Takes no vertex attributes: a draw of three vertices is enough, with the corners worked out from
// gl_VertexID. Ids 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3), a triangle whose excess is
// clipped away. With z equal to w the depth lands on 1.0 under the default depth range, so against
// a depth buffer cleared to 1 the test has to accept equal values; a strict less-than would reject
// the whole sky.
constexpr std::string_view kSkyVertex = R"(
out vec2 vNdc;
void main() {
    // One triangle that covers the screen, at the far plane.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// A dark, calm nebula: domain-warped gas in two colours with hot knots of a third where it is densest,
// dark dust lanes through it, and round stars of three sizes over it, crisp at any resolution because
// their radius is measured in pixels. Everything stays well under the planet's brightness.
constexpr std::string_view kSkyFragment = R"(
in vec2 vNdc;
layout(location = 0) out vec4 fragColor;
uniform mat4 uInvViewProjection;
uniform vec4 _Color;        // the gas
uniform vec4 _TintColor;    // the gas where it thins
uniform vec4 _AccentColor;  // knots in the densest gas
uniform vec4 _DeepColor;    // the empty sky
uniform float _Exposure;
uniform float _Seed;
uniform float _StarDensity;
uniform float _Density;     // how much of the sky the gas covers, up to 1

// Value noise on an integer hash, with a quintic fade and octaves turned against each other. The float
// hash of the lit shaders loses its bits at the coordinates of the fine octaves, so neighbouring cells
// disagree on a corner and the gas shows seams; the lattice of plain value noise shows as straight creases.
float skyHash(ivec3 c) {
    uvec3 u = uvec3(c + 65536);
    uint h = u.x * 73856093u ^ u.y * 19349663u ^ u.z * 83492791u;
    h ^= h >> 13u;
    h *= 0x5bd1e995u;
    h ^= h >> 15u;
    return float(h & 0xffffffu) / 16777215.0;
}
float skyNoise(vec3 p) {
    vec3 fl = floor(p);
    ivec3 i = ivec3(fl);
    vec3 f = p - fl;
    f = f * f * f * (f * (f * 6.0 - 15.0) + 10.0);
    return mix(mix(mix(skyHash(i), skyHash(i + ivec3(1, 0, 0)), f.x),
                   mix(skyHash(i + ivec3(0, 1, 0)), skyHash(i + ivec3(1, 1, 0)), f.x), f.y),
               mix(mix(skyHash(i + ivec3(0, 0, 1)), skyHash(i + ivec3(1, 0, 1)), f.x),
                   mix(skyHash(i + ivec3(0, 1, 1)), skyHash(i + ivec3(1, 1, 1)), f.x), f.y), f.z);
}
const mat3 kTurn = mat3(0.0, 0.8, 0.6, -0.8, 0.36, -0.48, -0.6, -0.48, 0.64);
float fbm(vec3 p) {
    float sum = 0.0;
    float amp = 0.5;
    for (int i = 0; i < 5; ++i) {
        sum += amp * skyNoise(p);
        p = kTurn * p * 2.02 + vec3(3.1, 1.7, 7.4);
        amp *= 0.5;
    }
    return sum;
}
// One layer of stars: at most one per cell of a grid of `scale` cells per unit, with `chance`, of
// `radius` pixels. The disc is kept inside its cell, so no star is ever cut square.
vec3 Stars(vec3 dir, float scale, float chance, float radius, float bright, float pixel) {
    vec3 p = dir * scale;
    vec3 cell = floor(p);
    ivec3 id = ivec3(cell) + ivec3(int(_Seed) * 131, int(scale), 0);
    float h = skyHash(id);
    if (h > chance) {
        return vec3(0.0);
    }
    vec3 jitter = vec3(skyHash(id + ivec3(7, 0, 0)), skyHash(id + ivec3(0, 7, 0)), skyHash(id + ivec3(0, 0, 7)));
    vec3 centre = normalize(cell + 0.2 + 0.6 * jitter) * scale;
    float r = radius * pixel * (0.6 + 0.8 * skyHash(id + ivec3(7, 7, 0)));
    vec3 inCell = centre - cell;
    float margin = r * 3.0 + pixel;
    if (any(lessThan(inCell, vec3(margin))) || any(greaterThan(inCell, vec3(1.0 - margin)))) {
        return vec3(0.0);
    }
    float d = length(p - centre);
    float disc = 1.0 - smoothstep(r - 0.5 * pixel, r + 0.5 * pixel, d);
    float halo = exp(-d * d / (r * r * 4.0)) * 0.18;
    float t = skyHash(id + ivec3(0, 7, 7));
    vec3 tint = t < 0.3 ? vec3(0.72, 0.82, 1.0) : (t < 0.75 ? vec3(1.0) : (t < 0.93 ? vec3(1.0, 0.9, 0.72) : vec3(1.0, 0.7, 0.5)));
    return tint * (disc + halo) * bright * (0.45 + 0.55 * h / chance);
}
void main() {
    vec4 farPoint = uInvViewProjection * vec4(vNdc, 1.0, 1.0);
    vec4 nearPoint = uInvViewProjection * vec4(vNdc, -1.0, 1.0);
    vec3 dir = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float pixel = max(length(dFdx(dir)), length(dFdy(dir)));

    vec3 q = dir * 1.7 + vec3(_Seed * 0.37, _Seed * 0.11, -_Seed * 0.23);
    vec3 warp = vec3(fbm(q), fbm(q + vec3(5.2, 1.3, 2.8)), fbm(q + vec3(1.7, 9.2, 4.4)));
    float cloud = fbm(q * 1.4 + warp * 1.7);
    float lanes = fbm(q * 3.1 - warp * 1.3);
    // Skies made before the deep colour, the knots and the density existed leave them unset (zero).
    vec3 deep = _DeepColor.a > 0.0 ? _DeepColor.rgb : vec3(0.02, 0.02, 0.045);
    vec3 accent = _AccentColor.a > 0.0 ? _AccentColor.rgb : _Color.rgb * 1.6;
    float cover = _Density > 0.0 ? min(_Density, 1.0) : 0.5;
    float gas = smoothstep(0.45 - 0.15 * cover, 0.8 - 0.15 * cover, cloud);
    // A soft band across the sky, so the gas gathers in one part and leaves open dark elsewhere.
    float across = dot(dir, normalize(vec3(0.35, 0.85, 0.3))) * 1.8;
    float band = exp(-across * across);
    gas *= 0.5 + 0.5 * band;
    vec3 neb = mix(_TintColor.rgb, _Color.rgb, smoothstep(0.35, 0.7, warp.y));
    vec3 c = deep * (0.7 + 0.6 * warp.z) + neb * (gas * 0.7 + 0.12 * smoothstep(0.3, 0.6, cloud) * band);
    c += accent * smoothstep(0.55, 1.0, gas) * smoothstep(0.45, 0.75, warp.x) * 0.35;
    c *= 1.0 - 0.75 * smoothstep(0.52, 0.72, lanes) * smoothstep(0.05, 0.5, gas);

    float density = max(_StarDensity, 0.0);
    vec3 stars = Stars(dir, 150.0, 0.22 * density, 0.85, 0.55, pixel * 150.0);
    stars += Stars(dir, 60.0, 0.2 * density, 1.3, 0.7, pixel * 60.0);
    stars += Stars(dir, 24.0, 0.16 * density, 2.1, 0.85, pixel * 24.0);
    // Stars shine through thin gas and fade behind the dust.
    stars *= 1.0 - 0.7 * smoothstep(0.55, 0.75, lanes) * gas;
    fragColor = vec4(c * _Exposure + stars, 1.0);
}
)";

// Builds a fragment source as noise, then `a`, then `b`. The order matters because GLSL needs a
// function declared before it is called: a body in `b` may use Lit, ToneMap and fbm from `a`, and
// both may use the noise. `a` may be empty.
std::string Join(std::string_view a, std::string_view b) {
    std::string s(kNoise);
    s += a;
    s += b;
    return s;
}

}  // namespace

// The returned view points at a string literal, so it stays valid for the life of the program. It
// has to be the very start of the source, as GLSL ES 3.00 accepts nothing before the version
// directive.
std::string_view Version(bool gles) {
    // An ES fragment stage has no default float precision and would not compile without one.
    // Integers there default to medium precision, which may be 16 bits, too few for the 32-bit
    // multiplies and shifts of skyHash. High precision also matches the vertex stage's default,
    // which a uniform declared in both stages, such as uModel, must do to link.
    return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
}

// Compares the name with each known shader and returns freshly built strings that the caller owns.
// The text is copied on each call, so this belongs where a program is compiled, not in a draw
// loop.
ShaderSource BuiltinShader(std::string_view name) {
    if (name == shaders::kStandard) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kStandardFragment)};
    }
    if (name == shaders::kUnlit) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kUnlitFragment)};
    }
    // Both names get the same text, so the GLSL cannot tell additive from alpha blending; that
    // difference has to come from the blend state set for the draw.
    if (name == shaders::kParticlesAdditive || name == shaders::kParticlesAlpha) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kParticleFragment)};
    }
    // _Radius and the edits are in model units, since depth is _Radius minus the length of the
    // model position. An edit slot with radius 0 is skipped, so unused slots of the 16 must hold
    // zero there. An edit of radius 2 has full effect out to 1.7 and none from 3.2, and its glow
    // falls to about 11% after 4 seconds, exp(-2.2). Changing the slot count means changing both
    // arrays and the loop together.
    if (name == shaders::kPlanetHull) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kHullFragment)};
    }
    // On a sphere, u runs from -0.5 to 0.5, so the texture must repeat horizontally. v is held
    // half a texel inside the edges, so filtering at a pole does not blend in the opposite one.
    // The ring shadow scales _ShadowRadius by the model's x axis and so expects uniform scale:
    // radius 1 at scale 3 gives full shadow up to 2.91 from the axis and none from 3.06, on the
    // side away from the light.
    if (name == shaders::kPlanetSkin) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kSkinFragment)};
    }
    // Uses the reversed normal, so the shell's far wall gives the glow while its near wall comes
    // out black. Strength, including _Color.a, is multiplied into the colour and the output alpha
    // is fixed at 1, so alpha does not carry the fade; the colour itself drops to zero at the
    // shell's edge.
    if (name == shaders::kAtmosphere) {
        return {std::string(kMeshVertex), Join(kFragmentCommon, kAtmosphereFragment)};
    }
    // The view ray is the far point minus the near point, so it works for perspective and
    // orthographic cameras alike. Star cells use the whole part of _Seed while the gas uses all of
    // it: seeds 2.0 and 2.5 share their star positions but have different gas.
    if (name == shaders::kSkyNebula) {
        // kFragmentCommon is left out because the sky defines its own fbm and fragColor, which
        // would clash with the ones there, and its vertex stage does not write the mesh inputs.
        return {std::string(kSkyVertex), Join("", kSkyFragment)};
    }
    // Whatever matched nothing above is passed on, so the empty result promised for an unknown
    // name depends on BloomShader returning one.
    return BloomShader(name);
}

}  // namespace wb::gl
