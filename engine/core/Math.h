#pragma once

// Math on GLM with the game's conventions: left-handed axes (+x right, +y up, +z forward), angles in
// degrees, Euler angles applied about z, then x, then y, and read back in [0, 360). Quaternion algebra is
// the same in either handedness; only the renderer converts to GL's right-handed clip space.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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

}  // namespace wb
