#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GpuResource.h"

namespace wb {

/// An integer pixel rectangle, origin bottom-left (GL's order of rows).
struct RectInt {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

/// An 8-bit RGBA texture whose pixels live on the CPU; the renderer uploads what changed before it draws
/// (the whole image after Apply, only the dirty rectangles after ApplyRegion). Rows go bottom-up.
class Texture2D {
  public:
    /// `mipChain` recomputes mip levels on every upload.
    Texture2D(int width, int height, bool mipChain = true);
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool MipChain() const { return mipChain_; }

    std::span<const uint8_t> GetPixels32() const { return pixels_; }
    /// Writable pixels; call Apply or ApplyRegion so the GPU copy follows.
    std::span<uint8_t> MutablePixels() { return pixels_; }
    void SetPixels32(std::span<const uint8_t> rgba);
    void SetPixel(int x, int y, Color color);
    Color GetPixel(int x, int y) const;
    void Fill(Color color);

    /// Copies `source` (from the active render target, see RenderTexture::active) into this texture at
    /// (destX, destY). Clipped to both images.
    void ReadPixels(RectInt source, int destX, int destY);

    /// Marks the whole image for upload (mip levels are recomputed when the texture has them).
    void Apply();
    /// Marks one rectangle for upload; cheaper than Apply for small painted regions.
    void ApplyRegion(RectInt region);

    FilterMode filterMode = FilterMode::Trilinear;
    WrapMode wrapMode = WrapMode::Repeat;

    // --- used by the renderer ---
    GpuResource& Gpu() const { return gpu_; }
    bool WholeDirty() const { return wholeDirty_; }
    const std::vector<RectInt>& DirtyRegions() const { return dirty_; }
    void ClearDirty() const {
        wholeDirty_ = false;
        dirty_.clear();
    }

  private:
    int width_;
    int height_;
    bool mipChain_;
    std::vector<uint8_t> pixels_;
    mutable GpuResource gpu_;
    mutable bool wholeDirty_ = true;
    mutable std::vector<RectInt> dirty_;
};

}  // namespace wb
