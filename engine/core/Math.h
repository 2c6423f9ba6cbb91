#pragma once

// Math on GLM with the game's conventions: left-handed axes (+x right, +y up, +z forward), angles in
// degrees, Euler angles applied about z, then x, then y, and read back in [0, 360). Quaternion algebra is
// the same in either handedness; only the renderer converts to GL's right-handed clip space.

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>

namespace wb {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using Color = glm::vec4;  // r, g, b, a in [0, 1]

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};
inline const Quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat AngleAxis(float degrees, Vec3 axis);
/// Euler angles in degrees, applied about z, then x, then y.
Quat Euler(Vec3 degrees);
inline Quat Euler(float x, float y, float z) {
    return Euler(Vec3{x, y, z});
}
/// Euler angles of a rotation, each in [0, 360).
Vec3 EulerAngles(Quat rotation);
/// Rotation that turns +z onto `forward` and +y as close to `up` as possible. A zero forward gives identity.
Quat LookRotation(Vec3 forward, Vec3 up = kUp);
/// Shortest rotation that turns direction `from` onto direction `to`.
Quat FromToRotation(Vec3 from, Vec3 to);
/// Angle between two directions in degrees, in [0, 180].
float Angle(Vec3 from, Vec3 to);
/// Angle between two rotations in degrees, in [0, 180].
float Angle(Quat a, Quat b);
/// Normalised vector, or zero for a (near) zero vector. Inline: ray casts and sweeps call it per query.
inline Vec3 SafeNormalize(Vec3 v) {
    const float length = glm::length(v);
    return length > 1e-12f ? v / length : Vec3(0.0f);
}
/// Moves `current` toward `target` by at most `maxDelta`.
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta);
/// Wraps degrees into [0, 360).
float Repeat360(float degrees);

inline float Clamp01(float v) {
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}
inline float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}
inline Color Lerp(Color a, Color b, float t) {
    return a + (b - a) * t;
}
inline bool ApproxEqual(float a, float b, float eps = 1e-5f) {
    return glm::abs(a - b) <= eps;
}
inline bool ApproxEqual(Vec3 a, Vec3 b, float eps = 1e-4f) {
    return glm::length(a - b) <= eps;
}

/// Model matrix of a translation, rotation and scale (scale first, then rotation, then translation).
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

/// The part of a ray inside a box, from ClipRayToBox.
struct RayBoxSpan {
    float enter = 0.0f;
    float exit = 0.0f;
    int enterAxis = 0;      ///< axis of the face the ray enters through (0 when it starts inside every slab)
    bool enterLow = false;  ///< whether that face is the box's low face on the axis
};
/// The part of the ray origin + direction * t, t in [tMin, tMax], inside the box [boxMin, boxMax] (faces
/// included), by slabs. An axis along which the direction is below 1e-12 runs parallel to its slab: the
/// origin must lie within it. Empty when the ray misses the box within the range. Inline: ray walks call it
/// per query.
inline std::optional<RayBoxSpan> ClipRayToBox(Vec3 origin, Vec3 direction, Vec3 boxMin, Vec3 boxMax,
                                              float tMin, float tMax) {
    RayBoxSpan span{tMin, tMax};
    for (int a = 0; a < 3; ++a) {
        if (std::abs(direction[a]) < 1e-12f) {
            if (origin[a] < boxMin[a] || origin[a] > boxMax[a]) {
                return std::nullopt;
            }
            continue;
        }
        const float tLow = (boxMin[a] - origin[a]) / direction[a];
        const float tHigh = (boxMax[a] - origin[a]) / direction[a];
        const float tNear = std::min(tLow, tHigh);
        if (tNear > span.enter) {
            span.enter = tNear;
            span.enterAxis = a;
            span.enterLow = tLow < tHigh;
        }
        span.exit = std::min(span.exit, std::max(tLow, tHigh));
        if (span.enter > span.exit) {
            return std::nullopt;
        }
    }
    return span;
}

}  // namespace wb
