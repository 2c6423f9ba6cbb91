/*
 * Gives an offscreen target a zeroed CPU image and serves read-back from one of two places: the
 * current device when it owns the target's GPU resource, otherwise that CPU image.
 */
#include "engine/render/RenderTexture.h"

#include <cstring>

#include "engine/core/Assert.h"
#include "engine/render/gl/GlDevice.h"

namespace wb {

RenderTexture* RenderTexture::active = nullptr;

RenderTexture::RenderTexture(int width, int height)
    : width_(width), height_(height), cpu_(static_cast<size_t>(width) * height * 4, 0) {
    Expect(width > 0 && height > 0, "RenderTexture needs a positive size");
}

RenderTexture::~RenderTexture() {
    if (active == this) {
        active = nullptr;
    }
}

std::vector<uint8_t> RenderTexture::ReadBack(RectInt rect) const {
    if (GlDevice::Current() != nullptr && GlDevice::Current()->Owns(gpu_)) {
        return GlDevice::Current()->ReadPixels(this, rect);
    }
    // The copy does no clipping, so the caller must pass a rectangle inside the target, as
    // Texture2D::ReadPixels does.
    std::vector<uint8_t> out(static_cast<size_t>(rect.width) * rect.height * 4);
    const size_t rowBytes = static_cast<size_t>(rect.width) * 4;
    for (int row = 0; row < rect.height; ++row) {
        std::memcpy(&out[row * rowBytes], &cpu_[(static_cast<size_t>(rect.y + row) * width_ + rect.x) * 4],
                    rowBytes);
    }
    return out;
}

}  // namespace wb
