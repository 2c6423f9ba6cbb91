#include "packages/paint/Brushes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace wb {
namespace {

// Brush colour in 0..255, with the texel values multiplied by it; weights are 0..256 (8.8 fixed point).
struct BrushColor {
    // Must stay within 0..255: a product with a texel is then at most 65025 and fits an unsigned
    // 16-bit lane.
    int r, g, b, a;
    std::array<std::array<uint8_t, 256>, 3> times;  // times[c][v] = v * colour[c] / 255
#if defined(__SSE2__)
    __m128i lanes;  // r, g, b, a in 16-bit lanes
#endif
};

// Moves `from` toward `to` by w/256, rounded. Weight 0 returns `from` and 256 returns exactly
// `to`. Going from 200 to 100 at weight 128 gives (-12800 + 128) >> 8 = -50, so 150; the shift
// must round down for negative values, as an arithmetic shift does.
inline int Mix(int from, int to, int w) {
    return from + (((to - from) * w + 128) >> 8);
}

// Blends one texel; `w` is the colour weight, `e` the erase weight (EraseScorched only), `orig` the texel's
// unpainted colour.
template <PaintBlendMode Mode>
inline void Blend(uint8_t* px, const uint8_t* orig, const BrushColor& c, int w, int e) {
    if constexpr (Mode == PaintBlendMode::EraseScorched) {
        // Toward the brush colour from the unpainted one, never lighter than the texel is now; the alpha
        // toward 0 by the erase weight.
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        uint32_t packed;
        uint32_t packedOrig;
        std::memcpy(&packed, px, 4);
        std::memcpy(&packedOrig, orig, 4);
        const __m128i p = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(packed)), zero);
        const __m128i o = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(packedOrig)), zero);
        const __m128i rgb = _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0);
        // From: the unpainted colour and the current alpha; to: the brush colour and alpha 0.
        const __m128i from = _mm_or_si128(_mm_and_si128(rgb, o), _mm_andnot_si128(rgb, p));
        const __m128i to = _mm_and_si128(rgb, c.lanes);
        const __m128i wv = _mm_shufflelo_epi16(_mm_cvtsi32_si128(w | (e << 16)), _MM_SHUFFLE(1, 0, 0, 0));
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), wv);
        __m128i r = _mm_add_epi16(_mm_mullo_epi16(from, inv), _mm_mullo_epi16(to, wv));
        r = _mm_srli_epi16(_mm_add_epi16(r, _mm_set1_epi16(128)), 8);
        // Never lighter: the colour lanes keep the smaller; the alpha lane is compared with 255.
        r = _mm_min_epi16(r, _mm_or_si128(_mm_and_si128(rgb, p), _mm_andnot_si128(rgb, _mm_set1_epi16(255))));
        packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(r, zero)));
        std::memcpy(px, &packed, 4);
#else
        px[0] = static_cast<uint8_t>(std::min(static_cast<int>(px[0]), Mix(orig[0], c.r, w)));
        px[1] = static_cast<uint8_t>(std::min(static_cast<int>(px[1]), Mix(orig[1], c.g, w)));
        px[2] = static_cast<uint8_t>(std::min(static_cast<int>(px[2]), Mix(orig[2], c.b, w)));
        px[3] = static_cast<uint8_t>(Mix(px[3], 0, e));
#endif
        return;
    }
#if defined(__SSE2__)
    if constexpr (Mode != PaintBlendMode::Additive) {
        // All four channels at once in 16-bit lanes: texel * (256 - weight) + target * weight stays
        // below 65536, so unsigned 16-bit arithmetic is exact.
        const __m128i zero = _mm_setzero_si128();
        uint32_t packed;
        std::memcpy(&packed, px, 4);
        const __m128i p = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(packed)), zero);
        __m128i target;
        int alphaWeight = 0;
        if constexpr (Mode == PaintBlendMode::Multiply) {
            // round(texel * colour / 255) = (x + 128 + ((x + 128) >> 8)) >> 8 with x = texel * colour.
            const __m128i x = _mm_add_epi16(_mm_mullo_epi16(p, c.lanes), _mm_set1_epi16(128));
            target = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
        } else {
            target = c.lanes;
            if constexpr (Mode == PaintBlendMode::Replace) {
                alphaWeight = w;
            }
        }
        const __m128i wv =
            _mm_shufflelo_epi16(_mm_cvtsi32_si128(w | (alphaWeight << 16)), _MM_SHUFFLE(1, 0, 0, 0));
        const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(256), wv);
        __m128i r = _mm_add_epi16(_mm_mullo_epi16(p, inv), _mm_mullo_epi16(target, wv));
        r = _mm_srli_epi16(_mm_add_epi16(r, _mm_set1_epi16(128)), 8);
        packed = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(r, zero)));
        std::memcpy(px, &packed, 4);
        return;
    }
