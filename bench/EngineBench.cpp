/*
 * Measures two engine costs on a headless platform: a whole frame with many behaviours, routines
 * and tweens alive, and one spawn and despawn through a warm object pool. Set-up stays outside the
 * timed loops.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/tween/Tween.h"
#include "game/util/SimplePool.h"

namespace wb {
namespace {

struct Spinner : Cloneable<Spinner, Behaviour> {
    float angle = 0.0f;
    void Update() override {
        angle += Time().deltaTime;
        GetNode().localRotation = AngleAxis(angle, kUp);
    }
};

struct Waiter : Cloneable<Waiter, Behaviour> {
    Routine Wait() {
        // Never finishes, so the routine stays alive for the whole benchmark.
        for (;;) {
            // The long delay keeps routines parked, so frames mostly measure the cost of waiting
            // ones.
            co_await WaitSeconds{1000.0};
        }
    }
};

// One frame of 1,000 updating behaviours, 1,000 waiting routines and 1,000 running tweens.
void BM_FrameBehavioursRoutinesTweens(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine(std::make_unique<HeadlessPlatform>());
    for (int i = 0; i < 1000; ++i) {
        Node& node = engine.world.CreateNode("Spinner");
        node.AddComponent<Spinner>();
        auto& waiter = node.AddComponent<Waiter>();
        waiter.StartRoutine(waiter.Wait());
        // Endless loops keep each one-second tween running; otherwise they would finish during the
        // measurement.
        tween::Move(node, Vec3(static_cast<float>(i), 1, 0), 1.0f).SetLoops(-1, LoopType::Yoyo);
    }
    // An untimed first frame keeps first-frame work out of the result.
    engine.Frame();
    for (auto _ : state) {
        engine.Frame();
    }
    Log::SetQuiet(false);
}
BENCHMARK(BM_FrameBehavioursRoutinesTweens)->Unit(benchmark::kMicrosecond);

// One pooled spawn plus its despawn, once the pool holds a free instance.
void BM_PoolSpawnDespawn(benchmark::State& state) {
    Engine engine(std::make_unique<HeadlessPlatform>());
    auto prefab = std::make_shared<Template>("Rocket");
    prefab->Root().CreateChild("Model");
    // Leaves one free instance in the pool, so the loop reuses it instead of building a new one.
    SimplePool::Despawn(SimplePool::Spawn(prefab, Vec3(0.0f), kIdentity));
    for (auto _ : state) {
        Node& node = SimplePool::Spawn(prefab, Vec3(1, 2, 3), kIdentity);
        SimplePool::Despawn(node);
        benchmark::DoNotOptimize(&node);
    }
}
BENCHMARK(BM_PoolSpawnDespawn)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace wb
