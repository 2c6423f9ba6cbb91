#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "content/sandbox/Sandbox.h"
#include "content/sandbox/SandboxPlanet.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Node.h"
#include "packages/voxel/HullRenderer.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb {
namespace {

double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The CPU cost of drawing one sandbox frame: the planet hull, nine surfaces of which one is shown,
// 2,000 particles and 20 beams. It needs a display (run it under xvfb-run); without one it skips.
// With `whole`, every hull chunk is meshed at full detail and every mesh drawn whole: the frame
// without culling and coarse ground, for comparison in the same run.
void SandboxFrame(benchmark::State& state, bool whole) {
    std::unique_ptr<Engine> engine;
    try {
        SdlSettings settings;
        settings.width = 1280;
        settings.height = 720;
        settings.vsync = false;
        engine = std::make_unique<Engine>(std::make_unique<SdlPlatform>(settings));
    } catch (const std::exception& error) {
        state.SkipWithError((std::string("no display: ") + error.what()).c_str());
        return;
    }
    state.SetLabel(static_cast<SdlPlatform&>(engine->GetPlatform()).VideoDriver());
    Log::SetQuiet(true);
    Random::InitState(3);
    auto& renderer = engine->AddSystem<RenderSystem>(engine->GetRenderWorld(), engine->time, true);
    BuildSandbox(*engine);
    engine->Frame();

    // Eight more surfaces, inactive as the planets not shown are.
    Node* planet = FindNode("Planet");
    Node* surface = planet != nullptr ? FindNode("Surface") : nullptr;
    if (surface == nullptr) {
        state.SkipWithError("the sandbox has no Planet/Surface");
        return;
    }
    for (int i = 1; i < 9; ++i) {
        Node& other = planet->CreateChild("Surface" + std::to_string(i));
        other.AddComponent<MeshFilter>(surface->GetComponent<MeshFilter>()->settings.mesh);
        other.AddComponent<MeshRenderer>(surface->GetComponent<MeshRenderer>()->settings.material);
        other.SetActive(false);
    }
    // 2,000 long-lived particles around the planet.
    Node& cloud = engine->world.CreateNode("Particles");
    auto& particles = cloud.AddComponent<ParticleSystem>();
    particles.settings.main.playOnAwake = false;
    particles.settings.main.startLifetime = 1e6f;
    particles.settings.main.startSpeed = 0.0f;
    particles.settings.main.startSize = 0.4f;
    particles.settings.main.maxParticles = 2000;
    particles.settings.shape.shapeType = ParticleSystem::ShapeType::Sphere;
    particles.settings.shape.radius = 11.0f;
    particles.settings.material = FindNode("Fire")->GetComponent<ParticleSystem>()->settings.material;
    particles.Emit(2000);
    // 20 beams from points around the planet to its surface.
    const auto beamMaterial = FindNode("LaserCore")->GetComponent<LineRenderer>()->settings.material;
    for (int i = 0; i < 20; ++i) {
        Node& beam = engine->world.CreateNode("Beam" + std::to_string(i));
        auto& line = beam.AddComponent<LineRenderer>();
        line.settings.material = beamMaterial;
        line.settings.startWidth = 0.4f;
        line.settings.endWidth = 0.3f;
        const Vec3 direction = Random::OnUnitSphere();
        const Vec3 points[] = {direction * 30.0f, direction * 8.0f};
        line.SetPositions(points);
    }
    engine->Frame();
    // Argument 0 skips the draw commands: what is left is the engine's own CPU work (culling, sorting,
    // batching, packing and uploading, uniforms, state), without llvmpipe's vertex shading on this thread.
    const bool submit = state.range(0) != 0;
    renderer.SetSubmitDraws(submit);
    // Argument dig 1 burns the laser's trench every frame: the chunks it re-meshes are rebuilt into the
    // region meshes and uploaded inside the measured render.
    const bool dig = state.range(1) != 0;
    auto* body = planet->GetComponent<sandbox::SandboxPlanet>();
    auto* hull = FindNode("Hull")->GetComponent<MarchingCubesHullComponent>();
    if (whole) {
        renderer.SetCulling(false);
        hull->settings.lod.maxLevel = 0;
        engine->Frame();
    }
    int step = 0;
    auto* hullRenderer = FindNode("Hull")->GetComponent<HullRenderer>();
    double rebuilt = 0.0;

    // The measured time is the main thread's CPU time inside Render: under a software rasteriser the
    // wall time also holds waits for the rasteriser threads, which a GPU would not cost the CPU.
    double wallSeconds = 0.0;
    for (auto _ : state) {
        if (dig) {
            const float angle = 0.02f * static_cast<float>(step++ % 100);
            body->Burn(Vec3(8.0f * glm::sin(angle), 0.0f, -8.0f * glm::cos(angle)), 0.6f);
            hull->Flush();
        }
        const double cpuStart = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        renderer.Render();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(ThreadCpuSeconds() - cpuStart);
        wallSeconds += std::chrono::duration<double>(end - start).count();
        rebuilt += hullRenderer->LastRebuilt();
        // Present and let the software rasteriser finish outside the measured part.
        engine->GetPlatform().EndFrame(-1);
        renderer.WaitForGpu();
    }
    state.counters["wall_ms"] =
        1000.0 * wallSeconds / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["regions_rebuilt"] =
        rebuilt / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["draw_calls"] = renderer.Stats().drawCalls;
    state.counters["triangles"] = static_cast<double>(renderer.Stats().triangles);
    state.counters["hull_triangles"] = static_cast<double>(hull->Hull().TriangleCount());
    state.counters["clusters_culled"] = renderer.Stats().clustersCulled;
    state.counters["particles"] = renderer.Stats().particles;
    Log::SetQuiet(false);
}
void BM_SandboxFrameCpu(benchmark::State& state) {
    SandboxFrame(state, false);
}
BENCHMARK(BM_SandboxFrameCpu)
    ->ArgNames({"submit", "dig"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SandboxFrameCpuWhole(benchmark::State& state) {
    SandboxFrame(state, true);
}
BENCHMARK(BM_SandboxFrameCpuWhole)
    ->ArgNames({"submit", "dig"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
