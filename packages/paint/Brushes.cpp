#include "packages/paint/Brushes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace wb {
namespace {

// Brush colour and mode folded into 8.8 fixed point once per stroke.
struct Blender {
    PaintBlendMode mode;
    int r, g, b, a;  // brush colour, 0..255
    float opacity;
    float colorAlpha;

    // Blends texel px with strength s in [0, 1]; `erase` is the erase strength (EraseScorched only).
    // Returns true when the texel changed.
    bool Apply(uint8_t* px, float s, float erase) const {
        const uint8_t before[4] = {px[0], px[1], px[2], px[3]};
        auto mix = [](int from, int to, int w) { return from + (((to - from) * w + 128) >> 8); };
        switch (mode) {
            case PaintBlendMode::Alpha: {
                const int w = static_cast<int>(s * colorAlpha * 256.0f + 0.5f);
                px[0] = static_cast<uint8_t>(mix(px[0], r, w));
                px[1] = static_cast<uint8_t>(mix(px[1], g, w));
                px[2] = static_cast<uint8_t>(mix(px[2], b, w));
                break;
            }
            case PaintBlendMode::Multiply:
            case PaintBlendMode::EraseScorched: {
                const int w = static_cast<int>(s * 256.0f + 0.5f);
                px[0] = static_cast<uint8_t>(mix(px[0], (px[0] * r + 127) / 255, w));
                px[1] = static_cast<uint8_t>(mix(px[1], (px[1] * g + 127) / 255, w));
                px[2] = static_cast<uint8_t>(mix(px[2], (px[2] * b + 127) / 255, w));
                if (mode == PaintBlendMode::EraseScorched) {
                    const int e = static_cast<int>(erase * 256.0f + 0.5f);
                    px[3] = static_cast<uint8_t>(mix(px[3], 0, e));
                }
                break;
            }
            case PaintBlendMode::Additive: {
                const int w = static_cast<int>(s * 256.0f + 0.5f);
                px[0] = static_cast<uint8_t>(std::min(255, px[0] + ((r * w + 128) >> 8)));
                px[1] = static_cast<uint8_t>(std::min(255, px[1] + ((g * w + 128) >> 8)));
                px[2] = static_cast<uint8_t>(std::min(255, px[2] + ((b * w + 128) >> 8)));
                break;
            }
            case PaintBlendMode::Replace: {
                const int w = static_cast<int>(s * 256.0f + 0.5f);
                px[0] = static_cast<uint8_t>(mix(px[0], r, w));
                px[1] = static_cast<uint8_t>(mix(px[1], g, w));
                px[2] = static_cast<uint8_t>(mix(px[2], b, w));
                px[3] = static_cast<uint8_t>(mix(px[3], a, w));
                break;
            }
        }
        return px[0] != before[0] || px[1] != before[1] || px[2] != before[2] || px[3] != before[3];
    }
};

Blender MakeBlender(const BrushSettings& s) {
    auto channel = [](float c) { return static_cast<int>(std::clamp(c, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return Blender{s.blendMode, channel(s.color.x), channel(s.color.y), channel(s.color.z), channel(s.color.w),
                   std::clamp(s.opacity, 0.0f, 1.0f), std::clamp(s.color.w, 0.0f, 1.0f)};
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
    const float scale = glm::length(Vec3(target.modelToWorld[0]));
    Stroke s;
    s.point = Vec3(toModel * Vec4(worldPoint, 1.0f));
    s.radius = worldRadius / (scale > 0.0f ? scale : 1.0f);
    s.right = SafeNormalize(Vec3(toModel * Vec4(rotation * kRight, 0.0f)));
    s.up = SafeNormalize(Vec3(toModel * Vec4(rotation * kUp, 0.0f)));
    s.forward = SafeNormalize(Vec3(toModel * Vec4(rotation * kForward, 0.0f)));
    return s;
}

// Walks the texels of `rects`, calling strength(position) -> {s, erase}; blends where s > 0 and marks the
// changed rectangle dirty.
template <class Strength>
int PaintTexels(PaintableTexture& texture, const std::array<TexelRect, 2>& rects, int count, const Blender& blender,
                Strength&& strength) {
    int changed = 0;
    const int width = texture.Width();
    uint8_t* pixels = texture.MutablePixels().data();
    const bool sphere = texture.Mapping() == TexelMapping::UvSphere;
    const float* ta = texture.TableA().data();
    const float* tb = texture.TableB().data();
    const float* tc = texture.TableC().data();
    const float* ts = texture.TableS().data();
    for (int i = 0; i < count; ++i) {
        const TexelRect& r = rects[i];
        int x0 = r.x + r.width;
        int x1 = r.x - 1;
        int y0 = r.y + r.height;
        int y1 = r.y - 1;
        for (int y = r.y; y < r.y + r.height; ++y) {
            uint8_t* row = pixels + static_cast<size_t>(y) * width * 4;
            for (int x = r.x; x < r.x + r.width; ++x) {
                const Vec3 p = sphere ? Vec3(ta[y] * tc[x], tb[y], ta[y] * ts[x]) : Vec3(ta[x] * tc[y], 0.0f, ta[x] * ts[y]);
                const auto [s, erase] = strength(p);
                if (s <= 0.0f && erase <= 0.0f) {
                    continue;
                }
                if (blender.Apply(row + x * 4, s, erase)) {
                    ++changed;
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
            }
        }
        if (x1 >= x0) {
            texture.MarkDirty({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
        }
    }
    return changed;
}

}  // namespace

float BrushFalloff(float t, float hardness) {
    if (t >= 1.0f) {
        return 0.0f;
    }
    return std::clamp((1.0f - std::max(t, 0.0f)) * (1.0f + 4.0f * std::max(hardness, 0.0f)), 0.0f, 1.0f);
}

float DecalShape::Sample(float u, float v) const {
    if (width <= 0 || height <= 0 || u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) {
        return 0.0f;
    }
    const float fx = u * static_cast<float>(width) - 0.5f;
    const float fy = v * static_cast<float>(height) - 0.5f;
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
            const float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            shape->coverage[static_cast<size_t>(y) * size + x] =
                static_cast<uint8_t>(std::clamp((1.0f - d) * 4.0f, 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    }
    return shape;
}

int SphereBrush::Paint(std::span<const PaintTarget> targets, Vec3 worldPoint, Quat rotation) const {
    const Blender blender = MakeBlender(settings);
    const float inner = std::clamp(1.0f - settings.scorchWidth, 0.05f, 1.0f);
    int changed = 0;
    for (const PaintTarget& target : targets) {
        if (target.texture == nullptr) {
            continue;
        }
        const Stroke stroke = ToModel(target, worldPoint, settings.radius, rotation);
        std::array<TexelRect, 2> rects;
        const int count = target.texture->ReachRects(stroke.point, stroke.radius, rects);
        const float r2 = stroke.radius * stroke.radius;
        const float invR = 1.0f / stroke.radius;
        const bool erase = settings.blendMode == PaintBlendMode::EraseScorched;
        changed += PaintTexels(*target.texture, rects, count, blender, [&](Vec3 p) -> std::pair<float, float> {
            const Vec3 d = p - stroke.point;
            const float d2 = glm::dot(d, d);
            if (d2 > r2) {
                return {0.0f, 0.0f};
            }
            const float t = std::sqrt(d2) * invR;
            const float s = BrushFalloff(t, settings.hardness) * blender.opacity;
            return {s, erase ? BrushFalloff(t / inner, settings.hardness) * blender.opacity : 0.0f};
        });
    }
    return changed;
}

int DecalBrush::Paint(std::span<const PaintTarget> targets, Vec3 worldPoint, Quat rotation) const {
    static const std::shared_ptr<const DecalShape> kDisc = DecalShape::Disc(64);
    const DecalShape& image = shape ? *shape : *kDisc;
    const Blender blender = MakeBlender(settings);
    const float inner = std::clamp(1.0f - settings.scorchWidth, 0.05f, 1.0f);
    const bool erase = settings.blendMode == PaintBlendMode::EraseScorched;
    int changed = 0;
    for (const PaintTarget& target : targets) {
        if (target.texture == nullptr) {
            continue;
        }
        const Stroke stroke = ToModel(target, worldPoint, settings.radius, rotation);
        std::array<TexelRect, 2> rects;
        // The projection box reaches its corners, sqrt(3) radii away.
        const int count = target.texture->ReachRects(stroke.point, stroke.radius * 1.7321f, rects);
        const float invR = 1.0f / stroke.radius;
        changed += PaintTexels(*target.texture, rects, count, blender, [&](Vec3 p) -> std::pair<float, float> {
            const Vec3 d = (p - stroke.point) * invR;
            const float a = glm::dot(d, stroke.right);
            const float b = glm::dot(d, stroke.up);
            const float c = glm::dot(d, stroke.forward);
            if (std::abs(a) > 1.0f || std::abs(b) > 1.0f || std::abs(c) > 1.0f) {
                return {0.0f, 0.0f};
            }
            const float cover = image.Sample(0.5f * (a + 1.0f), 0.5f * (b + 1.0f));
            if (cover <= 0.0f) {
                return {0.0f, 0.0f};
            }
            const float depth = BrushFalloff(std::abs(c), settings.hardness);
            const float s = cover * depth * blender.opacity;
            // Erase where the shape is nearly full; the soft rest of the shape only scorches.
            const float e = erase ? std::clamp((cover - (1.0f - inner)) / inner, 0.0f, 1.0f) * depth * blender.opacity : 0.0f;
            return {s, e};
        });
    }
    return changed;
}

}  // namespace wb
