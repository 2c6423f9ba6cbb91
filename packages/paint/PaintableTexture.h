#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace wb {

/// A rectangle of texels; empty when width or height is 0.
struct TexelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    /// Grows to cover `other` too.
    void Include(const TexelRect& other);
    bool operator==(const TexelRect&) const = default;
};

/// Where the texels of a texture lie on its mesh, in the mesh's model space.
enum class TexelMapping {
    /// A UV sphere of `radius` around the origin: u = longitude / 2pi (x = r cos(lat) cos(lon),
    /// z = r cos(lat) sin(lon)), v = 0 at the south pole (-y) to 1 at the north pole (+y).
    UvSphere,
    /// A flat ring in the model's xz plane: u runs from the inner to the outer radius, v once around
    /// (angle 2pi v from +x toward +z).
    FlatRing,
};

/// An RGBA8 texture being painted, with its unpainted original (for Clear) and the model-space
/// position of every texel. Row 0 is v = 0 (texel (x, y) has its centre at u = (x + 0.5) / width,
/// v = (y + 0.5) / height), the order a GL upload expects. A texture can drop its paint data and become
/// display-only (a smaller picture that no brush paints, say, for a surface out of play), and be made
/// paintable again.
class PaintableTexture {
  public:
    /// `rgba` holds width * height * 4 bytes and becomes the original.
    static PaintableTexture UvSphere(int width, int height, float radius, std::vector<uint8_t> rgba);
    static PaintableTexture FlatRing(int width, int height, float innerRadius, float outerRadius,
                                     std::vector<uint8_t> rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    TexelMapping Mapping() const { return mapping_; }
    std::span<const uint8_t> Pixels() const { return pixels_; }
    std::span<uint8_t> MutablePixels() { return pixels_; }
    /// The unpainted texels: a display-only texture shows nothing else.
    std::span<const uint8_t> Original() const { return paintable_ ? original_ : pixels_; }
    /// False while display-only: brushes skip it and Clear has nothing to restore.
    bool Paintable() const { return paintable_; }

    /// The buffers a texture lets go of as it becomes display-only (their contents are of no use), for
    /// another texture of that size to take instead of allocating and first touching buffers of its own.
    struct Buffers {
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> original;
    };

    /// Drops the paint data (the painted texels and the original): the texture shows `rgba`
    /// (width * height * 4 bytes) at that size until it is made paintable again. Marks it all for upload.
    /// Returns the buffers it held (freed when the caller does not keep them).
    Buffers MakeDisplayOnly(int width, int height, std::vector<uint8_t> rgba);
    /// The same at its own size, showing its unpainted original (the paint is lost).
    void DropPaint();
    /// Makes it paintable at that size with `rgba` as the original, nothing painted yet. Marks it all for
    /// upload. The painted texels are copied into `pixels` (whatever it holds) when it is big enough.
    void MakePaintable(int width, int height, std::vector<uint8_t> rgba, std::vector<uint8_t> pixels = {});

    /// Model-space position of texel (x, y)'s centre.
    Vec3 TexelPosition(int x, int y) const;
    /// Texel rectangles (at most two: a longitude range may wrap) that hold every texel whose position
    /// can lie within `radius` of the model-space point. Returns how many were written.
    int ReachRects(Vec3 modelPoint, float radius, std::array<TexelRect, 2>& out) const;

    /// Column spans (inclusive, at most two as longitudes wrap) of row y that hold every texel of the row
    /// within `radius` of the model-space point. Returns how many were written.
    /// Columns of the flat ring covering radii [rho0, rho1], clamped to the texture.
    void RingColumns(float rho0, float rho1, int& x0, int& x1) const;
    int RowSpans(int y, Vec3 modelPoint, float radius, std::array<std::pair<int, int>, 2>& out) const;

    /// Restores the original, byte for byte (nothing to do while display-only). Copies only the rows and
    /// columns painted since the last Clear (on a few threads inside the call when that is much).
    void Clear();

    /// Takes `rgba` (same size) as the new original: texels still showing the old original show the new
    /// one, painted texels keep their paint, and Clear restores the new original from then on. Marks the
    /// whole texture for upload. Only while paintable.
    void ReplaceOriginal(std::vector<uint8_t> rgba);

    /// The part changed since the last TakeDirtyRect (for upload); taking it resets it.
    TexelRect DirtyRect() const { return dirty_; }
    TexelRect TakeDirtyRect();
    /// Marks texels changed by a painter (whoever writes through MutablePixels must call it, or Clear
    /// will not restore those texels).
    void MarkDirty(const TexelRect& rect);
    /// Grows with every change, so a renderer can tell that an upload is due.
    uint64_t Version() const { return version_; }

    // Per-texel position tables for painters: for a UV sphere, position = (a[y] * c[x], b[y], a[y] * s[x]);
    // for a flat ring, position = (a[x] * c[y], 0, a[x] * s[y]).
    std::span<const float> TableA() const { return tableA_; }
    std::span<const float> TableB() const { return tableB_; }
    std::span<const float> TableC() const { return tableC_; }
    std::span<const float> TableS() const { return tableS_; }

  private:
    PaintableTexture(int width, int height, TexelMapping mapping, std::vector<uint8_t> rgba);
    /// Takes `rgba` at that size and lays out the position tables for it; returns the texels it held.
    std::vector<uint8_t> Resize(int width, int height, std::vector<uint8_t> rgba);
    void BuildTables();

    int width_ = 0;
    int height_ = 0;
    TexelMapping mapping_ = TexelMapping::UvSphere;
    float radius_ = 0.5f;  // sphere radius, or ring outer radius
    float innerRadius_ = 0.0f;
    std::vector<uint8_t> pixels_;
    std::vector<uint8_t> original_;
    std::vector<float> tableA_;
    std::vector<float> tableB_;
    std::vector<float> tableC_;
    std::vector<float> tableS_;
    TexelRect dirty_;
    std::vector<std::pair<int, int>> paintedRows_;  // per row: columns painted since the last Clear
    uint64_t version_ = 0;
    bool paintable_ = true;
};

}  // namespace wb
