#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "AppProcess.h"
#include "TempFolder.h"
#include "engine/render/Image.h"

namespace wb::test {
namespace {

/// A screenshot of the simulated ad network's screens on a phone held upright (720 × 1280).
DecodedImage ShootAds(const std::string& options) {
    const TempFolder folder("wb-ads");
    const auto png = folder / "ads.png";
    const int status = RunUnderXvfb(WorldbreakerBinary().string() + " --size 720x1280 --screenshot " +
                                    png.string() + " " + options);
    EXPECT_EQ(status, 0) << options;
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes);
}

/// Counts the pixels of columns [x0, x1) and rows [y0, y1), counted from the top, that pass `test(r, g, b)`.
template <class Test>
int CountIn(const DecodedImage& image, int x0, int x1, int y0, int y1, Test test) {
    int n = 0;
    for (int yTop = y0; yTop < y1; ++yTop) {
        const int y = image.height - 1 - yTop;
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            n += test(p[0], p[1], p[2]) ? 1 : 0;
        }
    }
    return n;
}

template <class Test>
int CountRows(const DecodedImage& image, int y0, int y1, Test test) {
    return CountIn(image, 0, image.width, y0, y1, test);
}

TEST(AdsShot, AnInterstitialCoversTheScreenWithItsCountdownAndADimmedClose) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    const DecodedImage image = ShootAds("--ads-demo interstitial --frames 60");
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 1280);
    const auto dark = [](int r, int g, int b) { return r < 20 && g < 20 && b < 30; };
    // The dark panel reaches every edge.
    EXPECT_EQ(CountRows(image, 0, 4, dark), 4 * 720) << "top";
    EXPECT_EQ(CountRows(image, 1276, 1280, dark), 4 * 720) << "bottom";
    // The advertisement's card, the white countdown in its ring, and the title.
    EXPECT_GT(CountRows(image, 300, 710, [](int r, int, int b) { return b > 170 && r < 70; }), 150000);
    EXPECT_GT(CountRows(image, 800, 920,
                        [](int r, int g, int b) {
                            return std::min({r, g, b}) > 230;
                        }),
              1500)
        << "no countdown digit";
    EXPECT_GT(CountRows(image, 90, 150,
                        [](int r, int g, int b) {
                            return std::min({r, g, b}) > 200;
                        }),
              2000)
        << "no title";
    // The × (in its circle at the top right) is there but dim: it cannot be tapped before the countdown ends.
    const auto bright = [](int r, int g, int b) { return std::min({r, g, b}) > 200; };
    const auto dim = [](int r, int g, int b) {
        return std::min({r, g, b}) > 90 && std::max({r, g, b}) < 140;
    };
    EXPECT_GT(CountIn(image, 590, 680, 60, 150, dim), 300) << "no dimmed close control";
    EXPECT_LT(CountIn(image, 590, 680, 60, 150, bright), 20) << "the close control looks ready";
}

TEST(AdsShot, TheBannerIsABlackAdStripAtTheBottomOverTheGame) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    const DecodedImage image = ShootAds("--sandbox --ads-demo banner --frames 40");
    ASSERT_EQ(image.width, 720);
    // 720 pixels at the window's 96 dpi are 1,200 dp: the adaptive banner is 90 dp, 54 pixels high.
    const auto black = [](int r, int g, int b) { return std::max({r, g, b}) < 8; };
    const auto label = [](int r, int g, int b) { return std::min({r, g, b}) > 120; };
    EXPECT_GT(CountRows(image, 1229, 1280, black), 51 * 720 * 9 / 10) << "the strip is black";
    EXPECT_GT(CountRows(image, 1235, 1270, label), 40) << "no \"Ad\" label";
    EXPECT_LT(CountRows(image, 1229, 1280, label), 600) << "nothing but the label on it";
    EXPECT_LT(CountRows(image, 1150, 1220, black), 70 * 720 * 9 / 10) << "the game shows above the strip";
}

}  // namespace
}  // namespace wb::test
