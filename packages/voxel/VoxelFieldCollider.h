#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/physics/FieldCollider.h"
#include "engine/scene/Node.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb {

/// The planet's collider: physics asks the voxel volume itself, so contacts and ray casts meet the
/// carved surface the moment a carve returns, with no collision mesh to rebuild.
class VoxelFieldCollider : public Cloneable<VoxelFieldCollider, FieldCollider> {
  public:
    struct Settings : ColliderSettings {
        /// The volume to collide with; the one on this node when left empty.
        ComponentRef<VoxelVolumeComponent> volume;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;
    const ColliderSettings& CommonSettings() const override { return settings; }

    VoxelFieldCollider() = default;
    /// The copy asks its own volume afresh.
    VoxelFieldCollider(const VoxelFieldCollider& other) : Cloneable(other), settings(other.settings) {}

    float ValueAt(Vec3 worldPoint) const override;
    std::optional<FieldRayHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance) const override;
    std::optional<FieldContact> SweepSphere(Vec3 from, Vec3 to, float radius) const override;
    bool WorldBounds(physics::Aabb& bounds) const override;
    /// A ball around the volume's centre holding every 4x4x4 block of voxels with solid in it (and the
    /// cell beyond),
    /// recomputed only after the volume changed.
    bool BoundingSphere(Vec3& centre, float& radius) const override;

    /// Changes with every change of the volume's voxels, of its placement, or of the volume itself.
    std::optional<uint64_t> Revision() const override;

  private:
    VoxelVolumeComponent* Volume() const;
    /// BoundingSphere of a volume already placed.
    void SolidBall(const VoxelVolume& volume, Vec3& centre, float& radius) const;

    mutable uint64_t seenVolume_ = 0;  // the volume's serial
    mutable uint64_t seenStamp_ = 0;
    mutable Mat4 seenToWorld_{1.0f};
    mutable uint64_t revision_ = 0;

    mutable uint64_t boundsVolume_ = 0;  // serial of the volume the ball was found for
    mutable uint64_t boundsStamp_ = 0;
    mutable bool boundsValid_ = false;
    mutable float boundsRadiusVolume_ = 0.0f;  // in the volume's own units
    // For the volume of serial orderVolume_: every chunk with the farthest reach of its voxels, farthest
    // first; and per chunk the reach of its solid sub-blocks, as of the chunk's mesh stamp then.
    static constexpr uint64_t kNeverSeen = ~uint64_t{0};
    mutable std::vector<std::pair<float, int>> chunkOrder_;
    mutable std::vector<float> chunkSolidReach_;
    mutable std::vector<uint64_t> chunkSeenStamp_;
    mutable uint64_t orderVolume_ = 0;
};

}  // namespace wb
