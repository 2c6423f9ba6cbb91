#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AppProcess.h"
#include "TempFolder.h"
#include "engine/render/Image.h"

namespace wb::test {
namespace {

struct Counts {
    int sweep = 0;  // the bright green of swept paths and shapes
    int ray = 0;    // the yellow of a ray that hit
};

Counts CountDebugColours(const std::filesystem::path& png) {
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const DecodedImage image = DecodePng(bytes);
    Counts counts;
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const int r = image.rgba[i];
        const int g = image.rgba[i + 1];
        const int b = image.rgba[i + 2];
        counts.sweep += (g > 220 && r < 150 && b < 170) ? 1 : 0;
        counts.ray += (r > 220 && g > 190 && b < 100) ? 1 : 0;
    }
    return counts;
}

// F3 shows what physics tests, over the scene: the sweeps of a rock thrown at one spot (resting there) and
// the ray of the laser burning another; without it those colours are (nearly) absent.
TEST(DebugDrawScreenshot, F3ShowsTheLasersRayAndTheSweepsOfAThrownRock) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    const auto binary = WorldbreakerBinary();
    ASSERT_TRUE(std::filesystem::exists(binary)) << binary;
    const TempFolder folder("wb-debugdraw");
    const auto script = folder / "script.json";
    std::ofstream(script) << R"([
        {"frame": 3, "move": [420, 360]}, {"frame": 5, "key": "B"},
        {"frame": 20, "move": [560, 220]}, {"frame": 25, "keyDown": "Space"}
    ])";
    const std::string run = binary.string() + " --sandbox --size 960x600 --frames 60 --script " +
                            script.string() + " --screenshot ";
    const auto shown = folder / "shown.png";
    const auto hidden = folder / "hidden.png";
    ASSERT_EQ(RunUnderXvfb(run + shown.string() + " --key F3@2-3"), 0);
    ASSERT_EQ(RunUnderXvfb(run + hidden.string()), 0);
    const Counts on = CountDebugColours(shown);
    const Counts off = CountDebugColours(hidden);
    EXPECT_GT(on.sweep, off.sweep + 40) << "no swept rock in the debug view";
    EXPECT_GT(on.ray, off.ray + 500) << "no laser ray in the debug view";
}

}  // namespace
}  // namespace wb::test
