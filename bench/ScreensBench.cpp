#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "HeadlessGame.h"
#include "content/planets/PlanetLook.h"
#include "content/scenes/GameScenes.h"
#include "content/ui/ListSprites.h"
#include "content/ui/WeaponIcons.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Template.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameMgr.h"
#include "game/core/UIMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/ui/PopupMgr.h"
#include "game/ui/UIGameplay.h"
#include "game/ui/UIHome.h"
#include "game/weapons/LaserController.h"

namespace wb {
namespace {

// One gameplay frame as the player has it: the gameplay screen up (its header, the weapon tray, a list
// panel open), the laser chosen from the tray and held on the planet, and the UI laid out and listed for
// drawing. The CPU side only: headless, without GL.
void BM_GameplayFrameWithScreen(benchmark::State& state) {
    bench::HeadlessGame game({.folder = "wb-screens-bench", .screen = Vec2(1080.0f, 2340.0f)});
    UIGameplay* screen = game.screen();
    if (screen == nullptr) {
        state.SkipWithError("no gameplay screen");
        return;
    }
    auto& gameplay = *screen;
    gameplay.OnClickWeapon(0);
    gameplay.trContainPlanet->SetActive(true);
    game.Frames(40);  // past the loading overlay
    Engine& engine = game.engine();
    HeadlessPlatform& platform = game.platform();
    PlanetMgr& planet = game.planet();
    const auto at = [&planet](int frame) {
        const float angle = static_cast<float>(frame) * 0.05f;
        return Vec2(planet.maincam->WorldToScreenPoint(
            Vec3(4.0f * std::cos(angle), -4.0f + 3.0f * std::sin(angle), 0.0f)));
    };
    platform.Queue([p = at(0)](InputState& in) { in.PointerDown(0, p); });
    engine.Frame();
    int frame = 0;
    int quads = 0;
    for (auto _ : state) {
        platform.Queue([p = at(++frame)](InputState& in) { in.PointerMove(p); });
        engine.Frame();
        quads = static_cast<int>(EventSystem::Get().BuildDrawList().quads.size());
        if (frame % 120 == 0) {
            state.PauseTiming();
            planet.ResetPlanet(static_cast<int>(planet.currentPlanet));
            engine.Frame();
            state.ResumeTiming();
        }
    }
    state.counters["uiQuads"] = quads;
    if (planet.weaponSelected != WeaponType::Laser || !planet.laserWeapon->GetNode().ActiveSelf()) {
        state.SkipWithError("the laser chosen on the screen was not burning at the end");
    }
}
BENCHMARK(BM_GameplayFrameWithScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// What the sprite holder costs the start-up: the nine planet thumbnails from their skins, the sky
// thumbnails and the ten weapon icons (the skins themselves are the scene's and not counted).
void BM_ListSprites(benchmark::State& state) {
    Template surfaces("surfaces");
    planets::AddPlanetSurfaces(surfaces.Root());
    const auto skies = planets::MakeSkyMaterials();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::PlanetThumbnails(surfaces.Root()));
        benchmark::DoNotOptimize(ui::SkyThumbnails(skies));
        benchmark::DoNotOptimize(ui::WeaponIcons());
    }
}
BENCHMARK(BM_ListSprites)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
