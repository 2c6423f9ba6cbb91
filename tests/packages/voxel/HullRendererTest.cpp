#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderWorld.h"
#include "packages/voxel/HullRenderer.h"

namespace wb::test {
namespace {

// A small planet (64³ voxels) keeps the test quick; the region logic does not depend on the size.
class HullRendering : public EngineFixture {
  protected:
    HullRendering() {
        engine().AddSystem<RenderSystem>(engine().GetRenderWorld(), engine().time, false);
        Node& node = world().CreateNode("Planet");
        node.SetActive(false);
        volume = &node.AddComponent<VoxelVolumeComponent>();
        volume->settings.volume.depth = 6;
        volume->settings.generateOnAwake = true;
        hull = &node.AddComponent<MarchingCubesHullComponent>();
        hull->settings.volume = volume;
        renderer = &node.AddComponent<HullRenderer>();
        renderer->settings.hull = hull;
        renderer->settings.regionChunks = glm::ivec3(2);
        renderer->settings.material = std::make_shared<Material>(shaders::kPlanetHull);
        node.SetActive(true);
    }
    size_t DrawnTriangles() const {
        size_t triangles = 0;
        for (const MeshRenderer* r : RenderWorld::Get().meshRenderers) {
            triangles += static_cast<size_t>(r->DrawnMesh()->IndexCount() / 3);
        }
        return triangles;
    }
    VoxelVolumeComponent* volume = nullptr;
    MarchingCubesHullComponent* hull = nullptr;
    HullRenderer* renderer = nullptr;
};

TEST_F(HullRendering, RegionsHoldEveryChunkTriangleAndEmptyOnesAreNotDrawn) {
    Step(1);
    // 4 chunks a side in regions of 2: 8 regions, all crossed by the sphere's surface.
    EXPECT_EQ(renderer->RegionCount(), 8);
    EXPECT_EQ(DrawnTriangles(), hull->Hull().TriangleCount());
    EXPECT_GT(DrawnTriangles(), 1000u);
    EXPECT_EQ(RenderWorld::Get().meshRenderers.size(), 8u);
    EXPECT_EQ(RenderWorld::Get().meshRenderers.front()->settings.material, renderer->settings.material);
}

TEST_F(HullRendering, ACarveReachesTheRenderMeshesInTheSameFrame) {
    Step(2);
    EXPECT_EQ(renderer->LastRebuilt(), 0);  // nothing changed: nothing rebuilt
    const size_t before = DrawnTriangles();
    // A carve during the frame (as a weapon's Update would) is meshed in the flush and in the region
    // meshes before that frame draws.
    struct Carver : Cloneable<Carver, Behaviour> {
        VoxelVolumeComponent* volume = nullptr;
        bool done = false;
        void Update() override {
            if (!done) {
                volume->ModifySphere(Vec3(0.0f, 0.0f, -8.0f), kIdentity, 1.5f, 6, 15, VoxelModifyMode::Set);
                done = true;
            }
        }
    };
    world().CreateNode("Carver").AddComponent<Carver>().volume = volume;
    Step(1);
    EXPECT_GE(renderer->LastRebuilt(), 1);
    EXPECT_LT(renderer->LastRebuilt(), renderer->RegionCount());  // only the regions touched
    EXPECT_EQ(DrawnTriangles(), hull->Hull().TriangleCount());
    EXPECT_NE(DrawnTriangles(), before);
}

// The chunk meshes hold the hull; the regions' copies go once drawn (with no GPU, at once). A region
// the renderer asks for again is merged again.
TEST_F(HullRendering, RegionsKeepNoCopyAndAreMergedAgainWhenAsked) {
    Step(1);
    for (int i = 0; i < renderer->RegionCount(); ++i) {
        EXPECT_TRUE(renderer->RegionMesh(i)->StreamsReleased());
        EXPECT_TRUE(renderer->RegionMesh(i)->Vertices().empty());
    }
    EXPECT_EQ(DrawnTriangles(), hull->Hull().TriangleCount());
    renderer->RegionMesh(3)->WantStreams();
    Step(1);
    EXPECT_EQ(renderer->LastRebuilt(), 1);
    EXPECT_FALSE(renderer->RegionMesh(3)->StreamsWanted());
    EXPECT_EQ(DrawnTriangles(), hull->Hull().TriangleCount());
}

TEST_F(HullRendering, AReplacedHullMaterialIsUsed) {
    auto glowing = std::make_shared<Material>(shaders::kPlanetHull);
    hull->settings.material = glowing;
    Step(1);
    for (const MeshRenderer* r : RenderWorld::Get().meshRenderers) {
        EXPECT_EQ(r->settings.material, glowing);
    }
}

}  // namespace
}  // namespace wb::test
