/*
 * Builds, converts and compares rotations and composes model matrices on top of GLM. Angles become
 * radians only around the trigonometric calls. Zero vectors get a fixed answer instead of a
 * division by zero, and cosines and sines are clamped before acos and asin, so rounding cannot
 * push them out of range.
 */
#include "engine/core/Math.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace wb {

Quat AngleAxis(float degrees, Vec3 axis) {
    const float length = glm::length(axis);
    if (length < 1e-12f) {
        return kIdentity;
    }
    return glm::angleAxis(glm::radians(degrees), axis / length);
}

Quat Euler(Vec3 degrees) {
    // The rightmost factor acts first, giving z, then x, then y. EulerAngles solves exactly this
    // product, so the two must change together.
    return AngleAxis(degrees.y, kUp) * AngleAxis(degrees.x, kRight) * AngleAxis(degrees.z, kForward);
}

float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0.0f) {
        r += 360.0f;
    }
    // A tiny negative angle can round up to the excluded bound: -1e-6 + 360 is 360.0f in single
    // precision, which becomes 0 here.
    if (r >= 360.0f) {
        r -= 360.0f;
    }
    return r;
}

Vec3 EulerAngles(Quat q) {
    // For R = Ry * Rx * Rz: forward = (cos x sin y, -sin x, cos x cos y), right.y = sin z cos x,
    // up.y = cos z cos x.
    q = glm::normalize(q);
    const Vec3 f = q * kForward;
    const Vec3 r = q * kRight;
    const Vec3 u = q * kUp;
    const float sinX = glm::clamp(-f.y, -1.0f, 1.0f);
    const float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    // Past about 89.7 degrees of pitch, cos x nears zero and both atan2 calls would work on
    // rounding noise.
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(f.x, f.z);
        z = std::atan2(r.y, u.y);
    } else {
        // Gimbal lock: fold the whole yaw-roll into y with z = 0 (right = (cos y, 0, -sin y)).
        y = std::atan2(-r.z, r.x);
    }
    return {Repeat360(glm::degrees(x)), Repeat360(glm::degrees(y)), Repeat360(glm::degrees(z))};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = SafeNormalize(forward);
    if (f == Vec3(0.0f)) {
        return kIdentity;
    }
    Vec3 right = glm::cross(up, f);
    if (glm::length(right) < 1e-6f) {
        // Forward is parallel to up: any right-angle vector serves.
        right = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
    }
    right = glm::normalize(right);
    // Recomputed because the given up need not be at right angles to forward; the three columns
    // are the images of +x, +y and +z.
    const Vec3 newUp = glm::cross(f, right);
    return glm::normalize(glm::quat_cast(Mat3(right, newUp, f)));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = SafeNormalize(from);
    const Vec3 b = SafeNormalize(to);
    if (a == Vec3(0.0f) || b == Vec3(0.0f)) {
        return kIdentity;
    }
    const float d = glm::dot(a, b);
    if (d > 0.999999f) {
        return kIdentity;
    }
    // Opposite directions leave the axis open, so any perpendicular to a will do; kUp steps in
    // when a lies along x and the first cross product vanishes.
    if (d < -0.999999f) {
        Vec3 axis = glm::cross(kRight, a);
        if (glm::length(axis) < 1e-6f) {
            axis = glm::cross(kUp, a);
        }
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    return glm::rotation(a, b);
}

float Angle(Vec3 from, Vec3 to) {
    const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denom < 1e-15f) {
        return 0.0f;
    }
    return glm::degrees(std::acos(glm::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f)));
}

float Angle(Quat a, Quat b) {
    // q and -q are the same rotation, hence the abs; a dot of 0.7071 gives 2 * 45 = 90 degrees.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    const Vec3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance <= maxDelta || distance < 1e-12f) {
        return target;
    }
    return current + delta / distance * maxDelta;
}

Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale) {
    Mat4 m = glm::mat4_cast(rotation);
    // Scaling the rotation's columns equals multiplying by a scale matrix on the right, so scale
    // acts first.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

}  // namespace wb
