/*
 * Paints procedural sphere and ring textures on the CPU with the sphere and decal brushes, then
 * compares every texel with the unpainted original. The tests measure the distance from each
 * texel's model-space position to the stroke point and decide from it whether the texel had to
 * change, could change or had to stay. Pattern supplies the starting pixels and TexelChanged finds
 * the differences. Other tests cover the dirty rectangle, clearing, dropping and restoring paint
 * data, and the mapping from texels to positions on which the distance checks rely.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "packages/paint/Brushes.h"
#include "packages/paint/PaintableTexture.h"

namespace wb {
namespace {

// Makes opaque RGBA pixels whose colour bytes vary from texel to texel. They stay within 40 to
// 239, so there is room both to darken and to lighten. Byte 4, the red of the second texel, is
// (148 + 11) % 200 + 40 = 199.
std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) {
        px[i] = static_cast<uint8_t>((i * 37 + i / 4 * 11) % 200 + 40);
    }
    // Alpha starts at 255 everywhere, so any lower value after a stroke is the brush's work.
    for (size_t i = 3; i < px.size(); i += 4) {
        px[i] = 255;
    }
    return px;
}

// Compares the four bytes of a texel with the unpainted original. Pixels are stored row by row, so
// x and y must lie inside the texture. A texel that was painted but ended up with the same bytes
// counts as unchanged.
bool TexelChanged(const PaintableTexture& t, int x, int y) {
    const size_t i = (static_cast<size_t>(y) * t.Width() + x) * 4;
    for (int c = 0; c < 4; ++c) {
        if (t.Pixels()[i + c] != t.Original()[i + c]) {
            return true;
        }
    }
    return false;
}

// The right and top edges are exclusive: a rectangle at 0 with width 256 holds x = 255 but not
// 256.
bool Inside(const TexelRect& r, int x, int y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// One stroke to try: which surface, where on it, and how the brush blends. The name appears in
// failure messages through SCOPED_TRACE.
struct StrokeCase {
    const char* name;
    bool ring;
    Vec3 point;  // model space
    PaintBlendMode mode;
    float hardness;
};

TEST(SphereBrush, ChangesOnlyTexelsWithinItsRadiusAndThoseNearItsCentre) {
    const StrokeCase cases[] = {
        {"equator", false, Vec3(8.0f, 0.3f, 0.5f), PaintBlendMode::EraseScorched, 1.0f},
        {"seam", false, Vec3(7.9f, -1.0f, -0.05f), PaintBlendMode::Alpha, 0.6f},  // longitude wraps at +x
        {"pole", false, Vec3(0.4f, 7.95f, 0.2f), PaintBlendMode::Multiply, 2.0f},
        {"inside", false, Vec3(0.0f, 0.0f, 7.3f), PaintBlendMode::Replace, 1.0f},
        {"ring", true, Vec3(10.0f, 0.2f, 1.0f), PaintBlendMode::EraseScorched, 1.0f},
        {"ring seam", true, Vec3(11.5f, 0.0f, -0.1f), PaintBlendMode::Additive, 2.0f},
    };
    for (const StrokeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new texture for each case, so changes from one stroke cannot be counted for the next.
        PaintableTexture texture = c.ring
                                       ? PaintableTexture::FlatRing(128, 512, 9.0f, 13.0f, Pattern(128, 512))
                                       : PaintableTexture::UvSphere(512, 256, 8.0f, Pattern(512, 256));
        SphereBrush brush;
        brush.settings = {
            .radius = 1.2f, .hardness = c.hardness, .color = {0.2f, 0.9f, 0.1f, 1.0f}, .blendMode = c.mode};
        // A model placed in the world: rotated, scaled by 2, moved.
        const Mat4 model = TRS(Vec3(5.0f, -3.0f, 1.0f), Euler(20.0f, 70.0f, 10.0f), Vec3(2.0f));
        // Holds a pointer to the texture, which must outlive it.
        const PaintTarget target{&texture, model};
        const Vec3 world = Vec3(model * Vec4(c.point, 1.0f));
        // The brush works in world units and the model is scaled by 2, so 2.4 here reaches 1.2 in
        // the model space where the distances below are measured.
        brush.settings.radius = 2.4f;  // 1.2 model units
        const int changed = brush.Paint(std::span(&target, 1), world);
        EXPECT_GT(changed, 0);
        // Must be taken before the loop, which checks that each changed texel lies inside it.
        const TexelRect dirty = texture.TakeDirtyRect();
        int counted = 0;
        int nearMissed = 0;
        for (int y = 0; y < texture.Height(); ++y) {
            for (int x = 0; x < texture.Width(); ++x) {
                // Texel positions and the case's point are both in model space, so the rotation,
                // scale and offset of the model play no part in this distance.
                const float d = glm::length(texture.TexelPosition(x, y) - c.point);
                const bool hit = TexelChanged(texture, x, y);
                counted += hit;
                if (hit) {
                    EXPECT_LE(d, 1.2f + 1e-4f) << x << "," << y;
                    EXPECT_TRUE(Inside(dirty, x, y)) << x << "," << y;
                }
                // 0.96 is 0.8 of the 1.2 radius. Between that and the edge a texel may go either
                // way, since a weak stroke can round back to the same byte.
                nearMissed += d < 0.96f && !hit;  // strength is well above zero to 0.8 of the radius
            }
        }
        // Paint may report more texels than differ, because some can be touched without changing a
        // byte, but never fewer.
        EXPECT_GE(changed, counted) << "every changed texel was touched";
        EXPECT_EQ(nearMissed, 0);
    }
}

TEST(SphereBrush, StrokeOutOfReachTouchesNothing) {
    PaintableTexture texture = PaintableTexture::UvSphere(256, 128, 8.0f, Pattern(256, 128));
    SphereBrush brush;
    brush.settings.radius = 1.0f;
    const PaintTarget target{&texture, Mat4(1.0f)};
    // The point floats 1.5 above the surface of radius 8, beyond the brush radius of 1.
    EXPECT_EQ(brush.Paint(std::span(&target, 1), Vec3(0.0f, 0.0f, 9.5f)), 0);
    EXPECT_EQ(brush.Paint(std::span(&target, 1), Vec3(0.0f)), 0)
        << "the centre of the sphere is 8 from every texel";
    EXPECT_TRUE(texture.DirtyRect().Empty());
}

// A surface out of play drops its paint data for a smaller picture and takes a full one back later.
TEST(PaintableTexture, ADisplayOnlyTextureTakesNoPaintAndComesBackPaintableAtItsNewSize) {
    PaintableTexture texture = PaintableTexture::UvSphere(256, 128, 8.0f, Pattern(256, 128));
    SphereBrush brush;
    brush.settings.radius = 2.0f;
    // The same target serves the whole test, because the texture is changed in place and its
    // address stays the same.
    const PaintTarget target{&texture, Mat4(1.0f)};
    const Vec3 onSurface(0.0f, 0.0f, -8.0f);
    // Something has to be painted first, or dropping the paint would have nothing to undo.
    ASSERT_GT(brush.Paint(std::span(&target, 1), onSurface), 0);

    texture.DropPaint();
    EXPECT_FALSE(texture.Paintable());
    EXPECT_EQ(texture.Pixels().size(), Pattern(256, 128).size());
    EXPECT_TRUE(std::equal(texture.Pixels().begin(), texture.Pixels().end(), Pattern(256, 128).begin()))
        << "it shows its unpainted original";
    EXPECT_EQ(texture.DirtyRect(), (TexelRect{0, 0, 256, 128})) << "all of it goes up again";
    texture.MakeDisplayOnly(64, 32, Pattern(64, 32));
    // Empties the dirty rectangle left by the new picture, so the check after Clear sees only what
    // Clear itself adds.
    texture.TakeDirtyRect();
    EXPECT_EQ(brush.Paint(std::span(&target, 1), onSurface), 0) << "no brush paints it";
    texture.Clear();
    EXPECT_TRUE(texture.DirtyRect().Empty()) << "nothing to clear";
    EXPECT_TRUE(std::equal(texture.Original().begin(), texture.Original().end(), texture.Pixels().begin()));

    texture.MakePaintable(128, 64, Pattern(128, 64));
    ASSERT_TRUE(texture.Paintable());
    // The texel positions follow the new size: texel (32, 32) of 128 x 64 is a quarter turn round.
    const Vec3 p = texture.TexelPosition(32, 32);
    // The sphere keeps its radius of 8 through the change of size.
    EXPECT_NEAR(glm::length(p), 8.0f, 1e-3f);
    // Longitude is taken at the texel's centre: 32.5 / 128 of a turn is about 1.595 radians,
    // slightly over a quarter.
    EXPECT_NEAR(std::atan2(p.z, p.x), 2.0f * 3.14159265f * 32.5f / 128.0f, 1e-4f);
    ASSERT_GT(brush.Paint(std::span(&target, 1), onSurface), 0);
    texture.Clear();
    EXPECT_TRUE(std::equal(texture.Pixels().begin(), texture.Pixels().end(), Pattern(128, 64).begin()))
        << "a clear restores the new original";
}

TEST(BrushFalloff, HigherHardnessIsASharperEdge) {
    struct Row {
        float t;
        float soft;  // hardness 0.6
        float mid;   // 1
        float hard;  // 2
    };
    // Every hardness gives full strength at the centre and none from the radius outwards, so only
    // the row at 0.9 tells them apart: 0.34, 0.5 and 0.9. The row at 1.5 checks that the strength
    // does not go below zero past the edge.
    for (const Row r : {Row{0.0f, 1.0f, 1.0f, 1.0f}, Row{0.9f, 0.34f, 0.5f, 0.9f},
                        Row{1.0f, 0.0f, 0.0f, 0.0f}, Row{1.5f, 0.0f, 0.0f, 0.0f}}) {
        EXPECT_NEAR(BrushFalloff(r.t, 0.6f), r.soft, 1e-5f) << r.t;
        EXPECT_NEAR(BrushFalloff(r.t, 1.0f), r.mid, 1e-5f) << r.t;
        EXPECT_NEAR(BrushFalloff(r.t, 2.0f), r.hard, 1e-5f) << r.t;
    }
}

TEST(SphereBrush, EraseScorchedClearsTheSkinAndDarkensTheRim) {
    PaintableTexture texture = PaintableTexture::UvSphere(512, 256, 8.0f, Pattern(512, 256));
    SphereBrush brush;
    brush.settings = {.radius = 1.2f,
                      .hardness = 1.0f,
                      .color = {0.1f, 0.05f, 0.0f, 1.0f},
                      .blendMode = PaintBlendMode::EraseScorched};
    const PaintTarget target{&texture, Mat4(1.0f)};
    const Vec3 p(0.0f, 0.0f, 8.0f);
    brush.Paint(std::span(&target, 1), p);
    int erased = 0;
    int scorchedRim = 0;
    for (int y = 0; y < texture.Height(); ++y) {
        for (int x = 0; x < texture.Width(); ++x) {
            const float d = glm::length(texture.TexelPosition(x, y) - p);
            const size_t i = (static_cast<size_t>(y) * texture.Width() + x) * 4;
            // Within about 0.42 of the radius the skin must be gone completely. From 0.5 to 0.9
            // units nothing is checked, as the hole's edge lies in between.
            if (d < 0.5f) {
                EXPECT_EQ(texture.Pixels()[i + 3], 0) << "the hull shows through the centre";
                ++erased;
            }
            if (d > 0.9f && d < 1.0f) {
                EXPECT_EQ(texture.Pixels()[i + 3], 255) << "the rim keeps its skin";
                // The three colour channels are added up, so the rim counts as darker overall. The
                // brush's strongest channel is 0.1, about 26 of 255, which is below the lowest
                // colour byte in the pattern.
                const int before =
                    texture.Original()[i] + texture.Original()[i + 1] + texture.Original()[i + 2];
                const int after = texture.Pixels()[i] + texture.Pixels()[i + 1] + texture.Pixels()[i + 2];
                EXPECT_LT(after, before) << "and is darker";
                ++scorchedRim;
            }
        }
    }
    // The checks above sit inside distance tests, so these counts make sure that some texels
    // really reached them.
    EXPECT_GT(erased, 0);
    EXPECT_GT(scorchedRim, 0);
}

TEST(DecalBrush, ShapeFollowsTheRotation) {
    // A shape covering only its right half (+u).
    auto shape = std::make_shared<DecalShape>();
    // Columns 20 to 31 of 32 are covered in every row. The paint therefore lies to one side of the
    // stroke point, and that side shows which way the shape was turned.
    shape->width = shape->height = 32;
    shape->coverage.assign(32 * 32, 0);
    for (int y = 0; y < 32; ++y) {
        for (int x = 20; x < 32; ++x) {
            shape->coverage[static_cast<size_t>(y) * 32 + x] = 255;
        }
    }
    const Vec3 p = glm::normalize(Vec3(0.3f, 0.4f, 1.0f)) * 8.0f;
    // Turns -z onto the outward normal, so the decal's +z points into the sphere and its right and
    // up axes lie along the surface.
    const Quat facing = FromToRotation(Vec3(0.0f, 0.0f, -1.0f), glm::normalize(p));
    const Vec3 right = facing * kRight;
    const Vec3 up = facing * kUp;
    struct Case {
        Quat rotation;
        Vec3 expectedSide;
    };
    // The spin stands on the right of the product, so it happens in the decal's own frame before
    // the decal is turned to the surface. A 90 degree spin about forward carries right to up, and
    // 180 degrees carries it to the left.
    for (const Case c : {Case{facing, right}, Case{facing * AngleAxis(90.0f, kForward), up},
                         Case{facing * AngleAxis(180.0f, kForward), -right}}) {
        PaintableTexture texture = PaintableTexture::UvSphere(512, 256, 8.0f, Pattern(512, 256));
        DecalBrush brush;
        brush.shape = shape;
        brush.settings = {.radius = 1.2f, .hardness = 1.0f, .blendMode = PaintBlendMode::Replace};
        const PaintTarget target{&texture, Mat4(1.0f)};
        ASSERT_GT(brush.Paint(std::span(&target, 1), p, c.rotation), 0);
        // Averages the offsets of the changed texels from the stroke point. A shape covering both
        // halves evenly would average close to zero.
        Vec3 sum(0.0f);
        int n = 0;
        for (int y = 0; y < texture.Height(); ++y) {
            for (int x = 0; x < texture.Width(); ++x) {
                if (TexelChanged(texture, x, y)) {
                    sum += texture.TexelPosition(x, y) - p;
                    ++n;
                }
            }
        }
        const Vec3 centroid = sum / static_cast<float>(n);
        EXPECT_GT(glm::dot(centroid, c.expectedSide), 0.4f);
        // The cross product gives the surface direction at right angles to the expected side.
        // Little drift along it means the shape was turned by the right angle and not just roughly
        // towards that side.
        EXPECT_LT(std::abs(glm::dot(centroid, glm::cross(c.expectedSide, glm::normalize(p)))), 0.15f);
    }
}

// A decal is projected through the planet's centre, so a stroke whose rotation is slanted against the
// surface (the timed crater passes none at all) still burns a round hole around its point, and its scorch
// fades out as a ring past the radius.
TEST(DecalBrush, ASlantedStrokeBurnsARoundHole) {
    const float radius = 1.2f;
    for (const Vec3 direction : {Vec3(0.8f, 0.3f, 0.5f), Vec3(1.0f, 0.05f, 0.0f), Vec3(0.1f, -0.9f, 0.4f)}) {
        // Lies 0.1 below the surface of radius 8, so the stroke point is not itself on the skin.
        const Vec3 p = glm::normalize(direction) * 7.9f;
        PaintableTexture texture = PaintableTexture::UvSphere(512, 256, 8.0f, Pattern(512, 256));
        DecalBrush brush;
        // A reach of 1.5 ends the scorch 1.8 units from the point. The far check below starts at
        // 1.55 radii, 1.86 units, to leave a small margin.
        brush.settings = {.radius = radius,
                          .hardness = 1.0f,
                          .color = {0.05f, 0.03f, 0.02f, 1.0f},
                          .blendMode = PaintBlendMode::EraseScorched,
                          .scorchWidth = 0.2f,
                          .scorchReach = 1.5f};
        const PaintTarget target{&texture, Mat4(1.0f)};
        ASSERT_GT(brush.Paint(std::span(&target, 1), p, kIdentity), 0);
        int missed = 0;
        int stray = 0;
        int unscorched = 0;
        int farScorched = 0;
        for (int y = 0; y < texture.Height(); ++y) {
            for (int x = 0; x < texture.Width(); ++x) {
                const size_t i = (static_cast<size_t>(y) * texture.Width() + x) * 4;
                const float d = glm::length(texture.TexelPosition(x, y) - p);
                // Half alpha is the dividing line, so a partly faded texel at the rim falls
                // clearly on one side.
                const bool erased = texture.Pixels()[i + 3] < 128;
                missed += d < 0.6f * radius && !erased;
                stray += d > 1.0f * radius && erased;
                // Red alone is enough here: the brush's red of 0.05 is about 13 of 255, while the
                // pattern's reds start at 40.
                const bool darker = texture.Pixels()[i] < texture.Original()[i];
                // Out to 1.44 units each texel must be either erased or darkened, so no untouched
                // band may remain between the hole and its ring.
                unscorched += d < 1.2f * radius && !erased && !darker;
                farScorched += d > 1.55f * radius && darker;
            }
        }
        EXPECT_EQ(missed, 0) << "the hole is whole around its point";
        EXPECT_EQ(stray, 0) << "and round: nothing erased past its radius";
        EXPECT_EQ(unscorched, 0) << "the ring past the hole is scorched";
        EXPECT_EQ(farScorched, 0) << "and ends near its reach";
    }
}

TEST(PaintableTexture, ClearRestoresEveryByte) {
    for (const bool ring : {false, true}) {
        PaintableTexture texture = ring ? PaintableTexture::FlatRing(64, 256, 9.0f, 13.0f, Pattern(64, 256))
                                        : PaintableTexture::UvSphere(256, 128, 8.0f, Pattern(256, 128));
        // A copy taken before any stroke, so the result is compared with bytes the texture cannot
        // alter.
        const std::vector<uint8_t> original(texture.Pixels().begin(), texture.Pixels().end());
        SphereBrush sphere;
        DecalBrush decal;
        const PaintTarget target{&texture, Mat4(1.0f)};
        // The second round shows that a cleared texture takes paint again and can be cleared
        // again.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 20; ++i) {
                const float a = static_cast<float>(i) * 0.7f;
                // On the ring the strokes spiral outwards from 9.5 to 12.35, inside its 9 to 13
                // band. On the sphere the angles form a unit vector, scaled by 8 to land on the
                // surface.
                const Vec3 p = ring ? Vec3(std::cos(a), 0.0f, std::sin(a)) * (9.5f + 0.15f * i)
                                    : Vec3(std::cos(a) * std::cos(0.3f * a), std::sin(0.3f * a),
                                           std::sin(a) * std::cos(0.3f * a)) *
                                          8.0f;
                // Runs through mode values 0 to 4, so each gets four of the twenty strokes and
                // they overlap in mixed order. The cast relies on the enum having those values.
                sphere.settings.blendMode = static_cast<PaintBlendMode>(i % 5);
                sphere.Paint(std::span(&target, 1), p);
                decal.Paint(std::span(&target, 1), p, AngleAxis(40.0f * i, kUp));
            }
            // Without a visible change first, the comparison after Clear would pass even if Clear
            // did nothing.
            ASSERT_NE(std::vector<uint8_t>(texture.Pixels().begin(), texture.Pixels().end()), original);
            const uint64_t version = texture.Version();
            texture.Clear();
            EXPECT_EQ(std::vector<uint8_t>(texture.Pixels().begin(), texture.Pixels().end()), original);
            EXPECT_GT(texture.Version(), version) << "a clear is an upload too";
            EXPECT_FALSE(texture.TakeDirtyRect().Empty());
        }
    }
}

TEST(PaintableTexture, TexelPositionsFollowTheMapping) {
    const PaintableTexture sphere = PaintableTexture::UvSphere(64, 32, 2.0f, Pattern(64, 32));
    for (int y = 0; y < 32; y += 5) {
        for (int x = 0; x < 64; x += 7) {
            EXPECT_NEAR(glm::length(sphere.TexelPosition(x, y)), 2.0f, 1e-5f);
        }
    }
    // Row 0 has its centre half a row from the pole, at about -87.2 degrees latitude, which gives
    // y = -1.998 on a radius of 2. It comes close to the pole without reaching it.
    EXPECT_LT(sphere.TexelPosition(0, 0).y, -1.99f) << "row 0 is the south pole";
    EXPECT_GT(sphere.TexelPosition(0, 31).y, 1.99f);
    const PaintableTexture ring = PaintableTexture::FlatRing(16, 64, 9.0f, 13.0f, Pattern(16, 64));
    // Columns run outwards across the ring: 16 of them over 4 units are 0.25 wide, so the first
    // centre is at 9 + 0.125 and the last at 13 - 0.125. Rows go round it.
    EXPECT_NEAR(glm::length(ring.TexelPosition(0, 3)), 9.125f, 1e-4f);
    EXPECT_NEAR(glm::length(ring.TexelPosition(15, 3)), 12.875f, 1e-4f);
    EXPECT_FLOAT_EQ(ring.TexelPosition(7, 9).y, 0.0f);
}

}  // namespace
}  // namespace wb
