#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/HeadlessPlatform.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelFieldCollider.h"

namespace wb {
namespace {

constexpr int kPlanetLayer = 8;
constexpr int kShieldLayer = 9;
constexpr int kWeaponLayer = 10;

// The game's planet: a generated voxel volume with a few craters, colliding through its own field.
VoxelVolume* BuildVoxelPlanetAndShields(Engine& engine) {
    Node& planetNode = engine.world.CreateNode("Planet");
    planetNode.layer = kPlanetLayer;
    auto& planet = planetNode.AddComponent<VoxelVolumeComponent>();
    planet.generateThreads = 8;
    planet.Generate();
    for (int i = 0; i < 12; ++i) {
        planet.ModifySphere(Random::OnUnitSphere() * 8.0f, kIdentity, Random::Range(0.5f, 1.5f), 8, 15,
                            VoxelModifyMode::Set);
    }
    planetNode.AddComponent<VoxelFieldCollider>();
    VoxelVolume* volume = &planet.Volume();
    const Vec3 shieldDirections[] = {{0.0f, 0.0f, -1.0f}, {1.0f, 0.5f, 0.0f}, {-0.5f, 1.0f, 0.5f}};
    for (const Vec3 dir : shieldDirections) {
        Node& ship = engine.world.CreateNode("ShieldShip");
        ship.AddComponent<Rigidbody>().isKinematic = true;
        ship.SetPositionAndRotation(glm::normalize(dir) * 10.0f, LookRotation(-dir));
        Node& shield = ship.CreateChild("Shield");
        shield.tag = "shield";
        shield.layer = kShieldLayer;
        shield.AddComponent<BoxCollider>().size = {4.0f, 3.0f, 0.05f};
    }
    return volume;
}

// BM_PhysicsStep200Bodies against the game's voxel planet (depth 8) and its field collider.
void BM_PhysicsStep200BodiesVoxel(benchmark::State& state) {
    Log::SetQuiet(true);
    Random::InitState(7);
    Engine engine(std::make_unique<HeadlessPlatform>());
    PhysicsWorld& physics = Physics();
    VoxelVolume* volume = BuildVoxelPlanetAndShields(engine);
    std::vector<Rigidbody*> dynamic;
    std::vector<Node*> kinematic;
    for (int i = 0; i < 200; ++i) {
        Node& n = engine.world.CreateNode("Body");
        n.layer = kWeaponLayer;
        const Vec3 dir = Random::OnUnitSphere();
        const float r = Random::Range(9.0f, 14.0f);
        n.localPosition = dir * r;
        if (i % 3 == 0) {
            auto& capsule = n.AddComponent<CapsuleCollider>();
            capsule.radius = 0.15f;
            capsule.height = 0.8f;
            capsule.direction = 2;
        } else {
            n.AddComponent<SphereCollider>().radius = Random::Range(0.1f, 0.3f);
        }
        auto& rb = n.AddComponent<Rigidbody>();
        if (i < 150) {
            const Vec3 tangent = SafeNormalize(glm::cross(dir, Random::OnUnitSphere()));
            rb.velocity = tangent * std::sqrt(2.5f * r) * Random::Range(0.6f, 1.1f);
            rb.angularVelocity = Random::OnUnitSphere() * 2.0f;
            dynamic.push_back(&rb);
        } else {
            rb.isKinematic = true;
            kinematic.push_back(&n);
        }
    }
    physics.IgnoreLayerCollision(kWeaponLayer, kWeaponLayer);
    float angle = 0.0f;
    for (auto _ : state) {
        angle += 0.02f;
        for (Rigidbody* rb : dynamic) {
            rb->AddForce(SafeNormalize(rb->Position()) * -2.5f);
        }
        for (size_t i = 0; i < kinematic.size(); ++i) {
            const float a = angle * (1.0f + 0.01f * static_cast<float>(i)) + static_cast<float>(i);
            kinematic[i]->localPosition = Vec3{std::cos(a), 0.3f * std::sin(a * 0.7f), std::sin(a)} *
                                          (8.5f + 0.1f * static_cast<float>(i % 40));
        }
        physics.FixedStep(0.02f);
    }
    int inside = 0;
    for (const Rigidbody* rb : dynamic) {
        inside += volume->ValueAt(rb->Position()) >= kVoxelIso ? 1 : 0;
    }
    state.counters["bodiesInsideSolid"] = static_cast<double>(inside);
}
// The bodies fall and land as the steps go on, so the cost of a step depends on how many ran: a fixed
// count keeps the figure comparable between runs.
BENCHMARK(BM_PhysicsStep200BodiesVoxel)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// BM_Raycast10k against the game's voxel planet (depth 8).
void BM_Raycast10kVoxel(benchmark::State& state) {
    Log::SetQuiet(true);
    Random::InitState(11);
    Engine engine(std::make_unique<HeadlessPlatform>());
    PhysicsWorld& physics = Physics();
    BuildVoxelPlanetAndShields(engine);
    struct Ray {
        Vec3 origin;
        Vec3 direction;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 10000; ++i) {
        const Vec3 origin = Random::OnUnitSphere() * 20.0f;
        rays.push_back({origin, glm::normalize(Random::InsideUnitSphere() * 6.0f - origin)});
    }
    const uint32_t mask = (1u << kPlanetLayer) | (1u << kShieldLayer);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const Ray& ray : rays) {
            const auto hit = physics.Raycast(ray.origin, ray.direction, 200.0f, mask);
            hits += hit ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
}
BENCHMARK(BM_Raycast10kVoxel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
