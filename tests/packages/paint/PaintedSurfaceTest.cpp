/*
 * Checks that a painted surface copies its paintable's pixels into an engine texture. The fixture
 * puts both components on one node; a test strokes, clears or replaces the paintable, steps one
 * frame and compares the two byte for byte. The engine texture must stay the same object
 * throughout.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/render/RenderSystem.h"
#include "packages/paint/PaintedSurface.h"

namespace wb::test {
namespace {

class PaintedSurfaces : public EngineFixture {
  protected:
    PaintedSurfaces() {
        engine().AddSystem<RenderSystem>(engine().GetRenderWorld(), engine().time, false);
        Node& node = world().CreateNode("Skin");
        paintable = &node.AddComponent<PaintableTextureComponent>(std::make_shared<PaintableTexture>(
            PaintableTexture::UvSphere(64, 32, 8.0f, std::vector<uint8_t>(64 * 32 * 4, 200))));
        surface = &node.AddComponent<PaintedSurface>();
        surface->settings.paintable = paintable;
        brush.settings.radius = 1.5f;
        brush.settings.blendMode = PaintBlendMode::EraseScorched;
    }
    bool Mirrors() const {
        const auto a = paintable->texture->Pixels();
        const auto b = surface->Texture()->GetPixels32();
        // Giving both end iterators makes a difference in size count as a mismatch instead of
        // reading past the shorter buffer.
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
    PaintableTextureComponent* paintable = nullptr;
    PaintedSurface* surface = nullptr;
    SphereBrush brush;
};

TEST_F(PaintedSurfaces, PaintReachesTheEngineTextureInTheSameFrameAsOnlyItsRectangle) {
    const auto texture = surface->Texture();
    texture->ClearDirty();  // as if the first upload happened
    struct Painter : Cloneable<Painter, Behaviour> {
        SphereBrush* brush = nullptr;
        void Update() override {
            brush->Paint(PaintableTextureComponent::ActiveTargets(), Vec3(8.0f, 0.0f, 0.0f));
        }
    };
    world().CreateNode("Painter").AddComponent<Painter>().brush = &brush;
    // The stroke is made in Update during this single step, so the copy has to run later in the
    // same frame for the pixels to match.
    Step(1);
    EXPECT_TRUE(Mirrors());
    ASSERT_EQ(texture->DirtyRegions().size(), 1u);
    const RectInt r = texture->DirtyRegions().front();
    // The limit is 64 * 32 / 4 = 512 of the skin's 2048 texels.
    EXPECT_LT(r.width * r.height, 64 * 32 / 4);  // a small patch, not the whole skin
    EXPECT_FALSE(texture->WholeDirty());
    EXPECT_EQ(surface->Texture(), texture);  // the same texture object: materials keep it
}

TEST_F(PaintedSurfaces, ClearIsMirroredToo) {
    brush.Paint(PaintableTextureComponent::ActiveTargets(), Vec3(0.0f, 8.0f, 0.0f));
    Step(1);
    EXPECT_TRUE(Mirrors());
    paintable->Clear();
    Step(1);
    EXPECT_TRUE(Mirrors());
    // Byte 3 is the first texel's alpha, back at the 200 it was created with.
    EXPECT_EQ(surface->Texture()->GetPixels32()[3], 200);
}

TEST_F(PaintedSurfaces, AReplacedPaintableTextureOfTheSameSizeKeepsTheEngineTexture) {
    const auto texture = surface->Texture();
    // No stroke follows, so the surface has to notice the new object by itself. Filling it with 90
    // instead of 200 makes leftover old pixels fail the comparison.
    paintable->texture = std::make_shared<PaintableTexture>(
        PaintableTexture::UvSphere(64, 32, 8.0f, std::vector<uint8_t>(64 * 32 * 4, 90)));
    Step(1);
    EXPECT_EQ(surface->Texture(), texture);
    EXPECT_TRUE(Mirrors());
}

}  // namespace
}  // namespace wb::test
