// What the nine painted skins cost: painting one at full size (a first run, on a few threads), reading one
// back from the bake cache (every later run), and putting a painted skin on over a stand-in.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "content/planets/PlanetSkinCache.h"
#include "content/planets/PlanetSkinPainter.h"
#include "packages/paint/PaintableTexture.h"

namespace wb {
namespace {

using planets::kSkinHeight;
using planets::kSkinWidth;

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

}  // namespace
}  // namespace wb
