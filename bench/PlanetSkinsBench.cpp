// What the nine painted skins cost: painting one at full size (a first run, on a few threads), reading one
// back from the bake cache (every later run), putting a painted skin on over a stand-in, building Home's
// nine surfaces from a warm cache (one full skin, eight small ones), and changing the planet that wears
// the full skin (the old one shrinks back, the new one's is read from the cache).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/planets/PlanetLook.h"
#include "content/planets/PlanetSkinBaker.h"
#include "content/planets/PlanetSkinCache.h"
#include "content/planets/PlanetSkinPainter.h"
#include "engine/scene/Template.h"
#include "packages/paint/PaintableTexture.h"

namespace wb {
namespace {

using planets::kSkinHeight;
using planets::kSkinWidth;

/// A bake cache of stand-ins for all nine planets (full and small), in a folder of its own while it lives.
class WarmCache {
  public:
    WarmCache() {
        ::setenv("WORLDBREAKER_CACHE_DIR", root_.c_str(), 1);
        const std::filesystem::path folder = planets::SkinCacheFolder();
        for (const auto& [name, type] : EnumNames<PlanetType>::values) {
            const auto full = planets::StandInSkin(type, kSkinWidth, kSkinHeight);
            planets::WriteBakedSkin(folder, name, kSkinWidth, kSkinHeight, full);
            planets::WriteBakedSkin(
                folder, std::string(name) + "-small", planets::kSmallSkinWidth, planets::kSmallSkinHeight,
                planets::ShrinkSkin(full, kSkinWidth, kSkinHeight, planets::kSmallSkinFactor));
        }
    }
    ~WarmCache() {
        ::unsetenv("WORLDBREAKER_CACHE_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    WarmCache(const WarmCache&) = delete;
    WarmCache& operator=(const WarmCache&) = delete;

  private:
    std::filesystem::path root_ = std::filesystem::temp_directory_path() / "wb-bench-skin-cache";
};

void BM_PaintSkin(benchmark::State& state) {
    const auto planet = static_cast<PlanetType>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(planets::PaintSkin(planet, kSkinWidth, kSkinHeight));
    }
    state.SetLabel(std::string(EnumNames<PlanetType>::values[static_cast<size_t>(planet)].first));
}
BENCHMARK(BM_PaintSkin)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBakedSkin(benchmark::State& state) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "wb-bench-skins";
    planets::WriteBakedSkin(folder, "Earth", kSkinWidth, kSkinHeight,
                            planets::StandInSkin(PlanetType::Earth, kSkinWidth, kSkinHeight));
    for (auto _ : state) {
        benchmark::DoNotOptimize(planets::ReadBakedSkin(folder, "Earth", kSkinWidth, kSkinHeight));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ReadBakedSkin)->Unit(benchmark::kMillisecond);

void BM_PutOnPaintedSkin(benchmark::State& state) {
    PaintableTexture skin = PaintableTexture::UvSphere(
        kSkinWidth, kSkinHeight, 1.5f, planets::StandInSkin(PlanetType::Mars, kSkinWidth, kSkinHeight));
    const std::vector<uint8_t> painted = planets::StandInSkin(PlanetType::Venus, kSkinWidth, kSkinHeight);
    for (auto _ : state) {
        skin.ReplaceOriginal(painted);
    }
}
BENCHMARK(BM_PutOnPaintedSkin)->Unit(benchmark::kMillisecond);

void BM_ShrinkSkin(benchmark::State& state) {
    const std::vector<uint8_t> full = planets::StandInSkin(PlanetType::Pluto, kSkinWidth, kSkinHeight);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            planets::ShrinkSkin(full, kSkinWidth, kSkinHeight, planets::kSmallSkinFactor));
    }
}
BENCHMARK(BM_ShrinkSkin)->Unit(benchmark::kMillisecond);

// Home's share of the start-up that is the skins': the nine surfaces, with Saturn's ring, from a warm cache.
void BM_BuildSurfacesWarm(benchmark::State& state) {
    const WarmCache cache;
    for (auto _ : state) {
        Template surfaces("surfaces");
        planets::AddPlanetSurfaces(surfaces.Root());
        benchmark::DoNotOptimize(surfaces.Root().ChildCount());
    }
}
BENCHMARK(BM_BuildSurfacesWarm)->Unit(benchmark::kMillisecond);

// A planet switch's share: the full skin moves from one planet to another and back.
void BM_SwitchFullSkin(benchmark::State& state) {
    const WarmCache cache;
    Template surfaces("surfaces");
    planets::AddPlanetSurfaces(surfaces.Root());
    auto& baker = *surfaces.Root().GetComponent<planets::PlanetSkinBaker>();
    bool mars = false;
    for (auto _ : state) {
        mars = !mars;
        baker.PutOn(mars ? PlanetType::Mars : PlanetType::Saturn);
    }
}
BENCHMARK(BM_SwitchFullSkin)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wb
