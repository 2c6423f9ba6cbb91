#pragma once

// World-space convex shapes and the geometric queries the physics step and ray casts are built on.
// Every primitive is a core (a point, a segment or a box) inflated by a radius, so one distance routine
// (GJK on the cores) serves every pair.

#include <optional>

#include "engine/core/Math.h"

namespace wb {
class DebugDraw;
}

namespace wb::physics {

enum class ShapeKind { Sphere, Box, Capsule };

/// A collider's shape placed in the world.
struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    Vec3 centre{0.0f};
    Quat rotation = kIdentity;
    Vec3 halfExtents{0.0f};   // box
    float radius = 0.0f;      // sphere, capsule
    float halfHeight = 0.0f;  // capsule: half the length of the core segment
    int axis = 1;             // capsule: local axis of the segment (0 x, 1 y, 2 z)

    /// Radius of the core around the centre (how far a rotation can move a core point).
    float CoreExtent() const;
    /// Radius of a sphere around the centre that holds the whole shape.
    float BoundingRadius() const { return CoreExtent() + radius; }
    Vec3 SegmentAxis() const;
};

/// The shape between two poses at `t` in [0, 1] (centre lerped, rotation slerped).
WorldShape Interpolate(const WorldShape& a, const WorldShape& b, float t);

struct Aabb {
    Vec3 min{0.0f};
    Vec3 max{0.0f};
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y &&
               min.z <= o.max.z && o.min.z <= max.z;
    }
    void Grow(float by) {
        min -= Vec3(by);
        max += Vec3(by);
    }
    static Aabb Union(const Aabb& a, const Aabb& b) {
        return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
    }
};

Aabb Bounds(const WorldShape& s);

/// Closest points of two shapes (on their surfaces). `distance` is negative (roughly) when they overlap;
/// `normal` points from `a` toward `b`.
struct ShapeDistance {
    float distance = 0.0f;
    Vec3 pointA{0.0f};
    Vec3 pointB{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
};
ShapeDistance Distance(const WorldShape& a, const WorldShape& b);

struct RayHitInfo {
    float distance = 0.0f;
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
};
/// Ray against a shape; `direction` is unit length. A ray that starts inside the shape does not hit it.
std::optional<RayHitInfo> RayCast(const WorldShape& s, Vec3 origin, Vec3 direction, float maxDistance);

/// First time in [t0, t1] at which two moving shapes come within `touchDistance` of each other, by
/// conservative advancement (each shape moves from its `from` pose to its `to` pose over [0, 1]).
struct SweepResult {
    float t = 0.0f;
    ShapeDistance contact;
};
std::optional<SweepResult> Sweep(const WorldShape& aFrom, const WorldShape& aTo, const WorldShape& bFrom,
                                 const WorldShape& bTo, float t0, float t1, float touchDistance);

/// The shape's outline for debug drawing: a sphere or a capsule's ends as three great circles (and a
/// capsule's sides as four lines), a box as its edges.
void DrawShape(DebugDraw& draw, const WorldShape& s, Color color);

}  // namespace wb::physics
