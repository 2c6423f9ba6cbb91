#pragma once

#include "engine/core/Math.h"

namespace wb {

/// Where physics queries, ray casts and the voxel walk draw what they test, so that a contact or a ray
/// can be seen. The renderer implements it with line batches; nothing is installed by default, and a
/// caller asks `FindDebugDraw()` first so that the off state costs one load and a branch.
class DebugDraw {
  public:
    virtual ~DebugDraw() = default;
    /// A segment in world space, shown for this frame only (drawn in a physics step: until the next step).
    virtual void Line(Vec3 from, Vec3 to, Color color) = 0;
    /// A point marker (a small cross) in world space.
    virtual void Point(Vec3 at, float sizeWorld, Color color) = 0;
    /// The edges of an axis-aligned box in world space.
    virtual void Box(Vec3 min, Vec3 max, Color color) = 0;
    /// What is drawn between these two calls belongs to one physics step and shows until the next step
    /// begins, so that frames that run no step still show the last one.
    virtual void BeginFixedStep() {}
    virtual void EndFixedStep() {}
};

namespace debug_draw_detail {
inline DebugDraw* sink = nullptr;
}

/// The installed debug-draw sink, or nullptr when debug drawing is off.
inline DebugDraw* FindDebugDraw() {
    return debug_draw_detail::sink;
}
/// Installs `sink` (nullptr turns debug drawing off). The sink must outlive its installation.
inline void SetDebugDraw(DebugDraw* sink) {
    debug_draw_detail::sink = sink;
}

/// Colours the engine's own queries use, so that a screenshot reads the same whoever drew it.
namespace debug_colors {
inline constexpr Color kRayMiss{0.6f, 0.6f, 0.6f, 1.0f};
inline constexpr Color kRayHit{1.0f, 0.9f, 0.1f, 1.0f};
inline constexpr Color kNormal{0.2f, 0.6f, 1.0f, 1.0f};
inline constexpr Color kContact{1.0f, 0.2f, 0.2f, 1.0f};
inline constexpr Color kSweep{0.3f, 1.0f, 0.4f, 1.0f};
inline constexpr Color kVoxelCell{1.0f, 0.5f, 0.0f, 1.0f};
}  // namespace debug_colors

}  // namespace wb
