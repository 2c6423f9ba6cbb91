#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "PhysicsScene.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/HeadlessPlatform.h"
#include "packages/voxel/MarchingCubesHull.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelFieldCollider.h"

namespace wb {
namespace {

using namespace wb::bench;

// The game's planet: a generated voxel volume with a few craters, colliding through its own field.
VoxelVolume* BuildVoxelPlanetAndShields(Engine& engine) {
    Node& planetNode = engine.world.CreateNode("Planet");
    planetNode.layer = kPlanetLayer;
    auto& planet = planetNode.AddComponent<VoxelVolumeComponent>();
    planet.settings.generateThreads = 8;
    planet.Generate();
    for (int i = 0; i < 12; ++i) {
        planet.ModifySphere(Random::OnUnitSphere() * 8.0f, kIdentity, Random::Range(0.5f, 1.5f), 8, 15,
                            VoxelModifyMode::Set);
    }
    planetNode.AddComponent<VoxelFieldCollider>();
    VoxelVolume* volume = &planet.Volume();
    AddShields(engine);
    return volume;
}

// BM_PhysicsStep200Bodies against the game's voxel planet (depth 8) and its field collider.
void BM_PhysicsStep200BodiesVoxel(benchmark::State& state) {
    Log::SetQuiet(true);
    Random::InitState(7);
    Engine engine(std::make_unique<HeadlessPlatform>());
    VoxelVolume* volume = BuildVoxelPlanetAndShields(engine);
    OrbitingBodies bodies(engine);
    for (auto _ : state) {
        bodies.Step();
    }
    int inside = 0;
    for (const Rigidbody* rb : bodies.dynamic) {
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
    VoxelVolume* volume = BuildVoxelPlanetAndShields(engine);
    const std::vector<Ray> rays = RaysAroundPlanet();
    int hits = 0;
    for (auto _ : state) {
        hits = CastAll(rays);
    }
    state.counters["hits"] = static_cast<double>(hits);
    // How far the hits on the planet lie from the hull the player sees, over a share of the rays.
    MarchingCubesHull hull;
    hull.Update(*volume, 8);
    float worst = 0.0f;
    for (size_t i = 0; i < rays.size(); i += 20) {
        const auto hit = Physics().Raycast(rays[i].origin, rays[i].direction, 200.0f, 1u << kPlanetLayer);
        if (hit) {
            worst = std::max(
                worst, hull.DistanceTo(*volume, Vec3(volume->WorldToVolume() * Vec4(hit->point, 1.0f))));
        }
    }
    state.counters["worstHullDistance"] = static_cast<double>(worst);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
}
BENCHMARK(BM_Raycast10kVoxel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
