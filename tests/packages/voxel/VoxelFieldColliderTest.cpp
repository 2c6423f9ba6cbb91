#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "packages/voxel/PlanetGenerator.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelFieldCollider.h"

namespace wb::test {
namespace {

struct ContactLog : Cloneable<ContactLog, Behaviour> {
    std::vector<Vec3> points;
    void OnCollisionEnter(const Collision& c) override { points.push_back(c.point); }
};

/// Adds a force toward the world origin every frame, as the game's weapons pull toward the planet.
struct PullToCentre : Cloneable<PullToCentre, Behaviour> {
    void Update() override {
        GetNode().GetComponent<Rigidbody>()->AddForce(SafeNormalize(GetNode().Position()) * -5.0f);
    }
};

class VoxelCollision : public EngineFixture {
  protected:
    VoxelCollision() : EngineFixture(OneStepPerFrame()) {
        Node& node = world().CreateNode("Planet");
        node.layer = 8;
        auto& v = node.AddComponent<VoxelVolumeComponent>();
        v.Generate();
        planet = &v;
        node.AddComponent<VoxelFieldCollider>();
    }
    VoxelVolumeComponent* planet = nullptr;
};

TEST_F(VoxelCollision, RayMeetsTheSurfaceAndThenTheFreshCraterFloor) {
    const Vec3 origin(0, 0, -30);
    const auto before = Raycast(origin, kForward, 100.0f, 1 << 8);
    ASSERT_TRUE(before.has_value());
    EXPECT_NEAR(glm::length(before->point), 8.0f, 0.4f);
    EXPECT_EQ(before->node, &planet->GetNode());

    // Carve a crater of radius 1.5 at the hit point: the very next ray finds its floor.
    planet->ModifySphere(before->point, kIdentity, 1.5f, 8, 0, VoxelModifyMode::Set);
    const auto after = Raycast(origin, kForward, 100.0f, 1 << 8);
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(after->distance, before->distance + 1.2f);
    EXPECT_LT(after->distance, before->distance + 1.6f);

    // A mask without the planet's layer sees nothing.
    EXPECT_FALSE(Raycast(origin, kForward, 100.0f, 1 << 3).has_value());
}

TEST_F(VoxelCollision, FastBodyReportsOneContactOnTheSurface) {
    Node& bomb = world().CreateNode("Bomb");
    bomb.localPosition = Vec3(0, 20, 0);
    bomb.AddComponent<SphereCollider>().settings.radius = 0.3f;
    auto& body = bomb.AddComponent<Rigidbody>();
    body.settings.useGravity = false;
    body.velocity = Vec3(0, -60, 0);  // 1.2 units per step: far more than the ramp is thick
    auto& log = bomb.AddComponent<ContactLog>();
    StepSeconds(1.0);
    ASSERT_EQ(log.points.size(), 1u);
    EXPECT_NEAR(glm::length(log.points[0]), 8.0f, 0.4f);
    EXPECT_GT(bomb.Position().y, 7.0f);  // it did not tunnel through
}

// A body at rest asks the planet the same question every step; the answer must change the moment the
// planet under it does: carved away, it falls into the crater; moved away, it falls after it.
TEST_F(VoxelCollision, ABodyAtRestFollowsTheSurfaceWhenItIsCarvedOrMoved) {
    Node& rock = world().CreateNode("Rock");
    rock.localPosition = Vec3(0, 9.5f, 0);
    rock.AddComponent<SphereCollider>().settings.radius = 0.2f;
    rock.AddComponent<Rigidbody>().settings.useGravity = false;
    rock.AddComponent<PullToCentre>();
    StepSeconds(2.0);
    const float resting = glm::length(rock.Position());
    StepSeconds(0.5);
    ASSERT_NEAR(glm::length(rock.Position()), resting, 1e-4f);  // at rest on the surface

    planet->ModifySphere(rock.Position(), kIdentity, 1.0f, 8, 0, VoxelModifyMode::Set);
    StepSeconds(1.5);
    const float inCrater = glm::length(rock.Position());
    EXPECT_LT(inCrater, resting - 0.6f);
    EXPECT_GT(inCrater, resting - 1.3f);  // on the crater's floor, not through it

    StepSeconds(0.5);
    ASSERT_NEAR(glm::length(rock.Position()), inCrater, 1e-4f);
    planet->GetNode().localPosition = Vec3(0, -0.5f, 0);
    StepSeconds(1.5);
    EXPECT_LT(rock.Position().y, inCrater - 0.3f);
}

// A collider may be pointed at another volume at any time: what it knew of the first (the ball around its
// solid, the answers it gave) must not carry over, even where the two volumes have seen as many changes.
TEST_F(VoxelCollision, AColliderPointedAtAnotherVolumeForgetsTheFirst) {
    auto makePlanet = [this](const char* name, float radius) -> VoxelVolumeComponent& {
        Node& node = world().CreateNode(name);
        auto& v = node.AddComponent<VoxelVolumeComponent>();
        PlanetGenerator({.radius = radius, .reliefAmplitude = 0.0f}).Generate(v.Volume(), 2);
        return v;
    };
    VoxelVolumeComponent& small = makePlanet("Small", 3.0f);
    VoxelVolumeComponent& large = makePlanet("Large", 8.0f);
    ASSERT_EQ(small.Volume().CurrentStamp(), large.Volume().CurrentStamp());
    Node& node = world().CreateNode("Collider");
    node.layer = 9;
    auto& collider = node.AddComponent<VoxelFieldCollider>();
    collider.settings.volume = &small;
    const Vec3 origin(0, 0, -30);
    const auto first = Raycast(origin, kForward, 100.0f, 1 << 9);
    ASSERT_TRUE(first.has_value());
    EXPECT_NEAR(first->point.z, -3.0f, 0.2f);

    collider.settings.volume = &large;
    const auto second = Raycast(origin, kForward, 100.0f, 1 << 9);
    ASSERT_TRUE(second.has_value());
    EXPECT_NEAR(second->point.z, -8.0f, 0.2f);
}

TEST_F(VoxelCollision, BoundingSphereHoldsTheSurfaceAndFollowsTheNode) {
    auto* collider = planet->GetNode().GetComponent<VoxelFieldCollider>();
    Vec3 centre;
    float radius = 0.0f;
    ASSERT_TRUE(collider->BoundingSphere(centre, radius));
    EXPECT_EQ(centre, Vec3(0.0f));
    EXPECT_GT(radius, 8.3f);
    EXPECT_LT(radius, 11.0f);  // much tighter than the volume's cube
    for (int i = 0; i < 200; ++i) {
        const Vec3 dir = Random::OnUnitSphere();
        const auto hit = collider->Raycast(dir * 20.0f, -dir, 40.0f);
        ASSERT_TRUE(hit.has_value());
        EXPECT_LE(glm::length(hit->point), radius);
    }
    planet->GetNode().localPosition = Vec3(3, 0, 0);
    ASSERT_TRUE(collider->BoundingSphere(centre, radius));
    EXPECT_TRUE(ApproxEqual(centre, Vec3(3, 0, 0)));
}

TEST_F(VoxelCollision, BoundingSphereGrowsAndShrinksWithEveryChangeOfTheVolume) {
    auto* collider = planet->GetNode().GetComponent<VoxelFieldCollider>();
    Vec3 centre;
    float whole = 0.0f;
    ASSERT_TRUE(collider->BoundingSphere(centre, whole));
    // Rock added far out widens the ball; carving it away again, or a reset and a new planet, bring it back.
    const Vec3 far(0.0f, 0.0f, -9.6f);
    planet->ModifySphere(far, kIdentity, 0.2f, 8, 255, VoxelModifyMode::Set);
    float grown = 0.0f;
    ASSERT_TRUE(collider->BoundingSphere(centre, grown));
    EXPECT_GE(grown, 9.6f);
    planet->ModifySphere(far, kIdentity, 0.3f, 8, 0, VoxelModifyMode::Set);
    float back = 0.0f;
    ASSERT_TRUE(collider->BoundingSphere(centre, back));
    EXPECT_FLOAT_EQ(back, whole);
    planet->ResetData();
    float empty = 0.0f;
    ASSERT_TRUE(collider->BoundingSphere(centre, empty));
    EXPECT_EQ(empty, 0.0f);
    planet->Generate();
    float again = 0.0f;
    ASSERT_TRUE(collider->BoundingSphere(centre, again));
    EXPECT_FLOAT_EQ(again, whole);
}

}  // namespace
}  // namespace wb::test
