#include "engine/render/Culling.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wb {
namespace {

// Keeps rounding on both sides (ours here, the rasteriser's winding test) from ever dropping a triangle
// seen nearly edge-on: about a twentieth of a degree.
constexpr float kAngleMargin = 1e-3f;

}  // namespace

NormalCone TriangleNormalCone(std::span<const Vec3> positions, std::span<const uint32_t> indices) {
    Vec3 sum(0.0f);
    bool any = false;
    const auto faceNormal = [&](size_t t) {
        const Vec3 a = positions[indices[t]];
        return glm::cross(positions[indices[t + 1]] - a, positions[indices[t + 2]] - a);
    };
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3 n = faceNormal(t);
        const float length = glm::length(n);
        if (length > 0.0f) {
            sum += n / length;
            any = true;
        }
    }
    const float sumLength = glm::length(sum);
    if (!any || sumLength <= 1e-6f) {
        return {};
    }
    NormalCone cone;
    cone.axis = sum / sumLength;
    float minCos = 1.0f;
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3 n = faceNormal(t);
        const float length = glm::length(n);
        if (length > 0.0f) {
            minCos = std::min(minCos, glm::dot(n / length, cone.axis));
        }
    }
    const float halfAngle = std::acos(std::clamp(minCos, -1.0f, 1.0f)) + kAngleMargin;
    if (halfAngle < 0.5f * std::numbers::pi_v<float>) {
        cone.sinHalfAngle = std::sin(halfAngle);
    }
    return cone;
}

bool FacesAwayFrom(const NormalCone& cone, Vec3 centre, float radius, Vec3 eye) {
    if (!cone.Bounded()) {
        return false;
    }
    // Every direction from the eye into the sphere lies within asin(r / d) of the centre's; the part
    // faces away when all of them are within 90 degrees minus the cone's half-angle of its axis. The
    // sum of sines bounds the sine of the sum, so this test is on the safe side.
    const Vec3 toCentre = centre - eye;
    const float distance = glm::length(toCentre);
    if (distance <= radius) {
        return false;
    }
    return glm::dot(toCentre, cone.axis) >= distance * (cone.sinHalfAngle + kAngleMargin) + radius;
}

Frustum Frustum::FromClipMatrix(const Mat4& m) {
    // Gribb and Hartmann: each clip plane is the fourth row of the matrix plus or minus another row.
    const auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Frustum f;
    f.planes = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    for (Vec4& p : f.planes) {
        const float length = glm::length(Vec3(p));
        if (length > 0.0f) {
            p /= length;
        }
    }
    return f;
}

bool Frustum::Intersects(Vec3 centre, float radius) const {
    return std::all_of(planes.begin(), planes.end(),
                       [&](const Vec4& p) { return glm::dot(Vec3(p), centre) + p.w >= -radius; });
}

}  // namespace wb
