#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "content/ui/WeaponIcons.h"
#include "content/weapons/ProjectileWeapons.h"
#include "content/weapons/ShipWeapons.h"
#include "engine/core/Log.h"
#include "engine/scene/Resources.h"

namespace wb {
namespace {

// One weapon icon rendered from its model on the CPU (128 px, supersampled twice), as the sprite holder
// paints one a frame from Home's first frames. The template is built once beforehand, as the launch
// would have it.
void BM_WeaponIconFromModel(benchmark::State& state) {
    Log::SetQuiet(true);
    // Local, not static: templates left to die with the program's statics would outlive the node slots
    // they release.
    ResourceRegistry registry;
    RegisterProjectileWeapons(registry);
    RegisterShipWeapons(registry);
    const std::map<PrefabName, std::string> paths{{PrefabName::BigRocket, "Weapons/Bigrocket"},
                                                  {PrefabName::LaserShip1, "Weapons/Lasership1"},
                                                  {PrefabName::Asteroid1, "Weapons/Asteroid1"},
                                                  {PrefabName::SmallRocket, "Weapons/Smallrocket"},
                                                  {PrefabName::LaserShip2, "Weapons/Lasership2"},
                                                  {PrefabName::ShipShield, "Weapons/ShipShield2"},
                                                  {PrefabName::Warship1, "Weapons/Warship1"},
                                                  {PrefabName::ElectricBomb, "Weapons/ElectricBomb"},
                                                  {PrefabName::MachineDragon, "Weapons/Cyber Twin Dragon"}};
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
// Every weapon with a model: big rocket, laser ship, meteorite, small rockets (three), beam ship, shield
// ship, warship, electric bomb, twin dragon (its thirty rings posed for the icon).
BENCHMARK(BM_WeaponIconFromModel)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
