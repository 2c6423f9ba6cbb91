#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "content/ui/WeaponIcons.h"
#include "content/weapons/ProjectileWeapons.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace wb {
namespace {

// One weapon icon rendered from its model on the CPU (128 px, supersampled twice), as the sprite holder
// paints one a frame from Home's first frames. The template is built once beforehand, as the launch
// would have it.
void BM_WeaponIconFromModel(benchmark::State& state) {
    Log::SetQuiet(true);
    static ResourceRegistry registry;
    static const bool registered = [] {
        RegisterProjectileWeapons(registry);
        return true;
    }();
    static_cast<void>(registered);
    const std::map<PrefabName, std::string> paths{{PrefabName::BigRocket, "Weapons/Bigrocket"},
                                                  {PrefabName::Asteroid1, "Weapons/Asteroid1"},
                                                  {PrefabName::SmallRocket, "Weapons/Smallrocket"},
                                                  {PrefabName::Warship1, "Weapons/Warship1"},
                                                  {PrefabName::ElectricBomb, "Weapons/ElectricBomb"}};
    const ui::WeaponTemplateLookup lookup = [&](PrefabName name) {
        const auto found = paths.find(name);
        return found == paths.end() ? TemplatePtr() : registry.LoadTemplate(found->second);
    };
    const auto row = static_cast<size_t>(state.range(0));
    if (!ui::RenderWeaponIcon(row, lookup)) {
        state.SkipWithError("no model for this row");
        return;
    }
    // The holder keeps the renderer's memory while it paints the icons.
    ui::SnapshotBuffers buffers;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ui::RenderWeaponIcon(row, lookup, &buffers));
    }
}
// Big rocket, meteorite, small rockets (three), warship, electric bomb.
BENCHMARK(BM_WeaponIconFromModel)->Arg(1)->Arg(3)->Arg(4)->Arg(7)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
