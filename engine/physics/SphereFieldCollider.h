#pragma once

#include <vector>

#include "engine/physics/FieldCollider.h"

namespace wb {

/// An analytic density field: a solid ball of `radius` around its node, minus spherical holes. It stands
/// in for the voxel planet in tests, benchmarks and tools (the values are distance bounds, so it is
/// marched by sphere tracing, Hart 1996).
class SphereFieldCollider : public Cloneable<SphereFieldCollider, FieldCollider> {
  public:
    struct Hole {
        Vec3 offset;  // from the node's position, world axes
        float radius;
        bool operator==(const Hole&) const = default;
    };
    struct Settings : ColliderSettings {
        float radius = 8.0f;
        /// Carve adds to these; a template copy starts with the template's holes.
        std::vector<Hole> holes;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    const ColliderSettings& CommonSettings() const override { return settings; }

    /// Removes a ball of `holeRadius` around a world point (takes effect at once).
    void Carve(Vec3 worldCentre, float holeRadius);

    float ValueAt(Vec3 worldPoint) const override;
    std::optional<FieldRayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance) const override;
    std::optional<FieldContact> SweepSphere(Vec3 from, Vec3 to, float sphereRadius) const override;
    bool WorldBounds(physics::Aabb& bounds) const override;
    bool BoundingSphere(Vec3& centre, float& ballRadius) const override;
    /// Outward unit normal of the surface nearest to `worldPoint` (from the field's gradient).
    Vec3 OutwardNormal(Vec3 worldPoint) const;

  private:
    float Evaluate(Vec3 worldPoint, Vec3* outwardNormal) const;
};

}  // namespace wb
