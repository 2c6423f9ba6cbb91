// Voxel planet costs on the game's volume: 20 units, 256 voxels a side (depth 8).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "packages/voxel/MarchingCubesHull.h"
#include "packages/voxel/ParallelFor.h"
#include "packages/voxel/PlanetGenerator.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {
namespace {

// Impact points spread over the pristine surface (a Fibonacci spiral), so every carve lands on fresh
// ground until the list wraps and the planet is regenerated.
std::vector<Vec3> SurfacePoints(const PlanetGenerator& generator, int count) {
    std::vector<Vec3> points;
    // The golden angle, about 2.4 radians: successive points turn by it and so never line up in
    // columns.
    const float golden = 3.14159265f * (3.0f - std::sqrt(5.0f));
    for (int i = 0; i < count; ++i) {
        // Half-step offsets keep the points off the poles: with 400 points y runs from 0.99875
        // down to -0.99875, in equal steps that give each point an equal share of the sphere.
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        const float r = std::sqrt(1.0f - y * y);
        const Vec3 dir(r * std::cos(golden * i), y, r * std::sin(golden * i));
        // Relief is added in the same direction, so the point lies on the generated ground and not
        // on the bare sphere.
        points.push_back(dir * (generator.Settings().radius + generator.Relief(dir)));
    }
    return points;
}

void GenerateAndMesh(benchmark::State& state, int threads) {
    const PlanetGenerator generator;
    VoxelVolume volume;
    MarchingCubesHull hull;
    for (auto _ : state) {
        // Volume and hull outlive the iterations, so each one first drops the meshes and data of
        // the last. Both calls are inside the timed part.
        volume.ClearHullMeshes();
        volume.ResetData();
        generator.Generate(volume, threads);
        hull.Update(volume, threads);
        benchmark::DoNotOptimize(hull.Chunks().data());
    }
    state.counters["volume_bytes"] = static_cast<double>(volume.MemoryBytes());
    state.counters["triangles"] = static_cast<double>(hull.TriangleCount());
    state.counters["dense_chunks"] = static_cast<double>(volume.DenseChunkCount());
    state.counters["threads"] = threads;
}

void BM_PlanetGenerateAndMesh(benchmark::State& state) {
    GenerateAndMesh(state, 1);
}
BENCHMARK(BM_PlanetGenerateAndMesh)->Unit(benchmark::kMillisecond);

void BM_PlanetGenerateAndMeshThreaded(benchmark::State& state) {
    GenerateAndMesh(state, WorkerThreads(8));
}
// Google Benchmark goes by the main thread's CPU time unless told otherwise, which would leave out
// work done on other threads; real time covers it.
BENCHMARK(BM_PlanetGenerateAndMeshThreaded)->Unit(benchmark::kMillisecond)->UseRealTime();

// One parallel loop of trivial work on the worker pool: what a call costs beyond its work (waking the
// helpers kept between calls and waiting for those that took part).
void BM_ParallelForRoundTrip(benchmark::State& state) {
    std::vector<int> out(256, 0);
    for (auto _ : state) {
        ParallelFor(static_cast<int>(out.size()), WorkerThreads(8),
                    [&](int, int index) { out[static_cast<size_t>(index)] += index; });
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["threads"] = WorkerThreads(8);
}
BENCHMARK(BM_ParallelForRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One carve and the re-mesh of what it touched, at a fresh surface point each iteration.
void CarveAndRemesh(benchmark::State& state, float radius, int depth, int points) {
    const PlanetGenerator generator;
    VoxelVolume volume;
    MarchingCubesHull hull;
    // The setup may use several threads as it is not timed; the re-mesh measured in the loop runs
    // with a thread count of 1.
    generator.Generate(volume, WorkerThreads(8));
    hull.Update(volume, WorkerThreads(8));
    const std::vector<Vec3> impacts = SurfacePoints(generator, points);
    size_t next = 0;
    size_t chunks = 0;
    for (auto _ : state) {
        // With 400 points the 401st carve finds the list used up: the planet is regenerated and
        // meshed with the clock stopped, and the index returns to 0 before it is used below.
        if (next == impacts.size()) {
            state.PauseTiming();
            generator.Generate(volume, WorkerThreads(8));
            hull.Update(volume, WorkerThreads(8));
            next = 0;
            state.ResumeTiming();
        }
        volume.ModifySphere(impacts[next++], kIdentity, radius, depth, 15, VoxelModifyMode::Set);
        chunks += static_cast<size_t>(hull.Update(volume, 1));
    }
    // Update's results are summed over the run and divided by the iterations: 1,000 carves that
    // re-mesh 8,000 chunks in total show as 8.
    state.counters["chunks_remeshed"] =
        benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kAvgIterations);
}

void BM_CraterDepth6(benchmark::State& state) {
    CarveAndRemesh(state, 1.1f, 6, 400);
}
BENCHMARK(BM_CraterDepth6)->Unit(benchmark::kMicrosecond);

void BM_BlastRadius4(benchmark::State& state) {
    // A sphere of radius 4 takes far more ground per carve than the crater above, so the planet is
    // made whole after 24 carves and not after 400.
    CarveAndRemesh(state, 4.0f, 6, 24);
}
BENCHMARK(BM_BlastRadius4)->Unit(benchmark::kMicrosecond);

// One step of a digging crater: the centre moves 2 % of the way from the impact to the planet centre
// per step, radius 0.8 at depth 8, as a rocket's crater digs frame by frame.
void BM_DigStepDepth8(benchmark::State& state) {
    const PlanetGenerator generator;
    VoxelVolume volume;
    MarchingCubesHull hull;
    generator.Generate(volume, WorkerThreads(8));
    hull.Update(volume, WorkerThreads(8));
    const std::vector<Vec3> impacts = SurfacePoints(generator, 200);
    size_t next = 0;
    int step = 0;
    size_t chunks = 0;
    for (auto _ : state) {
        // Each impact gets steps 1 to 50, and the 50th brings the centre to the middle of the
        // planet. The 200 impacts thus last 10,000 iterations before the planet is regenerated.
        if (step == 50) {
            step = 0;
            ++next;
        }
        // Must come after the step check, which may just have moved next past the last impact;
        // indexing the list first would read beyond its end.
        if (next == impacts.size()) {
            state.PauseTiming();
            generator.Generate(volume, WorkerThreads(8));
            hull.Update(volume, WorkerThreads(8));
            next = 0;
            state.ResumeTiming();
        }
        ++step;
        const Vec3 pos = impacts[next];
        // At step 25 the factor is 0.5, so an impact 8 units out is carved 4 units from the
        // centre. The cap keeps rounding from carrying the last step past the middle.
        const Vec3 centre = pos + (Vec3(0.0f) - pos) * std::min(0.02f * static_cast<float>(step), 1.0f);
        volume.ModifySphere(centre, kIdentity, 0.8f, 8, 15, VoxelModifyMode::Set);
        chunks += static_cast<size_t>(hull.Update(volume, 1));
    }
    state.counters["chunks_remeshed"] =
        benchmark::Counter(static_cast<double>(chunks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DigStepDepth8)->Unit(benchmark::kMicrosecond);

// 10,000 rays from the camera's distance toward the planet (some miss past its rim).
void BM_VoxelRaycast10k(benchmark::State& state) {
    VoxelVolume volume;
    PlanetGenerator().Generate(volume, WorkerThreads(8));
    std::vector<std::pair<Vec3, Vec3>> rays;
    for (int i = 0; i < 10000; ++i) {
        const float a = 0.618034f * static_cast<float>(i) * 6.2831853f;
        // The cosine of b falls in equal steps, which spreads the origins evenly over the sphere;
        // taking b itself in equal steps would crowd them at the poles.
        const float b = std::acos(1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / 10000.0f);
        const Vec3 dir(std::sin(b) * std::cos(a), std::cos(b), std::sin(b) * std::sin(a));
        const Vec3 origin = dir * 41.0f;
        // Each coordinate of the target stays within 9 of the centre, so a target can lie up to
        // about 15.6 away, in a corner of that cube. From 41 units out it is less than 57 away,
        // well inside the cast's reach of 200.
        const Vec3 target = Vec3(std::sin(3.0f * a), std::cos(5.0f * b), std::sin(7.0f * a)) * 9.0f;
        rays.emplace_back(origin, glm::normalize(target - origin));
    }
    int hits = 0;
    for (auto _ : state) {
        // Reset for each pass, so that the counter reports the hits among the 10,000 rays and does
        // not grow with the iterations.
        hits = 0;
        for (const auto& [o, d] : rays) {
            hits += volume.Raycast(o, d, 200.0f).has_value();
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_VoxelRaycast10k)->Unit(benchmark::kMillisecond);

void BM_VoxelSphereCast(benchmark::State& state) {
    VoxelVolume volume;
    PlanetGenerator().Generate(volume, WorkerThreads(8));
    int i = 0;
    for (auto _ : state) {
        const float a = 0.618034f * static_cast<float>(i++) * 6.2831853f;
        // The origins circle the planet at 30 units, rising and dipping by up to 9, and each cast
        // aims at the centre. A new origin every iteration averages the cost over many approaches.
        const Vec3 origin = Vec3(std::cos(a), 0.3f * std::sin(2.0f * a), std::sin(a)) * 30.0f;
        benchmark::DoNotOptimize(volume.SphereCast(origin, 0.4f, -origin, 60.0f));
    }
}
BENCHMARK(BM_VoxelSphereCast)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wb