#endif
    if constexpr (Mode == PaintBlendMode::Alpha) {
        px[0] = static_cast<uint8_t>(Mix(px[0], c.r, w));
        px[1] = static_cast<uint8_t>(Mix(px[1], c.g, w));
        px[2] = static_cast<uint8_t>(Mix(px[2], c.b, w));
    } else if constexpr (Mode == PaintBlendMode::Multiply) {
        px[0] = static_cast<uint8_t>(Mix(px[0], c.times[0][px[0]], w));
        px[1] = static_cast<uint8_t>(Mix(px[1], c.times[1][px[1]], w));
        px[2] = static_cast<uint8_t>(Mix(px[2], c.times[2][px[2]], w));
    } else if constexpr (Mode == PaintBlendMode::Additive) {
        px[0] = static_cast<uint8_t>(std::min(255, px[0] + ((c.r * w + 128) >> 8)));
        px[1] = static_cast<uint8_t>(std::min(255, px[1] + ((c.g * w + 128) >> 8)));
        px[2] = static_cast<uint8_t>(std::min(255, px[2] + ((c.b * w + 128) >> 8)));
    } else {
        px[0] = static_cast<uint8_t>(Mix(px[0], c.r, w));
        px[1] = static_cast<uint8_t>(Mix(px[1], c.g, w));
        px[2] = static_cast<uint8_t>(Mix(px[2], c.b, w));
        px[3] = static_cast<uint8_t>(Mix(px[3], c.a, w));
    }
}

