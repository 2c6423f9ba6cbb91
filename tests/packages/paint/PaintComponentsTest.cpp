/*
 * Checks the paint components in a live engine. Brushes find their skins through a static list of
 * active targets, so a skin takes part by sitting on an active node. Strokes are judged by
 * comparing a texture's pixels with the original bytes it keeps, and teardown by the size of that
 * list.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "packages/paint/PaintComponents.h"

namespace wb::test {
namespace {

// The sphere's radius is 0.5, so a node scale of 16 gives a world radius of 0.5 * 16 = 8, which is
// why the strokes below land 8 from the origin.
std::shared_ptr<PaintableTexture> Skin() {
    return std::make_shared<PaintableTexture>(
        PaintableTexture::UvSphere(128, 64, 0.5f, std::vector<uint8_t>(128u * 64u * 4u, 200)));
}

bool Painted(const PaintableTexture& t) {
    return !std::equal(t.Pixels().begin(), t.Pixels().end(), t.Original().begin());
}

class PaintComponents : public EngineFixture {};

TEST_F(PaintComponents, BrushesPaintEveryEnabledTextureTheyReachAndClearRestores) {
    // Two planets' skins: a unit-diameter sphere mesh scaled up to radius 8, at the origin and far away.
    Node& near = world().CreateNode("near");
    near.localScale = Vec3(16.0f);
    near.localRotation = Euler(-90.0f, 0.0f, 0.0f);
    auto& nearSkin = near.AddComponent<PaintableTextureComponent>(Skin());
    Node& far = world().CreateNode("far");
    far.localPosition = Vec3(30.0f, 0.0f, 0.0f);
    far.localScale = Vec3(16.0f);
    auto& farSkin = far.AddComponent<PaintableTextureComponent>(Skin());
    Node& hidden = world().CreateNode("hidden");
    hidden.localScale = Vec3(16.0f);
    auto& hiddenSkin = hidden.AddComponent<PaintableTextureComponent>(Skin());
    hidden.SetActive(false);

    Node& brushes = world().CreateNode("brushes");
    auto& sphere = brushes.AddComponent<SphereBrushComponent>();
    sphere.settings.radius = 1.2f;
    auto& decal = brushes.AddComponent<DecalBrushComponent>();
    decal.settings.radius = 1.2f;

    // The far skin begins at x = 30 - 8 = 22, out of range of a 1.2 brush. The hidden skin sits
    // where the near one does, so its inactive node is what has to keep it unpainted.
    EXPECT_GT(sphere.HandleHitPoint(false, 0, 0.0f, 0, Vec3(0.0f, 0.0f, -8.0f), kIdentity), 0);
    EXPECT_GT(decal.Paint(Vec3(8.0f, 0.0f, 0.0f), FromToRotation(Vec3(0.0f, 0.0f, -1.0f), kRight)), 0);
    EXPECT_TRUE(Painted(*nearSkin.texture));
    EXPECT_FALSE(Painted(*farSkin.texture)) << "out of reach";
    EXPECT_FALSE(Painted(*hiddenSkin.texture)) << "inactive skins are not painted";

    nearSkin.Clear();
    EXPECT_FALSE(Painted(*nearSkin.texture));
}

// Used to leave a dangling texture in the brushes' list when the engine went away without disabling it.
TEST(PaintComponentsTeardown, AnEngineGoingAwayLeavesNoTextureBehind) {
    {
        Engine engine(std::make_unique<HeadlessPlatform>(HeadlessSettings{}));
        Node& skin = engine.world.CreateNode("skin");
        skin.AddComponent<PaintableTextureComponent>(Skin());
        // The list outlives the engine, so an exact count of 1 also shows that no earlier test
        // left an entry in it.
        EXPECT_EQ(PaintableTextureComponent::ActiveTargets().size(), 1u);
    }
    EXPECT_TRUE(PaintableTextureComponent::ActiveTargets().empty());
}

}  // namespace
}  // namespace wb::test
