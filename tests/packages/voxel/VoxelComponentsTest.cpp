#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb::test {
namespace {

class VoxelComponents : public EngineFixture {
  protected:
    VoxelComponents() {
        Node& root = world().CreateNode("targetPlanet");
        Node& volumeNode = world().CreateNode("WorldGenerator_Planet", &root);
        Node& hullNode = world().CreateNode("HullGenerator_Marching", &root);
        volume = &volumeNode.AddComponent<VoxelVolumeComponent>();
        volume->settings.volume.depth = 6;  // 64 voxels a side keeps the test quick
        hull = &hullNode.AddComponent<MarchingCubesHullComponent>();
        hull->settings.volume = volume;
        planet = &root;
    }
    Node* planet = nullptr;
    VoxelVolumeComponent* volume = nullptr;
    MarchingCubesHullComponent* hull = nullptr;
};

TEST_F(VoxelComponents, TheFrameFlushMeshesWhatChanged) {
    volume->Generate();
    EXPECT_EQ(hull->Hull().TriangleCount(), 0u) << "meshing waits for the flush";
    Step();
    const size_t triangles = hull->Hull().TriangleCount();
    ASSERT_GT(triangles, 0u);

    std::vector<uint64_t> versions;
    for (const HullChunkMesh& m : hull->Hull().Chunks()) {
        versions.push_back(m.version);
    }
    volume->ModifySphere(Vec3(0.0f, 8.0f, 0.0f), kIdentity, 1.1f, 6, 15, VoxelModifyMode::Set);
    Step();
    int changed = 0;
    for (size_t i = 0; i < versions.size(); ++i) {
        changed += hull->Hull().Chunks()[i].version != versions[i];
    }
    EXPECT_GT(changed, 0);
    // The chunks around the crater, and their neighbours where the crater changed a chunk's level
    // (their skirts follow): 4 chunks a side, so well under the 64 of the volume. The crater's soft rim
    // reaches a voxel beyond its radius, which here is a third of a unit.
    EXPECT_LT(changed, 36) << "only the chunks around the crater";

    // The planet's reset: clear restrictions, clear hull meshes, reset data, generate.
    volume->ClearRestrictions();
    volume->ClearHullMeshes();
    volume->ResetData();
    volume->Generate();
    Step();
    EXPECT_EQ(hull->Hull().TriangleCount(), triangles);
}

TEST_F(VoxelComponents, QueriesFollowTheNode) {
    volume->Generate();
    planet->localPosition = Vec3(30.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(volume->ValueAt(Vec3(30.0f, 0.0f, 0.0f)), 255.0f);
    EXPECT_FLOAT_EQ(volume->ValueAt(Vec3(0.0f)), 0.0f);
    const auto hit = volume->Raycast(Vec3(30.0f, 40.0f, 0.0f), -kUp, 100.0f);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 8.0f, 0.6f);
    // A carve at a world point lands where the node is now.
    volume->ModifySphere(Vec3(30.0f, 0.0f, 0.0f), kIdentity, 1.0f, 6, 15, VoxelModifyMode::Set);
    EXPECT_FLOAT_EQ(volume->ValueAt(Vec3(30.0f, 0.0f, 0.0f)), 15.0f);
}

TEST_F(VoxelComponents, AnInactiveHullDoesNotMeshUntilEnabledAgain) {
    volume->Generate();
    hull->GetNode().SetActive(false);
    Step();
    EXPECT_EQ(hull->Hull().TriangleCount(), 0u);
    hull->GetNode().SetActive(true);
    Step();
    EXPECT_GT(hull->Hull().TriangleCount(), 0u);
}

}  // namespace
}  // namespace wb::test
