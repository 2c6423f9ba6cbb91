#pragma once

namespace wb {

/// A part of the engine or a package that takes part in the frame beside the behaviours. A system gets
/// what it needs (clocks, input, the platform) when it is made; the engine only calls these phases.
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    /// One fixed physics step of game time.
    virtual void FixedStep(float) {}
    /// After the timers: deliver completions (HTTP, ad notifications) on the main thread.
    virtual void Poll() {}
    /// Deferred work of the frame: re-mesh dirty voxel chunks, upload painted texture regions.
    virtual void Flush() {}
    /// Draw the frame (only when there is a window).
    virtual void Render() {}
};

}  // namespace wb
