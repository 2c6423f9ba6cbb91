#pragma once

#include <cstdint>

namespace wb {

/// The engine's clocks. `time` is scaled game time (it stands still at time scale 0); the unscaled
/// clocks always run. Under the headless platform every frame advances by one fixed step.
struct TimeState {
    double time = 0.0;
    float deltaTime = 0.0f;
    double unscaledTime = 0.0;
    float unscaledDeltaTime = 0.0f;
    float timeScale = 1.0f;
    int64_t frameCount = 0;
    double realtimeSinceStartup = 0.0;
    /// Frames per second the platform paces to; -1 means as fast as the display allows.
    int targetFrameRate = -1;
    float fixedDeltaTime = 0.02f;
    /// A longer frame (a hitch, a debugger pause) counts as this long for game time.
    float maximumDeltaTime = 1.0f / 3.0f;
};

/// The clocks of the running engine.
TimeState& Time();

}  // namespace wb
