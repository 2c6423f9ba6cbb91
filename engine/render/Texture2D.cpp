/*
 * Keeps a CPU image and a record of which parts of it the GPU copy lacks. The pixel writers here
 * touch just the CPU bytes, so Apply or ApplyRegion must follow before an already uploaded texture
 * shows the change. The record is either a whole-image flag or a short list of clipped rectangles,
 * and GlDevice::Upload empties it once the pixels are sent. ReadPixels fills the image from the
 * active render target.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Assert.h"
#include "engine/render/RenderTexture.h"

namespace wb {
namespace {

uint8_t ToByte(float v) {
    // Adding 0.5 rounds to the nearest step instead of down: 0.5 gives 128, and input outside 0 to
    // 1 ends at 0 or 255.
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

Texture2D::Texture2D(int width, int height, bool mipChain)
    : width_(width),
      height_(height),
      mipChain_(mipChain),
      pixels_(static_cast<size_t>(width) * height * 4, 0) {
    Expect(width > 0 && height > 0, "Texture2D needs a positive size");
}

void Texture2D::SetPixels32(std::span<const uint8_t> rgba) {
    Expect(rgba.size() == pixels_.size(), "SetPixels32: the pixel count must match the texture size");
    std::copy(rgba.begin(), rgba.end(), pixels_.begin());
}

void Texture2D::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(color.x);
    p[1] = ToByte(color.y);
    p[2] = ToByte(color.z);
    p[3] = ToByte(color.w);
}

Color Texture2D::GetPixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture2D::Fill(Color color) {
    const uint8_t c[4] = {ToByte(color.x), ToByte(color.y), ToByte(color.z), ToByte(color.w)};
    for (size_t i = 0; i < pixels_.size(); i += 4) {
        std::memcpy(&pixels_[i], c, 4);
    }
}

void Texture2D::ReadPixels(RectInt source, int destX, int destY) {
    RenderTexture* active = RenderTexture::active;
    Expect(active != nullptr, "ReadPixels needs an active render target (RenderTexture::active)");
    // Clip the source to the target and the destination to this texture.
    int x0 = std::max(source.x, 0);
    int y0 = std::max(source.y, 0);
    int x1 = std::min(source.x + source.width, active->Width());
    int y1 = std::min(source.y + source.height, active->Height());
    // Cutting the source's left or lower edge moves the destination by the same amount. With
    // source.x -3, width 10 and destX 0 in an 8-wide texture, x0 becomes 0 and destX 3; x1 is 7,
    // then 5, so columns 3 to 7 are filled.
    destX += x0 - source.x;
    destY += y0 - source.y;
    x1 = std::min(x1, x0 + (width_ - destX));
    y1 = std::min(y1, y0 + (height_ - destY));
    if (x1 <= x0 || y1 <= y0 || destX < 0 || destY < 0) {
        return;
    }
    const std::vector<uint8_t> rows = active->ReadBack(RectInt{x0, y0, x1 - x0, y1 - y0});
    const size_t rowBytes = static_cast<size_t>(x1 - x0) * 4;
    for (int row = 0; row < y1 - y0; ++row) {
        std::memcpy(&pixels_[(static_cast<size_t>(destY + row) * width_ + destX) * 4], &rows[row * rowBytes],
                    rowBytes);
    }
}

void Texture2D::Apply() {
    wholeDirty_ = true;
    dirty_.clear();
}

void Texture2D::ApplyRegion(RectInt region) {
    // A pending whole-image upload already covers the region.
    if (wholeDirty_) {
        return;
    }
    const int x0 = std::max(region.x, 0);
    const int y0 = std::max(region.y, 0);
    const int x1 = std::min(region.x + region.width, width_);
    const int y1 = std::min(region.y + region.height, height_);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    // Many small regions (or no renderer to take them, headless) collapse into their bounding box.
    constexpr size_t kMaxRegions = 16;
    if (dirty_.size() >= kMaxRegions) {
        RectInt box{x0, y0, x1 - x0, y1 - y0};
        for (const RectInt& r : dirty_) {
            // The far edges are computed before box.x and box.y move, since they need the old
            // origin with the old size.
            const int bx1 = std::max(box.x + box.width, r.x + r.width);
            const int by1 = std::max(box.y + box.height, r.y + r.height);
            box.x = std::min(box.x, r.x);
            box.y = std::min(box.y, r.y);
            box.width = bx1 - box.x;
            box.height = by1 - box.y;
        }
        // The 17th region thus leaves one entry, and the list can grow again from there.
        dirty_.assign(1, box);
        return;
    }
    dirty_.push_back(RectInt{x0, y0, x1 - x0, y1 - y0});
}

}  // namespace wb
