#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PhysicsScene.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SphereFieldCollider.h"
#include "engine/platform/HeadlessPlatform.h"

namespace wb {
namespace {

using namespace wb::bench;

/// The planet (radius 8, with a dozen craters) and three shields on kinematic ships around it.
SphereFieldCollider& BuildPlanetAndShields(Engine& engine) {
    Node& planetNode = engine.world.CreateNode("Planet");
    planetNode.layer = kPlanetLayer;
    auto& planet = planetNode.AddComponent<SphereFieldCollider>();
    for (int i = 0; i < 12; ++i) {
        planet.Carve(Random::OnUnitSphere() * 8.0f, Random::Range(0.5f, 1.5f));
    }
    AddShields(engine);
    return planet;
}

// One physics step of 200 bodies around the planet and three shields: 150 velocity-driven bodies pulled
// toward the centre (some orbit, some land and rest on the planet or a shield) and 50 kinematic ones
// moved along circles between steps, as tweens move them.
void BM_PhysicsStep200Bodies(benchmark::State& state) {
    Log::SetQuiet(true);
    Random::InitState(7);
    Engine engine(std::make_unique<HeadlessPlatform>());
    BuildPlanetAndShields(engine);
    OrbitingBodies bodies(engine);
    for (auto _ : state) {
        bodies.Step();
    }
    int landed = 0;
    for (const Rigidbody* rb : bodies.dynamic) {
        landed += glm::length(rb->Position()) < 8.6f ? 1 : 0;
    }
    state.counters["landedOnPlanet"] = static_cast<double>(landed);
}
BENCHMARK(BM_PhysicsStep200Bodies)->Unit(benchmark::kMicrosecond);

// 10,000 rays from a shell of radius 20 around the planet toward points inside it, against the planet
// and shield layers.
void BM_Raycast10k(benchmark::State& state) {
    Log::SetQuiet(true);
    Random::InitState(11);
    Engine engine(std::make_unique<HeadlessPlatform>());
    Physics();
    SphereFieldCollider& planet = BuildPlanetAndShields(engine);
    const std::vector<Ray> rays = RaysAroundPlanet();
    int hits = 0;
    float worstPlanetError = 0.0f;
    for (auto _ : state) {
        hits = CastAll(rays);
    }
    for (const Ray& ray : rays) {
        if (const auto hit = Physics().Raycast(ray.origin, ray.direction, 200.0f, 1u << kPlanetLayer)) {
            worstPlanetError = std::max(worstPlanetError, std::abs(planet.ValueAt(hit->point)));
        }
    }
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["worstSurfaceError"] = worstPlanetError;
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(rays.size()));
}
BENCHMARK(BM_Raycast10k)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
