#include <gtest/gtest.h>

#include <algorithm>

#include "content/planets/PlanetLook.h"
#include "content/planets/SkyPicture.h"
#include "content/ui/ListSprites.h"

namespace wb::test {
namespace {

struct PictureStats {
    Vec3 mean{0.0f};
    float brightest = 0.0f;
    int starPixels = 0;  // whitish pixels far brighter than the coloured gas
};

PictureStats Measure(const std::vector<uint8_t>& rgba) {
    PictureStats stats;
    const size_t n = rgba.size() / 4;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 c(rgba[i * 4] / 255.0f, rgba[i * 4 + 1] / 255.0f, rgba[i * 4 + 2] / 255.0f);
        stats.mean += c / static_cast<float>(n);
        const float peak = std::max({c.x, c.y, c.z});
        stats.brightest = std::max(stats.brightest, peak);
        stats.starPixels += std::min({c.x, c.y, c.z}) > 0.4f ? 1 : 0;
    }
    return stats;
}

// The six thumbnails of the sky list are the skies: dark (the lit planet outshines them), each in its own
// palette, with stars over the gas; the gas's colour is the sky's own.
TEST(SkyLook, TheThumbnailsAreSixDarkDistinctSkiesWithStars) {
    const std::vector<MaterialPtr> skies = planets::MakeSkyMaterials();
    ASSERT_EQ(skies.size(), 6u);
    const auto thumbnails = ui::SkyThumbnails(skies);
    ASSERT_EQ(thumbnails.size(), 6u);
    std::vector<PictureStats> stats;
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        const PictureStats s = Measure(thumbnails[i]->image->pixels);
        EXPECT_LT(std::max({s.mean.x, s.mean.y, s.mean.z}), 0.2f) << "sky " << i << " is too bright";
        EXPECT_GT(s.mean.x + s.mean.y + s.mean.z, 0.02f) << "sky " << i << " shows no gas";
        EXPECT_GE(s.starPixels, 20) << "sky " << i << " has too few stars";
        EXPECT_LT(s.starPixels, thumbnails[i]->image->width * thumbnails[i]->image->height / 20)
            << "sky " << i << " is more stars than sky";
        // The gas takes the sky's hue: the thumbnail's mean leans to the channels its gas colour leans to.
        const Vec3 gas(skies[i]->GetColor("_Color"));
        const Vec3 lean = s.mean / (s.mean.x + s.mean.y + s.mean.z);
        const Vec3 gasLean = gas / (gas.x + gas.y + gas.z);
        EXPECT_LT(glm::length(lean - gasLean), 0.25f) << "sky " << i;
        stats.push_back(s);
    }
    for (size_t a = 0; a < stats.size(); ++a) {
        for (size_t b = a + 1; b < stats.size(); ++b) {
            EXPECT_GT(glm::length(stats[a].mean - stats[b].mean), 0.01f) << "skies " << a << " and " << b;
        }
    }
}

// A sky made before the newer properties existed (only its two tints) still paints a dark sky, not black.
TEST(SkyLook, AnOlderSkyWithOnlyItsTintsPaintsDarkGas) {
    Material sky(shaders::kSkyNebula);
    sky.SetColor("_Color", Color(0.35f, 0.12f, 0.55f, 1.0f));
    sky.SetColor("_TintColor", Color(0.08f, 0.35f, 0.6f, 1.0f));
    const std::vector<Color> pixels = planets::PaintSky(sky, 60, 90);
    ASSERT_EQ(pixels.size(), 60u * 90u);
    float darkest = 1.0f;
    for (const Color& c : pixels) {
        darkest = std::min(darkest, std::max({c.x, c.y, c.z}));
    }
    EXPECT_GT(darkest, 0.01f);
    EXPECT_LT(darkest, 0.1f);
}

}  // namespace
}  // namespace wb::test
