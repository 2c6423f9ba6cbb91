#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wb {

class Texture2D;

/// PNG bytes of an RGBA8 image whose rows go bottom-up (GL's order); the file's first row is the top.
std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgbaBottomUp);
struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // rows bottom-up
};
/// Decodes PNG bytes to RGBA8 (rows bottom-up). Returns an empty image when the bytes are not a PNG.
DecodedImage DecodePng(std::span<const uint8_t> png);

/// PNG bytes of a texture.
std::vector<uint8_t> EncodeToPNG(const Texture2D& texture);

}  // namespace wb
