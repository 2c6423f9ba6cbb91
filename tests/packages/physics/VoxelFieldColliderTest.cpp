/*
 * Tests collision against a voxel planet whose collider reads the voxel values directly. The
 * fixture generates a planet of radius about 8, and the tests then cast rays or launch small
 * spheres at it, some after carving a crater. Rays give the expected surface point, logged
 * contacts give the actual one, and the voxel value under a body tells whether it has entered the
 * ground.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/physics/PhysicsWorld.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelFieldCollider.h"

namespace wb::test {
namespace {

class CapturedContact : public Cloneable<CapturedContact, Behaviour> {
  public:
    // The log is held by shared pointer so that a test can keep its own handle to it, apart from
    // the component. Each entry is the start of a contact, so a body that bounces and lands again
    // adds another.
    std::shared_ptr<std::vector<Collision>> log = std::make_shared<std::vector<Collision>>();
    void OnCollisionEnter(const Collision& c) override { log->push_back(c); }
};

constexpr int kPlanetLayer = 8;

class VoxelPlanetPhysics : public EngineFixture {
  protected:
    VoxelPlanetPhysics() : EngineFixture(OneStepPerFrame()) {
        Node& planet = world().CreateNode("Planet");
        planet.tag = "Planet";
        planet.layer = kPlanetLayer;
        planet.SetActive(false);  // the volume is made on wake: set its depth first
        volume = &planet.AddComponent<VoxelVolumeComponent>();
        volume->settings.volume.depth = 7;
        volume->settings.generateOnAwake = true;
        volume->settings.generateThreads = 4;
        planet.AddComponent<VoxelFieldCollider>();
        // Activation comes last, once the settings are filled in and the collider is attached,
        // because it triggers the generation.
        planet.SetActive(true);
    }
    VoxelVolumeComponent* volume = nullptr;
};

TEST_F(VoxelPlanetPhysics, RayIntoAFreshlyCarvedCraterHitsItsFloor) {
    const Vec3 from{0.0f, 20.0f, 0.0f};
    const Vec3 down{0.0f, -1.0f, 0.0f};
    const auto before = Raycast(from, down, 100.0f);
    ASSERT_TRUE(before);
    EXPECT_NEAR(before->point.y, 8.0f, 0.5f);
    EXPECT_EQ(before->tag, "Planet");

    ASSERT_TRUE(volume->ModifySphere(before->point, kIdentity, 2.0f, 7, 15, VoxelModifyMode::Set));
    const auto after = Raycast(from, down, 100.0f);  // no frame, no re-mesh: the ray reads the live values
    ASSERT_TRUE(after);
    // The carving sphere is centred on the surface point, so its floor lies one radius lower: a
    // hit at y = 8 becomes about 6.
    EXPECT_NEAR(after->point.y, before->point.y - 2.0f, 0.25f);
    EXPECT_NEAR(volume->ValueAt(after->point), kVoxelIso, 32.0f);
}

TEST_F(VoxelPlanetPhysics, SweptBodiesTouchTheSurfaceAndNeverEnterIt) {
    struct Shot {
        float speed;
        Vec3 direction;
    };
    const Shot shots[] = {{15.0f, {0, 0, 1}},
                          {60.0f, {1, 0, 0}},
                          {60.0f, glm::normalize(Vec3(-1, 1, 1))},
                          {200.0f, {0, -1, 0}}};
    std::vector<Vec3> surface;
    std::vector<std::pair<Rigidbody*, std::shared_ptr<std::vector<Collision>>>> bodies;
    for (const Shot& s : shots) {
        // The mask 1u << 8 limits the ray to the planet's layer, so shots created earlier in this
        // loop cannot be hit in its place.
        const auto hit = Raycast(-s.direction * 30.0f, s.direction, 100.0f, 1u << kPlanetLayer);
        ASSERT_TRUE(hit);
        surface.push_back(hit->point);
        Node& n = world().CreateNode("Shot");
        n.localPosition = -s.direction * 30.0f;
        n.AddComponent<SphereCollider>().settings.radius = 0.1f;
        auto& rb = n.AddComponent<Rigidbody>();
        rb.velocity = s.direction * s.speed;
        bodies.emplace_back(&rb, n.AddComponent<CapturedContact>().log);
    }
    float deepest = 0.0f;  // highest value under any shot's centre, on any frame
    for (int frame = 0; frame < 150; ++frame) {
        Step(1);
        for (const auto& [rb, log] : bodies) {
            // Keeping the maximum over all frames also catches a body that enters the ground and
            // comes out again before the end.
            deepest = std::max(deepest, volume->ValueAt(rb->Position()));
        }
    }
    EXPECT_LT(deepest, kVoxelIso);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const auto& log = bodies[i].second;
        // Exactly one contact is expected, and stopping here on an empty log protects the front()
        // calls below.
        ASSERT_EQ(log->size(), 1u) << "shot " << i;
        EXPECT_LT(glm::length(log->front().point - surface[i]), 0.1f) << "shot " << i;
        EXPECT_EQ(log->front().tag, "Planet");
    }
}

TEST_F(VoxelPlanetPhysics, BombDroppedIntoAFreshCraterLandsOnItsFloor) {
    const Vec3 top = Raycast({0, 20, 0}, -kUp, 100.0f)->point;
    volume->ModifySphere(top, kIdentity, 2.0f, 7, 15, VoxelModifyMode::Set);
    Node& bomb = world().CreateNode("Bomb");
    bomb.localPosition = {0.0f, 20.0f, 0.0f};
    bomb.AddComponent<SphereCollider>().settings.radius = 0.25f;
    bomb.AddComponent<Rigidbody>().velocity = {0.0f, -15.0f, 0.0f};
    auto log = bomb.AddComponent<CapturedContact>().log;
    // The fall from 20 to a floor near 6 is about 14 units, under a second at 15 a second, which
    // leaves time to settle.
    StepSeconds(2.0);
    ASSERT_EQ(log->size(), 1u);
    EXPECT_NEAR(log->front().point.y, top.y - 2.0f, 0.25f);
    // A resting sphere's centre sits one radius above the floor: for a surface at 8, that is 8 - 2
    // + 0.25 = 6.25.
    EXPECT_NEAR(bomb.Position().y, top.y - 2.0f + 0.25f, 0.3f);
}

}  // namespace
}  // namespace wb::test
