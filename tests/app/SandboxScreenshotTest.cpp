#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "AppProcess.h"
#include "TempFolder.h"
#include "engine/render/Image.h"

namespace wb::test {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb At(const DecodedImage& image, int x, int y) {
    const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2]};
}

// Counts pixels in a square around (cx, cy) that satisfy `test`.
template <class Test>
int CountAround(const DecodedImage& image, int cx, int cy, int half, Test test) {
    int count = 0;
    for (int y = std::max(cy - half, 0); y < std::min(cy + half, image.height); ++y) {
        for (int x = std::max(cx - half, 0); x < std::min(cx + half, image.width); ++x) {
            count += test(At(image, x, y)) ? 1 : 0;
        }
    }
    return count;
}

TEST(SandboxScreenshot, CarvedPlanetUnderTheSkyAfterAScriptedClick) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    const auto binary = WorldbreakerBinary();
    ASSERT_TRUE(std::filesystem::exists(binary)) << binary;
    const TempFolder folder("wb-screenshot");
    const auto png = folder / "sub" / "sandbox.png";
    // A click at the planet's centre on frame 5; the shot 145 frames later, when the smoke has cleared
    // even in a fast build (scripted runs are paced to 60 frames a second).
    const int status =
        RunUnderXvfb(binary.string() +
                     " --sandbox --size 960x600 --frames 150 --click 480,300@5 --screenshot " + png.string());
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(std::filesystem::exists(png));
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const DecodedImage image = DecodePng(bytes);
    ASSERT_EQ(image.width, 960);
    ASSERT_EQ(image.height, 600);

    std::set<int> colours;
    for (size_t i = 0; i < image.rgba.size(); i += 4 * 97) {
        colours.insert(image.rgba[i] << 16 | image.rgba[i + 1] << 8 | image.rgba[i + 2]);
    }
    EXPECT_GT(colours.size(), 200u) << "the frame is (nearly) one flat colour";

    // The crater under the click glows: molten orange, red well above blue.
    const int molten =
        CountAround(image, 480, 300, 20, [](Rgb c) { return c.r > 150 && c.r > c.b + 90 && c.g < c.r; });
    EXPECT_GT(molten, 40) << "no molten crater at the click";
    // The planet's skin (oceans and land) around the crater.
    const int skin =
        CountAround(image, 480, 300, 160, [](Rgb c) { return c.b > c.r + 30 || c.g > c.r + 30; });
    EXPECT_GT(skin, 5000) << "no painted planet around the crater";
    // The corners are sky: dark, with stars here and there.
    const int dark = CountAround(image, 40, 40, 40, [](Rgb c) { return c.r + c.g + c.b < 120; });
    EXPECT_GT(dark, 3000) << "no dark sky in the corner";
}

}  // namespace
}  // namespace wb::test
