#pragma once

#include <array>
#include <span>

#include "engine/core/Math.h"

namespace wb {

/// A cone around `axis` that holds the face normal (b - a) x (c - a) of every triangle of a mesh part,
/// so a renderer that culls back faces can skip the part when the eye is behind all of them.
struct NormalCone {
    Vec3 axis{0.0f, 0.0f, 1.0f};
    /// Sine of the half-angle; above 1 when the normals are not within a half-space (such a part is
    /// never skipped for facing away).
    float sinHalfAngle = 2.0f;
    bool Bounded() const { return sinHalfAngle <= 1.0f; }
};

/// The tightest cone about the mean of the triangles' unit face normals, widened by a hair so rounding
/// never leaves a normal outside. Triangles of zero area (never rasterised) do not count.
NormalCone TriangleNormalCone(std::span<const Vec3> positions, std::span<const uint32_t> indices);

/// True when every triangle within the sphere (`centre`, `radius`) whose normal lies in `cone` faces
/// away from `eye` by a margin (the eye lies behind its plane), all in one frame. Conservative: a part
/// that might show a front face is never reported.
bool FacesAwayFrom(const NormalCone& cone, Vec3 centre, float radius, Vec3 eye);

/// The six planes of a view volume, facing inward, normalised.
struct Frustum {
    std::array<Vec4, 6> planes{};

    /// From a matrix that maps to GL clip space (projection x view, or that x model).
    static Frustum FromClipMatrix(const Mat4& clipFromSpace);
    /// False only when the sphere lies wholly outside one of the planes.
    bool Intersects(Vec3 centre, float radius) const;
};

}  // namespace wb
