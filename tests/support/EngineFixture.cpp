/*
 * Owns a headless engine for a test and advances it by whole frames, converting seconds to a frame
 * count.
 */
#include "EngineFixture.h"

#include <cmath>

namespace wb::test {

EngineFixture::EngineFixture(HeadlessSettings settings) {
    auto platform = std::make_unique<HeadlessPlatform>(settings);
    // Taken before the move below empties `platform`.
    platform_ = platform.get();
    engine_ = std::make_unique<Engine>(std::move(platform));
    Random::InitState(1234);
}

EngineFixture::~EngineFixture() = default;

void EngineFixture::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine_->Frame();
    }
}

void EngineFixture::StepSeconds(double seconds) {
    // Subtracting 1e-9 stops rounding noise adding a frame: at 1/60 s, 0.05 s gives 3, 0.051 s
    // gives 4.
    const int frames = static_cast<int>(std::ceil(seconds / step() - 1e-9));
    Step(frames);
}

}  // namespace wb::test
