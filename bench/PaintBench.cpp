// Painting costs on a planet skin: a 2048 x 1024 texture on a sphere of radius 8.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "packages/paint/Brushes.h"
#include "packages/paint/PaintableTexture.h"

namespace wb {
namespace {

PaintableTexture Skin() {
    std::vector<uint8_t> px(2048u * 1024u * 4u);
    for (size_t i = 0; i < px.size(); ++i) {
        px[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
    }
    return PaintableTexture::UvSphere(2048, 1024, 8.0f, std::move(px));
}

// Points spread evenly over the sphere's area (a Fibonacci spiral of 997 points, then again).
Vec3 StrokePoint(int i) {
    constexpr int kCount = 997;
    const int k = i % kCount;
    const float a = 2.39996f * static_cast<float>(k);
    const float y = 1.0f - 2.0f * (static_cast<float>(k) + 0.5f) / kCount;
    const float r = std::sqrt(1.0f - y * y);
    return Vec3(r * std::cos(a), y, r * std::sin(a)) * 8.0f;
}

// One laser-sized stroke (radius 1.2, hardness 1) at a new place each iteration.
void BM_PaintStroke(benchmark::State& state) {
    PaintableTexture skin = Skin();
    SphereBrush brush;
    brush.settings = {.radius = 1.2f, .hardness = 1.0f};
    const PaintTarget target{&skin, Mat4(1.0f)};
    int i = 0;
    int64_t texels = 0;
    for (auto _ : state) {
        texels += brush.Paint(std::span(&target, 1), StrokePoint(i++));
    }
    state.counters["texels"] =
        benchmark::Counter(static_cast<double>(texels), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PaintStroke)->Unit(benchmark::kMicrosecond);

void BM_PaintStrokeDecal(benchmark::State& state) {
    PaintableTexture skin = Skin();
    DecalBrush brush;
    brush.settings = {.radius = 1.2f, .hardness = 1.0f};
    const PaintTarget target{&skin, Mat4(1.0f)};
    int i = 0;
    for (auto _ : state) {
        const Vec3 p = StrokePoint(i++);
        benchmark::DoNotOptimize(brush.Paint(std::span(&target, 1), p,
                                             FromToRotation(Vec3(0.0f, 0.0f, -1.0f), glm::normalize(p))));
    }
}
BENCHMARK(BM_PaintStrokeDecal)->Unit(benchmark::kMicrosecond);

// Clearing a skin painted all over (the whole texture is restored).
void BM_PaintClear(benchmark::State& state) {
    PaintableTexture skin = Skin();
    for (auto _ : state) {
        skin.MarkDirty({0, 0, skin.Width(), skin.Height()});
        skin.Clear();
        benchmark::DoNotOptimize(skin.Pixels().data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(skin.Pixels().size()));
}
BENCHMARK(BM_PaintClear)->Unit(benchmark::kMicrosecond);

// The usual reset: a skin with a few strokes, restored where it was painted.
void BM_PaintClearAfterStrokes(benchmark::State& state) {
    PaintableTexture skin = Skin();
    SphereBrush brush;
    brush.settings = {.radius = 1.2f, .hardness = 1.0f};
    const PaintTarget target{&skin, Mat4(1.0f)};
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int k = 0; k < 5; ++k) {
            brush.Paint(std::span(&target, 1), StrokePoint(i++));
        }
        state.ResumeTiming();
        skin.Clear();
    }
}
BENCHMARK(BM_PaintClearAfterStrokes)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wb
