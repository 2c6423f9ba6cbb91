#include <string>

#include "engine/render/gl/Bloom.h"

namespace wb::gl {
namespace {

constexpr std::string_view kPassVertex = R"(
out vec2 vUV;
void main() {
    // One triangle that covers the target.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr std::string_view kPassCommon = R"(
in vec2 vUV;
layout(location = 0) out vec4 fragColor;
uniform sampler2D uSource;
uniform vec2 uTexel;  // one texel of uSource in uv
)";

// Full size to half: each texel of the first level is the bright part of the 2 x 2 scene texels under
// it, thresholded one by one so that a single hot pixel keeps its light.
constexpr std::string_view kPrefilterFragment = R"(
uniform float uThreshold;
uniform float uKnee;
vec3 Bright(vec3 c) {
    c = clamp(c, vec3(0.0), vec3(32.0));
    float peak = max(max(c.r, c.g), c.b);
    float soft = clamp(peak - uThreshold + uKnee, 0.0, 2.0 * uKnee);
    soft = soft * soft / (4.0 * uKnee + 1e-4);
    return c * (max(soft, peak - uThreshold) / max(peak, 1e-4));
}
void main() {
    ivec2 size = textureSize(uSource, 0) - 1;
    ivec2 p = ivec2(gl_FragCoord.xy) * 2;
    vec3 sum = Bright(texelFetch(uSource, min(p, size), 0).rgb);
    sum += Bright(texelFetch(uSource, min(p + ivec2(1, 0), size), 0).rgb);
    sum += Bright(texelFetch(uSource, min(p + ivec2(0, 1), size), 0).rgb);
    sum += Bright(texelFetch(uSource, min(p + ivec2(1, 1), size), 0).rgb);
    fragColor = vec4(sum * 0.25, 1.0);
}
)";

// Half again: four bilinear taps average the 4 x 4 texels around the new texel.
constexpr std::string_view kDownsampleFragment = R"(
void main() {
    vec3 c = texture(uSource, vUV + vec2(-uTexel.x, -uTexel.y)).rgb;
    c += texture(uSource, vUV + vec2(uTexel.x, -uTexel.y)).rgb;
    c += texture(uSource, vUV + vec2(-uTexel.x, uTexel.y)).rgb;
    c += texture(uSource, vUV + vec2(uTexel.x, uTexel.y)).rgb;
    fragColor = vec4(c * 0.25, 1.0);
}
)";

// A 3 x 3 tent over the smaller level, added onto the larger one.
constexpr std::string_view kTent = R"(
vec3 Tent(sampler2D source, vec2 uv, vec2 texel) {
    vec3 c = texture(source, uv).rgb * 4.0;
    c += (texture(source, uv + vec2(texel.x, 0.0)).rgb + texture(source, uv - vec2(texel.x, 0.0)).rgb +
          texture(source, uv + vec2(0.0, texel.y)).rgb + texture(source, uv - vec2(0.0, texel.y)).rgb) * 2.0;
    c += texture(source, uv + texel).rgb + texture(source, uv - texel).rgb +
         texture(source, uv + vec2(texel.x, -texel.y)).rgb + texture(source, uv + vec2(-texel.x, texel.y)).rgb;
    return c / 16.0;
}
)";

constexpr std::string_view kUpsampleFragment = R"(
uniform float uWeight;
void main() {
    fragColor = vec4(Tent(uSource, vUV, uTexel) * uWeight, 1.0);
}
)";

// The scene texel for texel, with the glow of the first level over it.
constexpr std::string_view kCompositeFragment = R"(
uniform sampler2D uScene;
uniform float uIntensity;
void main() {
    vec3 scene = texelFetch(uScene, ivec2(gl_FragCoord.xy), 0).rgb;
    vec3 glow = Tent(uSource, vUV, uTexel) * uIntensity;
    fragColor = vec4(clamp(scene + glow, 0.0, 1.0), 1.0);
}
)";

std::string Fragment(std::string_view body, bool tent) {
    std::string s(kPassCommon);
    if (tent) {
        s += kTent;
    }
    s += body;
    return s;
}

}  // namespace

ShaderSource BloomShader(std::string_view name) {
    if (name == kBloomPrefilter) {
        return {std::string(kPassVertex), Fragment(kPrefilterFragment, false)};
    }
    if (name == kBloomDownsample) {
        return {std::string(kPassVertex), Fragment(kDownsampleFragment, false)};
    }
    if (name == kBloomUpsample) {
        return {std::string(kPassVertex), Fragment(kUpsampleFragment, true)};
    }
    if (name == kBloomComposite) {
        return {std::string(kPassVertex), Fragment(kCompositeFragment, true)};
    }
    return {};
}

}  // namespace wb::gl
