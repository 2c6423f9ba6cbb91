/*
 * Converts between PNG bytes and RGBA8 pixels held bottom row first. PNG stores the top row first,
 * so both directions reverse the rows: encoding walks the source backwards, decoding copies each
 * row to its mirrored place.
 */
#include "engine/render/Image.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

#include "engine/core/Assert.h"
#include "engine/render/Texture2D.h"

namespace wb {

std::vector<uint8_t> EncodePng(int width, int height, std::span<const uint8_t> rgbaBottomUp) {
    // Widening to size_t before multiplying keeps large sizes from overflowing int.
    Expect(width > 0 && height > 0 && rgbaBottomUp.size() == static_cast<size_t>(width) * height * 4,
           "EncodePng: the pixels must be width × height RGBA8");
    std::vector<uint8_t> out;
    // For a 2 x 3 image the stride is 8: writing starts at byte 16, then steps back to 8 and 0.
    const int stride = width * 4;
    // A negative stride from the last row writes the image top-down without a flipped copy.
    const uint8_t* lastRow = rgbaBottomUp.data() + static_cast<size_t>(height - 1) * stride;
    const int ok = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(context);
            const auto* begin = static_cast<const uint8_t*>(data);
            // Appending keeps the output whole however many pieces the encoder delivers.
            bytes->insert(bytes->end(), begin, begin + size);
        },
        &out, width, height, 4, lastRow, -stride);
    Expect(ok != 0, "EncodePng: the encoder failed");
    return out;
}

DecodedImage DecodePng(std::span<const uint8_t> png) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 4 channels makes every pixel four bytes, whatever count the file reports in
    // `channels`.
    stbi_uc* pixels =
        stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        return {};
    }
    DecodedImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        // With height 3, decoded row 0 lands in row 2.
        std::memcpy(&image.rgba[static_cast<size_t>(height - 1 - row) * rowBytes], pixels + row * rowBytes,
                    rowBytes);
    }
    stbi_image_free(pixels);
    return image;
}

std::vector<uint8_t> EncodeToPNG(const Texture2D& texture) {
    return EncodePng(texture.Width(), texture.Height(), texture.GetPixels32());
}

}  // namespace wb
