#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "HeadlessGame.h"
#include "content/scenes/GameScenes.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/planet/PlanetMgr.h"
#include "game/weapons/LaserController.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb {
namespace {

/// The real game in gameplay on Earth without its screen, for the planet's own costs.
bench::HeadlessGame::Options PlanetOnly() {
    return {.folder = "wb-planet-bench", .screen = Vec2(1080.0f, 1920.0f), .throughHomeScreen = false};
}

// One gameplay frame with the laser held on the planet and burning: the aim ray, the beam, a crater and
// its stroke, the burst it leaves, the re-mesh of the chunks it touched and the texture rows to upload.
// The finger circles over the planet's face so that the beam keeps meeting rock; the planet is made
// whole again (untimed) before the beam could eat it away.
void BM_LaserHoldFrame(benchmark::State& state) {
    bench::HeadlessGame rig(PlanetOnly());
    PlanetMgr& planet = rig.planet();
    planet.weaponSelected = WeaponType::Laser;
    const auto at = [&rig](int frame) {
        const float angle = static_cast<float>(frame) * 0.05f;
        return rig.ScreenOf(Vec3(4.0f * std::cos(angle), -4.0f + 3.0f * std::sin(angle), 0.0f));
    };
    rig.platform().Queue([p = at(0)](InputState& in) { in.PointerDown(0, p); });
    rig.engine().Frame();
    int frame = 0;
    for (auto _ : state) {
        rig.platform().Queue([p = at(++frame)](InputState& in) { in.PointerMove(p); });
        rig.engine().Frame();
        if (frame % 120 == 0) {
            state.PauseTiming();
            planet.ResetPlanet(static_cast<int>(planet.currentPlanet));
            rig.engine().Frame();
            state.ResumeTiming();
        }
    }
    rig.platform().Queue([p = at(++frame)](InputState& in) { in.PointerMove(p); });
    rig.engine().Frame();
    if (!planet.laserWeapon->GetNode().ActiveSelf()) {
        state.SkipWithError("the beam was not burning at the end");
    }
}
BENCHMARK(BM_LaserHoldFrame)->Unit(benchmark::kMillisecond);

// SwitchPlanet to the next planet after some burning: the skin's paint cleared, the body regenerated and
// the whole hull meshed again, up to the region meshes the renderer uploads (the frame that follows).
void SwitchPlanetOnce(benchmark::State& state, int threads) {
    bench::HeadlessGame rig(PlanetOnly());
    PlanetMgr& planet = rig.planet();
    planet.targetVoxelGenerator->settings.generateThreads = threads;
    planet.marchingCubes_Multi->settings.meshThreads = threads;
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 6; ++i) {
            planet.ForceDestroyAtPos(Vec3(-3.0f + static_cast<float>(i), -2.0f, -8.0f), 1.5f, 1, 0,
                                     PaintType::PaintShape, 2.0f, 1.0f);
        }
        rig.engine().Frame();
        next = (next + 1) % 9;
        state.ResumeTiming();
        planet.SwitchPlanet(next);
        rig.engine().Frame();
    }
    state.counters["triangles"] = static_cast<double>(planet.marchingCubes_Multi->Hull().TriangleCount());
}

void BM_PlanetSwitch(benchmark::State& state) {
    SwitchPlanetOnce(state, 1);
}
BENCHMARK(BM_PlanetSwitch)->Unit(benchmark::kMillisecond);

void BM_PlanetSwitchThreaded(benchmark::State& state) {
    SwitchPlanetOnce(state, 8);
}
BENCHMARK(BM_PlanetSwitchThreaded)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
