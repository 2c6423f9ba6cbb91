/*
 * Answers ray and moving-sphere queries against a ball with round holes by marching along the
 * path. Evaluate gives a signed value, positive in solid and negative in open space, whose size
 * never exceeds the distance to the surface. Both queries clip the path to the ball first and then
 * advance by that value, so they cannot skip over the surface. Holes are read on every evaluation,
 * so a carve shows in the next query.
 */
#include "engine/physics/SphereFieldCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Node.h"

namespace wb {
namespace {

// Serves both as the gap that counts as contact and as the shortest step, so a march near the
// surface still moves on.
constexpr float kSurfaceTolerance = 1e-4f;
constexpr int kMaxMarchSteps = 512;

/// Entry and exit distances of a ray through a ball, if it meets it.
bool ClipToBall(Vec3 centre, float r, Vec3 o, Vec3 d, float& tEnter, float& tExit) {
    const Vec3 oc = o - centre;
    const float b = glm::dot(oc, d);
    const float c = glm::dot(oc, oc) - r * r;
    const float disc = b * b - c;
    if (disc < 0.0f) {
        return false;
    }
    const float root = std::sqrt(disc);
    // A start inside the ball has its entry behind it, so the march begins at 0.
    tEnter = std::max(0.0f, -b - root);
    tExit = -b + root;
    return tExit >= 0.0f;
}

}  // namespace

void SphereFieldCollider::Carve(Vec3 worldCentre, float holeRadius) {
    // Stored relative to the node's position, so holes follow the ball when it moves; the node's
    // rotation plays no part.
    settings.holes.push_back({worldCentre - GetNode().Position(), holeRadius});
}

float SphereFieldCollider::Evaluate(Vec3 p, Vec3* outwardNormal) const {
    const Vec3 local = p - GetNode().Position();
    // The depth below the ball's surface, which each hole can only lower.
    float v = settings.radius - glm::length(local);
    const Hole* nearest = nullptr;
    for (const Hole& h : settings.holes) {
        // A hole only matters where it comes closer than the value so far: skip the root otherwise.
        const float reach = v + h.radius;
        const Vec3 d = local - h.offset;
        const float d2 = glm::dot(d, d);
        // Holds exactly when the hole's own value, distance minus radius, is below v. With v = 1
        // and a hole of radius 2 at distance 2.5, 6.25 < 9, so v drops to 0.5.
        if (reach > 0.0f && d2 < reach * reach) {
            v = std::sqrt(d2) - h.radius;
            nearest = &h;
        }
    }
    if (outwardNormal != nullptr) {
        // The surface nearest to p is the ball's (normal outward) or a hole's (normal toward its centre).
        const Vec3 n = nearest == nullptr ? SafeNormalize(local) : SafeNormalize(nearest->offset - local);
        *outwardNormal = n == Vec3{0.0f} ? kUp : n;
    }
    return v;
}

float SphereFieldCollider::ValueAt(Vec3 p) const {
    return Evaluate(p, nullptr);
}

Vec3 SphereFieldCollider::OutwardNormal(Vec3 p) const {
    Vec3 n;
    Evaluate(p, &n);
    return n;
}

std::optional<FieldRayHit> SphereFieldCollider::Raycast(Vec3 origin, Vec3 direction,
                                                        float maxDistance) const {
    float t = 0.0f;
    float tExit = 0.0f;
    if (!ClipToBall(GetNode().Position(), settings.radius + kSurfaceTolerance, origin, direction, t, tExit)) {
        return std::nullopt;
    }
    const float limit = std::min(maxDistance, tExit);
    for (int i = 0; i < kMaxMarchSteps && t <= limit; ++i) {
        const Vec3 p = origin + direction * t;
        const float v = ValueAt(p);
        // A start in solid passes at once and reports a hit at distance 0.
        if (v > -kSurfaceTolerance) {
            return FieldRayHit{p, OutwardNormal(p), t};
        }
        t += std::max(-v, kSurfaceTolerance);
    }
    return std::nullopt;
}

std::optional<FieldContact> SphereFieldCollider::SweepSphere(Vec3 from, Vec3 to, float sphereRadius) const {
    const Vec3 delta = to - from;
    const float length = glm::length(delta);
    const Vec3 dir = length > 0.0f ? delta / length : Vec3{0.0f};
    float t = 0.0f;
    if (length > 0.0f) {
        float tExit = 0.0f;
        // The sphere's centre can touch only within the ball's radius plus its own, so the clip
        // ball grows by that much.
        if (!ClipToBall(GetNode().Position(), settings.radius + sphereRadius + kSurfaceTolerance, from, dir,
                        t, tExit) ||
            t > length) {
            return std::nullopt;
        }
    }
    for (int i = 0; i < kMaxMarchSteps && t <= length; ++i) {
        const Vec3 p = from + dir * t;
        const float v = ValueAt(p);
        const float clearance = -v - sphereRadius;
        if (clearance <= kSurfaceTolerance) {
            const Vec3 n = OutwardNormal(p);
            // v is negative outside the solid, so p + n * v goes back from the centre to the
            // surface.
            return FieldContact{p + n * v, n, length > 0.0f ? std::min(1.0f, t / length) : 0.0f};
        }
        // Without motion the loop is a single overlap test at `from`.
        if (length == 0.0f) {
            break;
        }
        t += std::max(clearance, kSurfaceTolerance);
    }
    return std::nullopt;
}

bool SphereFieldCollider::BoundingSphere(Vec3& centre, float& ballRadius) const {
    centre = GetNode().Position();
    ballRadius = settings.radius;
    return true;
}

bool SphereFieldCollider::WorldBounds(physics::Aabb& bounds) const {
    // Holes only take material away, so the full ball's box still encloses what is left.
    const Vec3 c = GetNode().Position();
    bounds = {c - Vec3(settings.radius), c + Vec3(settings.radius)};
    return true;
}

}  // namespace wb
