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

/// The gallery's screenshot at 720 × 1280 (a phone held upright), read back as an image.
class UiGalleryShot : public ::testing::Test {
  protected:
    DecodedImage Shoot(const std::string& extra) {
        if (!OnPath("xvfb-run")) {
            return {};
        }
        const TempFolder folder("wb-gallery");
        const auto png = folder / "gallery.png";
        const int status = RunUnderXvfb(WorldbreakerBinary().string() +
                                        " --ui-gallery --size 720x1280 --frames 40 --screenshot " +
                                        png.string() + " " + extra);
        EXPECT_EQ(status, 0);
        std::ifstream in(png, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        return DecodePng(bytes);
    }
    /// The pixel at (x, y) counted from the top-left, as the layout was designed.
    static Rgb At(const DecodedImage& image, int x, int yFromTop) {
        const int y = image.height - 1 - yFromTop;
        const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2]};
    }
    template <class Test>
    static int Count(const DecodedImage& image, int x0, int y0, int x1, int y1, Test test) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += test(At(image, x, y)) ? 1 : 0;
            }
        }
        return n;
    }
};

bool Near(Rgb c, Rgb want, int tolerance = 12) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}

constexpr Rgb kBackdrop{15, 18, 31};
constexpr Rgb kPanel{41, 51, 82};

TEST_F(UiGalleryShot, LegibleTextRoundedPanelsAndTheList) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    const DecodedImage image = Shoot("");
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 1280);

    // The main panel (60 units in from the sides, 80-unit corners) is rounded: its corner pixel is the
    // backdrop, a pixel further in along the diagonal and the middle of its edge are panel.
    EXPECT_TRUE(Near(At(image, 33, 73), kBackdrop)) << "the panel's corner is not cut round";
    EXPECT_TRUE(Near(At(image, 60, 100), kPanel));
    EXPECT_TRUE(Near(At(image, 33, 640), kPanel)) << "the panel's straight edge";

    // The title: white strokes with sharp edges on the panel. Most of the lettering is full white and
    // only a thin rim is blended, as crisp text at this size is.
    const int white = Count(image, 190, 110, 530, 195, [](Rgb c) { return std::min({c.r, c.g, c.b}) > 220; });
    const int rim = Count(image, 190, 110, 530, 195, [](Rgb c) {
        return std::min({c.r, c.g, c.b}) <= 220 && !Near(c, kPanel, 20);
    });
    EXPECT_GT(white, 2000) << "no title text";
    EXPECT_LT(rim, white) << "the title is blurred";

    // The list: one planet ball per entry, each of its own hue, and a label below each.
    std::set<int> hues;
    for (int x : {133, 287, 440, 594}) {
        const Rgb c = At(image, x, 640);
        EXPECT_GT(std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}), 80) << "no coloured ball at x " << x;
        hues.insert((c.r / 32) << 8 | (c.g / 32) << 4 | (c.b / 32));
        const int label = Count(image, x - 60, 710, x + 60, 745, [](Rgb p) {
            return std::min({p.r, p.g, p.b}) > 200;
        });
        EXPECT_GT(label, 150) << "no label under the entry at x " << x;
    }
    EXPECT_EQ(hues.size(), 4u);

    // The info panel is shown, green.
    EXPECT_GT(Count(image, 170, 830, 550, 910, [](Rgb c) { return Near(c, {51, 166, 115}); }), 15000);
}

TEST_F(UiGalleryShot, TheButtonHidesTheInfoPanelWithItsAnimation) {
    if (!OnPath("xvfb-run")) {
        GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    }
    // A click on "Show / Hide" (at 360, 1280 − 987 from the bottom) on frame 5.
    const DecodedImage image = Shoot("--click 360,293@5");
    ASSERT_EQ(image.width, 720);
    EXPECT_LT(Count(image, 170, 830, 550, 910,
                    [](Rgb c) {
                        return Near(c, {51, 166, 115});
                    }),
              50)
        << "the info panel is still there";
    EXPECT_GT(Count(image, 190, 950, 530, 1025,
                    [](Rgb c) {
                        return Near(c, {242, 140, 51});
                    }),
              10000)
        << "the button is drawn";
}

}  // namespace
}  // namespace wb::test
