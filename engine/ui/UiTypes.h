#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace wb {

/// An axis-aligned rectangle by its corners. UI rectangles in pixels have their origin at the bottom-left
/// of the screen with y up, like pointer positions.
struct UiRectF {
    float xMin = 0.0f;
    float yMin = 0.0f;
    float xMax = 0.0f;
    float yMax = 0.0f;

    float Width() const { return xMax - xMin; }
    float Height() const { return yMax - yMin; }
    Vec2 Size() const { return {Width(), Height()}; }
    Vec2 Min() const { return {xMin, yMin}; }
    Vec2 Max() const { return {xMax, yMax}; }
    Vec2 Center() const { return {(xMin + xMax) * 0.5f, (yMin + yMax) * 0.5f}; }
    bool Contains(Vec2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    bool Empty() const { return xMax <= xMin || yMax <= yMin; }
    UiRectF Intersect(const UiRectF& o) const {
        return {glm::max(xMin, o.xMin), glm::max(yMin, o.yMin), glm::min(xMax, o.xMax),
                glm::min(yMax, o.yMax)};
    }
    bool operator==(const UiRectF&) const = default;
};

/// Where a UI node ended up after layout: its rectangle on screen and how many pixels one of its units
/// spans (the canvas scale times the local scales on the way down).
struct UiFrame {
    UiRectF rect;
    Vec2 pixelScale{1.0f};
};

enum class UiPixelFormat { Rgba8, A8 };

/// CPU pixels the UI draws from (sprite sheets, the glyph atlas). Rows run top-down; texel (0, 0) is the
/// top-left corner. Whoever changes the pixels bumps `version` so that a GPU copy follows.
struct UiImage {
    /// Tells images apart for GPU caches even when one is freed and another takes its address.
    uint64_t uid = NextUid();
    int width = 0;
    int height = 0;
    UiPixelFormat format = UiPixelFormat::Rgba8;
    std::vector<uint8_t> pixels;
    uint64_t version = 1;
    /// Sample bilinearly (sprites, the distance-field atlas) rather than nearest.
    bool smooth = true;

    int BytesPerPixel() const { return format == UiPixelFormat::Rgba8 ? 4 : 1; }

  private:
    static uint64_t NextUid() {
        static uint64_t next = 0;
        return ++next;
    }
};

/// A picture for an Image: a rectangle of a UiImage, with a border for nine-slicing.
struct Sprite {
    std::string name;
    std::shared_ptr<UiImage> image;
    /// Texel rectangle in the image (top-down rows); a zero size means the whole image.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    /// Nine-slice border in texels: left, bottom, right, top. The corners keep their size when the image
    /// stretches; one texel is one canvas unit.
    Vec4 border{0.0f};

    int PixelWidth() const { return width > 0 ? width : (image ? image->width : 0); }
    int PixelHeight() const { return height > 0 ? height : (image ? image->height : 0); }
};

enum class UiQuadKind {
    Solid,  // colour only (with an optional rounded-rectangle mask)
    Image,  // texels of `image` times colour
    Glyph,  // a signed-distance glyph from the A8 font atlas, coverage times colour
};

/// One quad of the UI draw list, in screen pixels (origin bottom-left, y up).
struct UiQuad {
    UiQuadKind kind = UiQuadKind::Solid;
    UiRectF rect;
    /// Normalised texture coordinates: (u0, v0) at the top-left corner of `rect`, (u1, v1) at the
    /// bottom-right; v runs down the image like its rows.
    Vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    Color color{1.0f};
    const UiImage* image = nullptr;
    /// Rounded-rectangle corner radius in pixels (0: square corners).
    float cornerRadius = 0.0f;
    /// For glyphs: how many atlas texels of distance one screen pixel spans (the edge's softness).
    float distanceScale = 0.0f;
    /// Pixels outside this rectangle are not drawn (scroll views clip their content).
    UiRectF clip;
};

/// Everything the UI draws this frame, back to front.
struct UiDrawList {
    Vec2 screenSize{0.0f};
    std::vector<UiQuad> quads;
    void Clear() { quads.clear(); }
};

}  // namespace wb
