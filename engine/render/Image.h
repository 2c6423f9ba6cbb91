#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wb {

class Texture2D;

/// PNG bytes of an RGBA8 image whose rows go bottom-up (GL's order); the file's first row is the top.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgbaBottomUp);
/// PNG bytes of a texture.
std::vector<uint8_t> EncodeToPNG(const Texture2D& texture);

}  // namespace wb
