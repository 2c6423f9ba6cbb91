#pragma once

#include <cstdint>
#include <optional>

#include "engine/physics/Collider.h"

namespace wb {

struct FieldRayHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};  // outward (toward empty space), unit length
    float distance = 0.0f;
};

struct FieldContact {
    Vec3 point{0.0f};               // on the surface, where the moving sphere first touches it
    Vec3 normal{0.0f, 1.0f, 0.0f};  // outward (toward empty space), unit length
    float fraction = 0.0f;          // of the way from `from` to `to`, in [0, 1]
};

/// A collider whose solid is the positive side of a density field that may change at any time (the
/// planet's voxel volume, carved every frame). The physics step and ray casts only ever ask these
/// world-space questions, so the answers must reflect the field at the moment of the call; the field is
/// taken to stand still during a step (a moving planet is queried where it is).
///
/// The step relies on SweepSphere with `from == to` to find how deep a resting shape reaches into the
/// solid (radius minus the distance from the centre to the reported point along the normal), so the
/// point of a touch at the start must be the nearest surface point, or close to it.
class FieldCollider : public Collider {
  public:
    /// Signed value at a world point: positive inside the solid, negative in empty space, zero on the
    /// surface. The magnitude need not be a distance.
    virtual float ValueAt(Vec3 worldPoint) const = 0;

    /// The first crossing into the solid along the ray (`direction` unit length) within `maxDistance`
    /// (which may be infinite). An origin already inside the solid hits at distance 0.
    virtual std::optional<FieldRayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance) const = 0;

    /// The first touch of a sphere of `radius` moving in a straight line from `from` to `to`. A sphere
    /// that already touches the solid at `from` reports fraction 0 with the nearest surface point.
    virtual std::optional<FieldContact> SweepSphere(Vec3 from, Vec3 to, float radius) const = 0;

    /// A world box outside which the field is empty; false (the default) means unbounded. Lets the step
    /// skip bodies that are nowhere near.
    virtual bool WorldBounds(physics::Aabb& bounds) const {
        (void)bounds;
        return false;
    }

    /// A world ball outside which the field is empty; false (the default) means none is known. Shapes
    /// whose whole motion stays outside it cost no query at all (a round planet's cube holds its orbits).
    virtual bool BoundingSphere(Vec3& centre, float& radius) const {
        (void)centre;
        (void)radius;
        return false;
    }

    /// A number that changes whenever the field's answers may change (it was carved or moved), or none
    /// (the default) when the field cannot tell. Queries repeated with the same arguments under the same
    /// revision get the same answers, so the step reuses them: a body resting on a field that neither
    /// moves nor changes costs it no query.
    virtual std::optional<uint64_t> Revision() const { return std::nullopt; }

    std::optional<physics::WorldShape> ComputeWorldShape() const final { return std::nullopt; }
    const FieldCollider* AsField() const final { return this; }

  protected:
    FieldCollider() = default;
    FieldCollider(const FieldCollider&) = default;
};

}  // namespace wb
