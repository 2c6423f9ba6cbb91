#pragma once

// A ray's walk through a grid of cubes, cell by cell in the order the ray crosses them (3D DDA:
// Amanatides and Woo, "A Fast Voxel Traversal Algorithm for Ray Tracing", 1987). The volume's ray walk
// runs it at three levels (chunks, 4x4x4 sub-regions, cells) over one prepared ray.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/core/Math.h"

namespace wb {

/// Rounding without the C library's call (grid coordinates stay well inside int).
inline int FloorToInt(float x) {
    const int i = static_cast<int>(x);
    return i - (static_cast<float>(i) > x ? 1 : 0);
}
inline int CeilToInt(float x) {
    const int i = static_cast<int>(x);
    return i + (static_cast<float>(i) < x ? 1 : 0);
}

/// A ray in grid units (a cell of level 0 is one unit wide, cell c spans [c, c + 1)), prepared once for
/// walks at any level. The ray's parameter t is in whatever units `direction` is scaled to: scaled to one
/// world unit per t, the walk reports world distances.
class GridRay {
  public:
    GridRay(Vec3 origin, Vec3 direction)
        : origin_(origin), direction_(direction), tAt0_(std::numeric_limits<float>::infinity()) {
        for (int a = 0; a < 3; ++a) {
            if (std::abs(direction[a]) >= 1e-12f) {
                invD_[a] = 1.0f / direction[a];
                tAt0_[a] = -origin[a] * invD_[a];
            }
        }
        tCellDelta_ = glm::abs(invD_);
        step_ = {direction.x > 0 ? 1 : -1, direction.y > 0 ? 1 : -1, direction.z > 0 ? 1 : -1};
        upper_ = {direction.x > 0 ? 1 : 0, direction.y > 0 ? 1 : 0, direction.z > 0 ? 1 : 0};
    }

    Vec3 Origin() const { return origin_; }
    Vec3 Direction() const { return direction_; }
    Vec3 At(float t) const { return origin_ + direction_ * t; }

    /// Visits the cells 2^shift units wide between `lo` and `hi` (cell indices, both inclusive) that the
    /// ray crosses from t = ta to tb, in order, calling visit(cell, tEnter, tExit) -> std::optional<float>
    /// on each until one returns a value, which the walk returns. The caller clips [ta, tb] to the box
    /// first: the walk starts in the cell holding At(ta), clamped into the box, and stops where the ray
    /// leaves the box or reaches tb. A cell the ray only grazes (tExit < tEnter after rounding) is
    /// passed over. Costs one comparison and one add per cell crossed.
    template <typename Visit>
    std::optional<float> Walk(int shift, glm::ivec3 lo, glm::ivec3 hi, float ta, float tb,
                              Visit&& visit) const;

  private:
    Vec3 origin_;
    Vec3 direction_;
    // t at the boundary b of an axis is b * invD + tAt0; an axis the ray runs along has invD = 0 and
    // tAt0 = +inf, so its next boundary never comes first.
    Vec3 invD_{0.0f};
    Vec3 tAt0_;
    Vec3 tCellDelta_;   // t between boundaries of level 0
    glm::ivec3 step_;   // +1 or -1 per axis
    glm::ivec3 upper_;  // 1 where a step crosses the cell's upper boundary
};

template <typename Visit>
std::optional<float> GridRay::Walk(int shift, glm::ivec3 lo, glm::ivec3 hi, float ta, float tb,
                                   Visit&& visit) const {
    const float size = static_cast<float>(1 << shift);
    const float invSize = 1.0f / size;  // a power of two: exact
    const Vec3 pa = origin_ + direction_ * ta;
    glm::ivec3 cell;
    Vec3 tNext;
    for (int a = 0; a < 3; ++a) {
        cell[a] = std::clamp(FloorToInt(pa[a] * invSize), lo[a], hi[a]);
        tNext[a] = static_cast<float>((cell[a] + upper_[a]) << shift) * invD_[a] + tAt0_[a];
    }
    const Vec3 tDelta = tCellDelta_ * size;
    float tEnter = ta;
    while (true) {
        const float tExit = std::min(std::min(tNext.x, tNext.y), std::min(tNext.z, tb));
        if (tExit >= tEnter) {
            if (std::optional<float> hit = visit(cell, tEnter, tExit)) {
                return hit;
            }
        }
        if (tExit >= tb) {
            return std::nullopt;
        }
        const int axis = tNext.x <= tNext.y ? (tNext.x <= tNext.z ? 0 : 2) : (tNext.y <= tNext.z ? 1 : 2);
        cell[axis] += step_[axis];
        if (cell[axis] < lo[axis] || cell[axis] > hi[axis]) {
            return std::nullopt;
        }
        tEnter = std::max(tEnter, tNext[axis]);
        tNext[axis] += tDelta[axis];
    }
}

}  // namespace wb
