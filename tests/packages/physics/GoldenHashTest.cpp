// A golden hash of the voxel physics benchmark's scene after 600 steps: the bodies sweep against the
// generated, cratered planet through its field collider. It holds in every build and on any number of
// threads; a change that moves it must say so, and why, in its commit message.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "GoldenPhysicsScene.h"
#include "engine/core/Random.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelFieldCollider.h"

namespace wb::test {
namespace {

class GoldenVoxelPhysics : public EngineFixture {};

TEST_F(GoldenVoxelPhysics, OrbitingBodiesAroundTheVoxelPlanetAfter600Steps) {
    Random::InitState(7);
    Node& planetNode = world().CreateNode("Planet");
    planetNode.layer = bench::kPlanetLayer;
    auto& planet = planetNode.AddComponent<VoxelVolumeComponent>();
    planet.settings.generateThreads = 4;
    planet.Generate();
    for (int i = 0; i < 12; ++i) {
        planet.ModifySphere(Random::OnUnitSphere() * 8.0f, kIdentity, Random::Range(0.5f, 1.5f), 8, 15,
                            VoxelModifyMode::Set);
    }
    planetNode.AddComponent<VoxelFieldCollider>();
    const PhysicsSceneHashes hashes = RunOrbitingBodies(engine(), 600);
    EXPECT_EQ(HexHash(hashes.bodies), HexHash(0xba263ec7601c5153));
    EXPECT_EQ(HexHash(hashes.contacts), HexHash(0x0e7eac0ccb7121b6));
    EXPECT_EQ(hashes.contactCount, 150);
}

}  // namespace
}  // namespace wb::test
