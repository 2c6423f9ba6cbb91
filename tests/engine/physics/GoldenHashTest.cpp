// A golden hash of the physics benchmark's scene after 600 steps (as Box2D pins its determinism): every
// body's pose and velocities, and every contact delivered. It holds in every build; a change that moves
// it must say so, and why, in its commit message.

#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "GoldenPhysicsScene.h"
#include "engine/core/Random.h"
#include "engine/physics/SphereFieldCollider.h"

namespace wb::test {
namespace {

class GoldenPhysics : public EngineFixture {};

// The analytic planet of the physics benchmark: radius 8 with a dozen craters.
TEST_F(GoldenPhysics, OrbitingBodiesAroundTheCarvedBallAfter600Steps) {
    Random::InitState(7);
    Node& planetNode = world().CreateNode("Planet");
    planetNode.layer = bench::kPlanetLayer;
    auto& planet = planetNode.AddComponent<SphereFieldCollider>();
    for (int i = 0; i < 12; ++i) {
        planet.Carve(Random::OnUnitSphere() * 8.0f, Random::Range(0.5f, 1.5f));
    }
    const PhysicsSceneHashes hashes = RunOrbitingBodies(engine(), 600);
    EXPECT_EQ(HexHash(hashes.bodies), HexHash(0x1417c91372f4273d));
    EXPECT_EQ(HexHash(hashes.contacts), HexHash(0xd478a03121bc1e19));
    EXPECT_EQ(hashes.contactCount, 99);
}

}  // namespace
}  // namespace wb::test
