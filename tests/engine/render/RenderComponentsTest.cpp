/*
 * Checks the render components and the resources they use, without drawing anything. The component
 * tests run on a fixture with a headless renderer: they change settings or move a node, call Step
 * to advance frames, then read back counts and positions. Registration in the shared RenderWorld
 * follows whether a node is active. The material, mesh and texture tests need no engine and work
 * on plain objects, including the calls that must throw.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Random.h"
#include "engine/render/Image.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Node.h"

namespace wb::test {
namespace {

// The check for leftovers sits in the constructor, so it runs before each test has made components
// of its own.
class RenderComponents : public EngineFixture {
  protected:
    RenderComponents() {
        // Every component of an earlier test's world must have unregistered when that world ended.
        const RenderWorld& rw = RenderWorld::Get();
        EXPECT_TRUE(rw.cameras.empty() && rw.meshRenderers.empty() && rw.particleSystems.empty() &&
                    rw.trailRenderers.empty() && rw.lineRenderers.empty());
        // Headless: the renderer advances particles and trails but draws nothing.
        engine().AddSystem<RenderSystem>(engine().GetRenderWorld(), engine().time, false);
    }
};

TEST_F(RenderComponents, ComponentsRegisterWhileEnabledAndCopiesKeepSettings) {
    Template tmpl("Effect");
    auto& line = tmpl.Root().AddComponent<LineRenderer>();
    line.settings.startWidth = 0.7f;
    auto& particles = tmpl.Root().AddComponent<ParticleSystem>();
    particles.settings.main.startLifetime = 1.25f;
    particles.settings.shape.radius = 3.0f;
    EXPECT_TRUE(RenderWorld::Get().lineRenderers.empty());  // templates never wake

    Node& copy = world().Instantiate(tmpl);
    ASSERT_EQ(RenderWorld::Get().lineRenderers.size(), 1u);
    EXPECT_FLOAT_EQ(copy.GetComponent<LineRenderer>()->settings.startWidth, 0.7f);
    EXPECT_FLOAT_EQ(copy.GetComponent<ParticleSystem>()->settings.main.startLifetime, 1.25f);
    EXPECT_FLOAT_EQ(copy.GetComponent<ParticleSystem>()->settings.shape.radius, 3.0f);
    // Deactivating the node unregisters its components but keeps them, so activating it again
    // brings them back without a new instance.
    copy.SetActive(false);
    EXPECT_TRUE(RenderWorld::Get().lineRenderers.empty());
    EXPECT_TRUE(RenderWorld::Get().particleSystems.empty());
    copy.SetActive(true);
    EXPECT_EQ(RenderWorld::Get().particleSystems.size(), 1u);
    Destroy(copy);
    EXPECT_TRUE(RenderWorld::Get().particleSystems.empty());
}

TEST_F(RenderComponents, ParticleRateBurstsStopAndOneShotEnd) {
    // A fixed seed makes the random spawn positions the same on each run.
    Random::InitState(5);
    Node& node = world().CreateNode("Sparks");
    // Playback has already begun when the settings below are written; they count because no frame
    // has run yet.
    auto& ps = node.AddComponent<ParticleSystem>();  // plays on awake
    ps.settings.main.loop = false;
    ps.settings.main.duration = 1.0f;
    ps.settings.main.startLifetime = 0.5f;
    ps.settings.emission.rateOverTime = 30.0f;
    // Each burst is a time in seconds and a number of particles.
    ps.settings.emission.bursts = {{0.0f, 10}, {0.5f, 5}};
    ps.settings.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    ps.settings.shape.radius = 2.0f;
    // Without speed the particles stay where they were spawned, so their positions can be tested
    // against the emission radius.
    ps.settings.main.startSpeed = 0.0f;
    EXPECT_TRUE(ps.isPlaying());
    Step(1);
    EXPECT_GE(ps.particleCount(), 10);  // the first burst at once
    for (const auto& p : ps.Particles()) {
        EXPECT_LE(glm::length(p.position - node.Position()), 2.0f + 1e-4f);  // inside the emission sphere
    }
    Step(59);  // one second: 30 by rate, 15 by bursts, minus the dead (lifetime 0.5 s)
    // Sixty frames have now run. The burst at 0.5 s reaches the end of its life at 1 s, which
    // leaves about 0.5 * 30 = 15 from the rate; the bound allows a few more for rounding at frame
    // edges.
    EXPECT_LE(ps.particleCount(), 16 + 2);
    EXPECT_FALSE(ps.isEmitting());
    // 35 frames are about 0.58 s, longer than the 0.5 s lifetime of the youngest particle.
    Step(35);  // the last ones die; a finished one-shot is no longer playing
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_FALSE(ps.isPlaying());

    ps.settings.main.loop = true;
    ps.Play();
    Step(30);
    EXPECT_GT(ps.particleCount(), 0);
    ps.Stop();
    // Stop ends playback at once, even while earlier particles are still alive.
    EXPECT_FALSE(ps.isPlaying());
    const int alive = ps.particleCount();
    Step(1);
    EXPECT_LE(ps.particleCount(), alive);  // no new ones after Stop
    ps.settings.main.maxParticles = 3;
    ps.Emit(50);
    // The cap may now be lower than the number already alive. Emit must not add beyond it, but the
    // older particles may stay, hence the larger of the two.
    EXPECT_LE(ps.particleCount(), std::max(alive, 3));
}

TEST_F(RenderComponents, TrailSamplesMovementDropsOldPointsAndClears) {
    Node& node = world().CreateNode("Rocket");
    auto& trail = node.AddComponent<TrailRenderer>();
    trail.settings.time = 0.25f;
    // Each move below is 1 unit, twice this distance, so every frame adds a point.
    trail.settings.minVertexDistance = 0.5f;
    for (int i = 0; i < 10; ++i) {
        node.SetPosition(Vec3(static_cast<float>(i), 0.0f, 0.0f));
        Step(1);
    }
    // Points live a quarter of a second: about 15 frames at 60 Hz, so all ten are here.
    EXPECT_EQ(trail.PositionCount(), 10);
    // The last point is at x = 9, only 0.2 away.
    node.SetPosition(Vec3(9.2f, 0.0f, 0.0f));  // closer than minVertexDistance: no new point
    Step(1);
    EXPECT_EQ(trail.PositionCount(), 10);
    // 20 frames are about 0.33 s, past the 0.25 s lifetime, and a node at rest adds no points to
    // replace the old ones.
    Step(20);
    EXPECT_EQ(trail.PositionCount(), 0);
    // A jump adds one point at the new place and does not fill in the gap.
    node.SetPosition(Vec3(50.0f));
    Step(1);
    EXPECT_EQ(trail.PositionCount(), 1);
    trail.Clear();
    EXPECT_EQ(trail.PositionCount(), 0);
}

TEST_F(RenderComponents, LineRendererLocalPointsFollowTheNode) {
    Node& node = world().CreateNode("Beam");
    node.SetPosition(Vec3(1.0f, 2.0f, 3.0f));
    auto& line = node.AddComponent<LineRenderer>();
    const Vec3 points[] = {Vec3(0.0f), Vec3(0.0f, 0.0f, 5.0f)};
    line.SetPositions(points);
    // Points are in world space by default, so the node's position has no effect yet.
    EXPECT_EQ(line.WorldPositions()[1], Vec3(0.0f, 0.0f, 5.0f));
    line.settings.useWorldSpace = false;
    // The same stored point is now relative to the node: (1, 2, 3) + (0, 0, 5) = (1, 2, 8).
    EXPECT_TRUE(ApproxEqual(line.WorldPositions()[1], Vec3(1.0f, 2.0f, 8.0f)));
    line.SetPositionCount(3);
    line.SetPosition(2, Vec3(7.0f));
    // GetPosition returns the point as stored, without the node's offset, even in local mode.
    EXPECT_EQ(line.GetPosition(2), Vec3(7.0f));
    // With three points the last valid index is 2.
    EXPECT_THROW(line.SetPosition(3, Vec3(0.0f)), AssertionError);
}

TEST(Materials, NamedPropertiesWithTintColor) {
    Material material(shaders::kParticlesAdditive);
    EXPECT_EQ(material.blend, BlendMode::Additive);
    EXPECT_FALSE(material.HasProperty("_TintColor"));
    // Reading a colour that was never set gives a default and does not need HasProperty first.
    EXPECT_EQ(material.GetColor("_TintColor"), Color(1.0f));
    material.SetColor("_TintColor", Color(0.2f, 0.4f, 0.6f, 0.8f));
    material.SetFloat("_Cutoff", 0.25f);
    auto texture = std::make_shared<Texture2D>(2, 2);
    material.SetTexture("_MainTex", texture);
    EXPECT_EQ(material.GetColor("_TintColor"), Color(0.2f, 0.4f, 0.6f, 0.8f));
    EXPECT_FLOAT_EQ(material.GetFloat("_Cutoff"), 0.25f);
    EXPECT_EQ(material.GetTexture("_MainTex"), texture);
    EXPECT_TRUE(material.HasProperty("_TintColor"));
    // The blend mode comes from the shader and changes with it, unlike the named properties.
    material.SetShader(shaders::kStandard);  // properties survive a shader change
    EXPECT_EQ(material.blend, BlendMode::Opaque);
    EXPECT_EQ(material.GetColor("_TintColor"), Color(0.2f, 0.4f, 0.6f, 0.8f));
}

TEST(Meshes, PartialUpdatesTrackTheDirtyRange) {
    Mesh mesh;
    mesh.MarkDynamic();
    // Vertices go in before indices, because SetIndices checks each index against the vertex
    // count. With ten vertices, 9 is the highest allowed and 10 throws.
    mesh.SetVertices(std::vector<Vec3>(10, Vec3(0.0f)));
    mesh.SetIndices({0, 1, 2});
    EXPECT_THROW(mesh.SetIndices({0, 1, 10}), AssertionError);
    // Marking the mesh as uploaded clears the changes made so far, so the range checked below
    // comes from the two partial writes alone.
    mesh.MarkUploaded();
    const uint64_t before = mesh.Version();
    const Vec3 moved[] = {Vec3(1.0f), Vec3(2.0f)};
    mesh.SetVertexRange(3, moved);
    const Vec3 more[] = {Vec3(-4.0f)};
    mesh.SetVertexRange(7, more);
    EXPECT_GT(mesh.Version(), before);
    EXPECT_FALSE(mesh.StructureDirty());
    // The writes cover vertices 3 to 4 and 7. They merge into one range from 3 up to but not
    // including 8, which takes in the untouched 5 and 6.
    EXPECT_EQ(mesh.DirtyFirst(), 3);
    EXPECT_EQ(mesh.DirtyEnd(), 8);
    EXPECT_EQ(mesh.Vertices()[4], Vec3(2.0f));
    // Two vertices from index 9 would end at 11, past the ten that exist; a range write cannot
    // grow the mesh.
    EXPECT_THROW(mesh.SetVertexRange(9, moved), AssertionError);
    // Coordinates run from -4 to 2 on each axis, so the radius is half the diagonal of a cube of
    // side 6, about 5.2.
    EXPECT_NEAR(mesh.BoundsRadius(), glm::length(Vec3(6.0f)) * 0.5f, 1e-4f);
}

TEST(Textures, ReadPixelsCopiesFromTheActiveTargetAndClips) {
    RenderTexture target(4, 3);
    for (size_t i = 0; i < target.CpuPixels().size(); ++i) {
        // The cast wraps at 256, but multiples of 7 do not repeat within the first 256 entries, so
        // each of the 48 bytes differs and a wrong offset shows up.
        target.CpuPixels()[i] = static_cast<uint8_t>(i * 7);
    }
    RenderTexture::active = &target;
    Texture2D texture(3, 3, false);
    texture.ReadPixels(RectInt{1, 1, 10, 10}, 0, 0);  // clipped to 3 × 2 texels
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int k = 0; k < 4; ++k) {
                // The two images have rows of 3 and 4 texels. The first target byte, 0, must come
                // from source byte (1 * 4 + 1) * 4 = 20.
                EXPECT_EQ(texture.GetPixels32()[(static_cast<size_t>(y) * 3 + x) * 4 + k],
                          target.CpuPixels()[(static_cast<size_t>(y + 1) * 4 + x + 1) * 4 + k]);
            }
        }
    }
    EXPECT_EQ(texture.GetPixels32()[(2 * 3) * 4], 0);  // the row outside the source stays untouched
    // The active target is shared state and points at a local object, so it must be reset before
    // the test returns. With no target, ReadPixels throws.
    RenderTexture::active = nullptr;
    EXPECT_THROW(texture.ReadPixels(RectInt{0, 0, 1, 1}, 0, 0), AssertionError);
}

TEST(Textures, PngRoundTripKeepsPixelsAndRowOrder) {
    Texture2D texture(5, 3, false);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Red varies with x and green with y, so a flipped or swapped axis would change the
            // bytes.
            texture.SetPixel(x, y, Color(x / 4.0f, y / 2.0f, 0.5f, 1.0f));
        }
    }
    const std::vector<uint8_t> png = EncodeToPNG(texture);
    ASSERT_GT(png.size(), 8u);
    // A PNG starts with an eight-byte signature whose second to fourth bytes spell PNG.
    EXPECT_EQ(png[1], 'P');
    const DecodedImage image = DecodePng(png);
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    EXPECT_TRUE(std::equal(image.rgba.begin(), image.rgba.end(), texture.GetPixels32().begin()));
    // Data that is not a PNG gives an image of width 0 instead of an exception.
    EXPECT_EQ(DecodePng(std::vector<uint8_t>{1, 2, 3}).width, 0);
}

}  // namespace
}  // namespace wb::test
