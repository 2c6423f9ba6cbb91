#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/GpuResource.h"
#include "engine/render/Texture2D.h"

namespace wb {

/// An offscreen colour (RGBA8) and depth target that a camera draws into, with read-back.
///
/// Headless there is no GPU: the target keeps its pixels on the CPU (CpuPixels), which cameras leave
/// untouched and tests may fill, so read-back behaves the same everywhere.
class RenderTexture {
  public:
    RenderTexture(int width, int height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }

    /// The target that pixel reads (Texture2D::ReadPixels) come from; nullptr is the window.
    static RenderTexture* active;

    /// Pixels of `rect`, rows bottom-up, RGBA8: from the GPU when the target was drawn there, else from
    /// the CPU copy.
    std::vector<uint8_t> ReadBack(RectInt rect) const;
    std::vector<uint8_t>& CpuPixels() { return cpu_; }

    // --- used by the renderer ---
    GpuResource& Gpu() const { return gpu_; }

  private:
    int width_;
    int height_;
    std::vector<uint8_t> cpu_;
    mutable GpuResource gpu_;
};

using RenderTexturePtr = std::shared_ptr<RenderTexture>;

}  // namespace wb