BrushColor ColorOf(const BrushSettings& s) {
    // Clamping comes before the conversion, so out-of-range colours cannot break the fixed-point
    // limits. Adding 0.5 rounds to nearest: 0.5 becomes 128.
    auto channel = [](float c) { return static_cast<int>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
    BrushColor c{channel(s.color.x),
                 channel(s.color.y),
                 channel(s.color.z),
                 channel(s.color.w),
                 {}
#if defined(__SSE2__)
                 ,
                 _mm_setzero_si128()
#endif
    };
#if defined(__SSE2__)
    c.lanes = _mm_setr_epi16(static_cast<int16_t>(c.r), static_cast<int16_t>(c.g), static_cast<int16_t>(c.b),
                             static_cast<int16_t>(c.a), 0, 0, 0, 0);
#endif
    const int rgb[3] = {c.r, c.g, c.b};
    for (int k = 0; k < 3; ++k) {
        for (int v = 0; v < 256; ++v) {
            // Adding 127 before dividing rounds to nearest: 200 * 89 = 17800 is 69.8 times 255,
            // and 17927 / 255 gives 70. This matches the rounding of the SSE2 path.
            c.times[k][v] = static_cast<uint8_t>((v * rgb[k] + 127) / 255);
        }
    }
    return c;
}

// Model-space stroke: the point, the radius, and (for decals) the projection axes.
struct Stroke {
    Vec3 point;
    float radius;
    Vec3 right;
    Vec3 up;
    Vec3 forward;
};

Stroke ToModel(const PaintTarget& target, Vec3 worldPoint, float worldRadius, Quat rotation) {
    const Mat4 toModel = glm::inverse(target.modelToWorld);
    // The length of the first column stands for the scale of all axes, so the transform must scale
    // uniformly. With scale 2, a world radius of 1 becomes 0.5 in the model. A zero length falls
    // back to dividing by 1.
    const float scale = glm::length(Vec3(target.modelToWorld[0]));
    Stroke s;
    s.point = Vec3(toModel * Vec4(worldPoint, 1.0f));
    s.radius = worldRadius / (scale > 0.0f ? scale : 1.0f);
    // The w of 0 keeps the translation out of a direction, and normalising removes the scale,
    // which is already accounted for in the radius.
    s.right = SafeNormalize(Vec3(toModel * Vec4(rotation * kRight, 0.0f)));
    s.up = SafeNormalize(Vec3(toModel * Vec4(rotation * kUp, 0.0f)));
    s.forward = SafeNormalize(Vec3(toModel * Vec4(rotation * kForward, 0.0f)));
    return s;
}

// What both brushes take from their settings before they reach a texel.
struct StrokeWeights {
    BrushColor color;
    float opacity;      ///< within [0, 1]
    float colorWeight;  ///< the opacity, weighed by the colour's alpha in Alpha mode
    float inner;        ///< EraseScorched: the part of the radius that erases as well as scorches
    float reach;        ///< how many radii the colour reaches (beyond 1 only for EraseScorched)
    bool erase;
};

// The colour's strength at t radii from the centre: the brush's falloff, and for a scorch that reaches
// beyond the radius a soft ring that fades from full at the radius to nothing at `reach`.
float ScorchFalloff(float t, float hardness, float reach) {
    const float inside = BrushFalloff(t, hardness);
    if (reach <= 1.0f) {
        return inside;
    }
    const float f = std::clamp((reach - t) / (reach - 1.0f), 0.0f, 1.0f);
    return std::max(inside, f * f * (3.0f - 2.0f * f));
}

StrokeWeights WeightsOf(const BrushSettings& settings) {
    const bool erase = settings.blendMode == PaintBlendMode::EraseScorched;
    StrokeWeights weights{ColorOf(settings),
                          std::clamp(settings.opacity, 0.0f, 1.0f),
                          0.0f,
                          std::clamp(1.0f - settings.scorchWidth, 0.05f, 1.0f),
                          erase ? std::clamp(settings.scorchReach, 1.0f, 4.0f) : 1.0f,
                          erase};
    weights.colorWeight = settings.blendMode == PaintBlendMode::Alpha
                              ? weights.opacity * std::clamp(settings.color.w, 0.0f, 1.0f)
                              : weights.opacity;
    return weights;
}

// paintOne(texture, stroke) for each target that has a paintable texture, with the stroke in its model
// space (a display-only texture keeps no original to clear back to).
// Returns the sum of what the calls return (the texels touched).
template <class PaintOne>
int PaintEachTarget(std::span<const PaintTarget> targets, Vec3 worldPoint, float worldRadius, Quat rotation,
                    PaintOne&& paintOne) {
    int changed = 0;
    for (const PaintTarget& target : targets) {
        if (target.texture != nullptr && target.texture->Paintable()) {
            changed += paintOne(*target.texture, ToModel(target, worldPoint, worldRadius, rotation));
        }
    }
    return changed;
}

// Walks the row spans within `reach` of the stroke; rowWeights(y, x0, count, w, e) fills the colour and
// erase weights of texels x0 .. x0 + count - 1 of row y (0: untouched). Blends, and marks the rectangle
// of touched texels dirty. Returns the texels touched.
template <PaintBlendMode Mode, class RowWeights>
int PaintTexels(PaintableTexture& texture, const Stroke& stroke, float reach, const BrushColor& color,
                RowWeights&& rowWeights) {
    std::array<TexelRect, 2> rects;
    const int count = texture.ReachRects(stroke.point, reach, rects);
    if (count == 0) {
        return 0;
    }
    int yBegin = rects[0].y;
    int yEnd = rects[0].y + rects[0].height;
    for (int i = 1; i < count; ++i) {
        yBegin = std::min(yBegin, rects[i].y);
        yEnd = std::max(yEnd, rects[i].y + rects[i].height);
    }
    int touched = 0;
    const int width = texture.Width();
    uint8_t* pixels = texture.MutablePixels().data();
    const uint8_t* original = texture.Original().data();
    std::vector<int32_t> w(static_cast<size_t>(width));
    std::vector<int32_t> e(static_cast<size_t>(width));
    int x0 = width;
    int x1 = -1;
    int y0 = yEnd;
    int y1 = yBegin - 1;
    std::array<std::pair<int, int>, 2> spans;
    for (int y = yBegin; y < yEnd; ++y) {
        const int n = texture.RowSpans(y, stroke.point, reach, spans);
        uint8_t* row = pixels + static_cast<size_t>(y) * width * 4;
        const uint8_t* originalRow = original + static_cast<size_t>(y) * width * 4;
        for (int k = 0; k < n; ++k) {
            const int first = spans[k].first;
            const int len = spans[k].second - first + 1;
            rowWeights(y, first, len, w.data(), e.data());
            int rowFirst = -1;
            int rowLast = -1;
            for (int i = 0; i < len; ++i) {
                if ((w[i] | e[i]) == 0) {
                    continue;
                }
                Blend<Mode>(row + (first + i) * 4, originalRow + (first + i) * 4, color, w[i], e[i]);
                ++touched;
                rowLast = i;
                if (rowFirst < 0) {
                    rowFirst = i;
                }
            }
            if (rowFirst >= 0) {
                x0 = std::min(x0, first + rowFirst);
                x1 = std::max(x1, first + rowLast);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 >= x0) {
        // A stroke across the longitude seam marks the whole width of its rows.
        texture.MarkDirty({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    }
    return touched;
}

// Turns the run-time mode into a template argument, so the inner loop is compiled per mode and
// tests nothing per texel. A new mode needs a case here and a branch in Blend; a value without a
// case paints nothing and returns 0.
template <class RowWeights>
int PaintWithMode(PaintBlendMode mode, PaintableTexture& texture, const Stroke& stroke, float reach,
                  const BrushColor& color, RowWeights&& weights) {
    switch (mode) {
        case PaintBlendMode::Alpha:
            return PaintTexels<PaintBlendMode::Alpha>(texture, stroke, reach, color, weights);
        case PaintBlendMode::Multiply:
            return PaintTexels<PaintBlendMode::Multiply>(texture, stroke, reach, color, weights);
        case PaintBlendMode::Additive:
            return PaintTexels<PaintBlendMode::Additive>(texture, stroke, reach, color, weights);
        case PaintBlendMode::Replace:
            return PaintTexels<PaintBlendMode::Replace>(texture, stroke, reach, color, weights);
        case PaintBlendMode::EraseScorched:
            return PaintTexels<PaintBlendMode::EraseScorched>(texture, stroke, reach, color, weights);
    }
    return 0;
}

// Bilinear coverage at (u, v) in [0, 1]^2 (callers keep inside).
inline float SampleShape(const DecalShape& image, float u, float v) {
    // Texel centres lie at half steps, so with a width of 64, u = 0.5 gives 31.5, halfway between
    // columns 31 and 32. The clamp holds the outer half texel at the edge value and keeps fx from
    // going negative, so the integer cast below acts as a floor.
    const float fx =
        std::clamp(u * static_cast<float>(image.width) - 0.5f, 0.0f, static_cast<float>(image.width - 1));
    const float fy =
        std::clamp(v * static_cast<float>(image.height) - 0.5f, 0.0f, static_cast<float>(image.height - 1));
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    // At the last column or row the neighbour is the texel itself, which avoids reading past the
    // image.
    const int x1 = std::min(x0 + 1, image.width - 1);
    const int y1 = std::min(y0 + 1, image.height - 1);
    const float ax = fx - static_cast<float>(x0);
    const float ay = fy - static_cast<float>(y0);
    const uint8_t* row0 = image.coverage.data() + static_cast<size_t>(y0) * image.width;
    const uint8_t* row1 = image.coverage.data() + static_cast<size_t>(y1) * image.width;
    const float bottom = static_cast<float>(row0[x0]) + static_cast<float>(row0[x1] - row0[x0]) * ax;
    const float top = static_cast<float>(row1[x0]) + static_cast<float>(row1[x1] - row1[x0]) * ax;
    return (bottom + (top - bottom) * ay) * (1.0f / 255.0f);
}

// Weights by squared relative distance, tabulated once per stroke so texels need no square root.
constexpr int kLutSize = 1024;

}  // namespace

// Full strength in the middle, then a straight ramp to 0 at the edge. With hardness 1 the factor
// is 5, so strength stays 1 up to t = 0.8 and is 0.5 at t = 0.9. A negative hardness counts as 0
// and a negative t as the centre.
float BrushFalloff(float t, float hardness) {
    if (t >= 1.0f) {
        return 0.0f;
    }
    return std::clamp((1.0f - std::max(t, 0.0f)) * (1.0f + 4.0f * std::max(hardness, 0.0f)), 0.0f, 1.0f);
}

// The checked counterpart of SampleShape: an empty image or a point outside gives 0 instead of
// being the caller's concern.
float DecalShape::Sample(float u, float v) const {
    if (width <= 0 || height <= 0 || u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) {
        return 0.0f;
    }
    const float fx = u * static_cast<float>(width) - 0.5f;
    const float fy = v * static_cast<float>(height) - 0.5f;
    // Near the left edge fx can be as low as -0.5; floor gives -1, the clamp brings it to 0, and
    // the clamped fraction below then yields the plain edge value.
    const int x0 = std::clamp(static_cast<int>(std::floor(fx)), 0, width - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(fy)), 0, height - 1);
    const int x1 = std::min(x0 + 1, width - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    const float ax = std::clamp(fx - static_cast<float>(x0), 0.0f, 1.0f);
    const float ay = std::clamp(fy - static_cast<float>(y0), 0.0f, 1.0f);
    auto at = [&](int x, int y) { return static_cast<float>(coverage[static_cast<size_t>(y) * width + x]); };
    const float top = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * ax;
    const float bottom = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * ax;
    return (bottom + (top - bottom) * ay) / 255.0f;
}

std::shared_ptr<const DecalShape> DecalShape::Disc(int size) {
    auto shape = std::make_shared<DecalShape>();
    shape->width = shape->height = size;
    shape->coverage.resize(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Maps the texel's centre to -1..1, so the disc sits symmetrically whether the size is
            // odd or even.
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Full coverage up to 0.75 of the radius, then a linear fade: a distance of 0.875
            // gives 0.5, stored as 128. The corners lie beyond 1 and get 0.
            shape->coverage[static_cast<size_t>(y) * size + x] =
                static_cast<uint8_t>(std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return shape;
}

int SphereBrush::Paint(std::span<const PaintTarget> targets, Vec3 worldPoint, Quat rotation) const {
    const StrokeWeights weights = WeightsOf(settings);
    const float opacity = weights.opacity;
    const float colorWeight = weights.colorWeight;
    const float inner = weights.inner;
    // Tabulated over the squared distance out to the scorch's reach, in radii.
    const float reach = weights.reach;
    std::array<int16_t, kLutSize + 1> lutW;
    std::array<int16_t, kLutSize + 1> lutE;
    for (int i = 0; i <= kLutSize; ++i) {
        const float t = std::sqrt(static_cast<float>(i) / kLutSize) * reach;
        lutW[i] =
            static_cast<int16_t>(ScorchFalloff(t, settings.hardness, reach) * colorWeight * 256.0f + 0.5f);
        lutE[i] =
            weights.erase
                ? static_cast<int16_t>(BrushFalloff(t / inner, settings.hardness) * opacity * 256.0f + 0.5f)
                : 0;
    }
    lutW[kLutSize] = lutE[kLutSize] = 0;  // the rim itself is outside
    const auto paintOne = [&](PaintableTexture& texture, const Stroke& stroke) {
        const float reachRadius = stroke.radius * reach;
        const float r2 = reachRadius * reachRadius;
        const float scale = static_cast<float>(kLutSize) / r2;
        const Vec3 c = stroke.point;
        const float* ta = texture.TableA().data();
        const float* tb = texture.TableB().data();
        const float* tc = texture.TableC().data();
        const float* ts = texture.TableS().data();
        // Squared distances of a whole span at once (the compiler vectorises this; beyond the radius the
        // index stops at the table's zero end), then the tables.
        const float lutEnd = static_cast<float>(kLutSize);
        auto weighRow = [&](int32_t* idx, int n) {
            for (int i = 0; i < n; ++i) {
                idx[i] = lutW[static_cast<size_t>(idx[i])] | (lutE[static_cast<size_t>(idx[i])] << 16);
            }
        };
        auto rows = [&](int y, int x0, int n, int32_t* w, int32_t* e) {
            if (texture.Mapping() == TexelMapping::UvSphere) {
                const float a = ta[y];
                const float dy = tb[y] - c.y;
                const float dy2 = dy * dy;
                for (int i = 0; i < n; ++i) {
                    const float dx = a * tc[x0 + i] - c.x;
                    const float dz = a * ts[x0 + i] - c.z;
                    const float q = (dx * dx + dy2 + dz * dz) * scale;
                    w[i] = static_cast<int32_t>(q < lutEnd ? q : lutEnd);
                }
            } else {
                const float cs = tc[y];
                const float sn = ts[y];
                const float dy2 = c.y * c.y;
                for (int i = 0; i < n; ++i) {
                    const float dx = ta[x0 + i] * cs - c.x;
                    const float dz = ta[x0 + i] * sn - c.z;
                    const float q = (dx * dx + dy2 + dz * dz) * scale;
                    w[i] = static_cast<int32_t>(q < lutEnd ? q : lutEnd);
                }
            }
            weighRow(w, n);
            for (int i = 0; i < n; ++i) {
                e[i] = w[i] >> 16;
                w[i] &= 0xFFFF;
            }
        };
        return PaintWithMode(settings.blendMode, texture, stroke, reachRadius, weights.color, rows);
    };
    return PaintEachTarget(targets, worldPoint, settings.radius, rotation, paintOne);
}

int DecalBrush::Paint(std::span<const PaintTarget> targets, Vec3 worldPoint, Quat rotation) const {
    static const std::shared_ptr<const DecalShape> kDisc = DecalShape::Disc(64);
    const DecalShape& image = shape ? *shape : *kDisc;
    const StrokeWeights weights = WeightsOf(settings);
    const float opacity = weights.opacity;
    const float colorWeight = weights.colorWeight;
    const float inner = weights.inner;
    const float reach = weights.reach;
    const bool erase = weights.erase;
    // Depth falloff by |depth| in 1/64 steps.
    std::array<float, 65> depthLut;
    for (int i = 0; i <= 64; ++i) {
        depthLut[static_cast<size_t>(i)] = BrushFalloff(static_cast<float>(i) / 64.0f, settings.hardness);
    }
    // The scorch's ring by squared distance (in radii) out to its reach; none when it ends at the radius.
    constexpr int kRingLut = 256;
    std::array<float, kRingLut> ringLut{};
    const float ringScale = reach > 1.0f ? static_cast<float>(kRingLut) / (reach * reach) : 0.0f;
    if (reach > 1.0f) {
        for (int i = 0; i < kRingLut; ++i) {
            const float t = std::sqrt(static_cast<float>(i) / ringScale);
            const float f = std::clamp((reach - t) / (reach - 1.0f), 0.0f, 1.0f);
            ringLut[static_cast<size_t>(i)] = f * f * (3.0f - 2.0f * f);
        }
    }
    const auto paintOne = [&](PaintableTexture& texture, const Stroke& stroke) {
        const Vec3 c = stroke.point;
        const float cLength = glm::length(c);
        if (cLength <= 1e-6f) {
            return 0;  // at the centre itself there is no direction to project along
        }
        // The plane touching the sphere through the point: its normal points from the centre to the
        // point; the image's axes are the rotation's, laid onto it.
        const Vec3 n = c / cLength;
        Vec3 right = stroke.right - n * glm::dot(n, stroke.right);
        if (glm::dot(right, right) < 1e-6f) {
            right = glm::cross(stroke.up, n);  // the rotation's right runs along the projection
        }
        right = glm::normalize(right);
        Vec3 up = stroke.up - n * glm::dot(n, stroke.up) - right * glm::dot(right, stroke.up);
        up = glm::dot(up, up) < 1e-6f ? glm::cross(n, right) : glm::normalize(up);
        const float invR = 1.0f / stroke.radius;
        const float lateral = std::max(1.0f, reach);  // the image, or the scorch's ring
        std::vector<float> us(static_cast<size_t>(texture.Width()));
        std::vector<float> vs(static_cast<size_t>(texture.Width()));
        std::vector<float> ds(static_cast<size_t>(texture.Width()));
        auto rows = [&](int y, int x0, int count, int32_t* w, int32_t* e) {
            // Image coordinates of the whole span first (vectorised), then the shape where inside.
            const bool sphere = texture.Mapping() == TexelMapping::UvSphere;
            const float* ta = texture.TableA().data();
            const float* tb = texture.TableB().data();
            const float* tc = texture.TableC().data();
            const float* ts = texture.TableS().data();
            // Texel position = (kc * xc, py, ks * xs): on a sphere py is fixed per row and so is the
            // distance from the centre; on a ring py is 0 and the distance is the texel's ring radius.
            const float py = sphere ? tb[y] : 0.0f;
            const float* xc = sphere ? tc + x0 : ta + x0;
            const float* xs = sphere ? ts + x0 : ta + x0;
            const float kc = sphere ? ta[y] : tc[y];
            const float ks = sphere ? ta[y] : ts[y];
            const float rowLength = sphere ? std::sqrt(ta[y] * ta[y] + py * py) : 0.0f;
            float* __restrict u = us.data();
            float* __restrict v = vs.data();
            float* __restrict depthOf = ds.data();
            // Seen from the centre, the texel lies where its ray meets the touching plane (texels that do
            // not face the point's side get coordinates far outside the image).
            const float nx = n.x, ny = py * n.y, nz = n.z;
            const float rx = right.x, ry = py * right.y, rz = right.z;
            const float ux = up.x, uy = py * up.y, uz = up.z;
            for (int i = 0; i < count; ++i) {
                const float qx = kc * xc[i];
                const float qz = ks * xs[i];
                const float length = sphere ? rowLength : std::abs(xc[i]);
                const float along = qx * nx + ny + qz * nz;
                const bool facing = along > 0.05f * length;
                const float scale = length * invR / (facing ? along : 1.0f);
                u[i] = facing ? (qx * rx + ry + qz * rz) * scale : 1e9f;
                v[i] = (qx * ux + uy + qz * uz) * scale;
                depthOf[i] = (length - cLength) * invR;
            }
            for (int i = 0; i < count; ++i) {
                w[i] = 0;
                e[i] = 0;
                const float depthT = std::abs(ds[i]);
                if (std::abs(us[i]) > lateral || std::abs(vs[i]) > lateral || depthT >= 1.0f) {
                    continue;
                }
                const bool inImage = std::abs(us[i]) <= 1.0f && std::abs(vs[i]) <= 1.0f;
                const float cover =
                    inImage ? SampleShape(image, 0.5f * (us[i] + 1.0f), 0.5f * (vs[i] + 1.0f)) : 0.0f;
                // A scorch that reaches past the radius covers the round out to it in full and fades out
                // as a ring beyond.
                const float q = (us[i] * us[i] + vs[i] * vs[i]) * ringScale;
                const float ring = q < static_cast<float>(kRingLut) ? ringLut[static_cast<size_t>(q)] : 0.0f;
                const float colour = std::max(cover, ring);
                if (colour <= 0.0f) {
                    continue;
                }
                const float depth = depthLut[static_cast<size_t>(depthT * 64.0f)];
                w[i] = static_cast<int32_t>(colour * depth * colorWeight * 256.0f + 0.5f);
                // Erase where the shape is nearly full; its soft rest only scorches.
                if (erase) {
                    e[i] = static_cast<int32_t>(std::clamp((cover - (1.0f - inner)) / inner, 0.0f, 1.0f) *
                                                    depth * opacity * 256.0f +
                                                0.5f);
                }
            }
        };
        // Texels within reach lie inside the image's corners (or the ring's reach) seen from the centre,
        // and within a radius of depth; the touching plane spreads them a little further on the sphere.
        // A sphere's texels all lie at one distance from the centre, so their depth is known at once.
        float depthReach = stroke.radius;
        if (texture.Mapping() == TexelMapping::UvSphere && texture.Height() > 0) {
            const float a = texture.TableA()[0];
            const float b = texture.TableB()[0];
            depthReach = std::abs(std::sqrt(a * a + b * b) - cLength);
            if (depthReach >= stroke.radius) {
                return 0;
            }
        }
        const float lateralReach = std::max(1.4143f, reach) * stroke.radius * 1.1f;
        const float reachRadius = std::sqrt(lateralReach * lateralReach + depthReach * depthReach);
        return PaintWithMode(settings.blendMode, texture, stroke, reachRadius, weights.color, rows);
    };
    return PaintEachTarget(targets, worldPoint, settings.radius, rotation, paintOne);
}

}  // namespace wb
