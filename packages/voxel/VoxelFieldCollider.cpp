/*
 * Answers physics queries from the voxel field itself, with values shifted so that zero lies at
 * the iso level. Each query looks up its volume component first and has a fallback result when
 * there is none. Raycast and BoundingSphere share a cached ball around the solid, kept per volume
 * serial and change stamp, while Revision tracks the transform as well. The caches are written
 * from const methods without a lock, so calls on one collider must not overlap.
 */
#include "packages/voxel/VoxelFieldCollider.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace wb {

VoxelVolumeComponent* VoxelFieldCollider::Volume() const {
    if (VoxelVolumeComponent* v = settings.volume.Get()) {
        return v;
    }
    return GetNode().GetComponent<VoxelVolumeComponent>();
}

float VoxelFieldCollider::ValueAt(Vec3 worldPoint) const {
    VoxelVolumeComponent* v = Volume();
    // A missing volume reads like a sample of 0, the value found beyond a volume's edge.
    return v == nullptr ? -kVoxelIso : v->ValueAt(worldPoint) - kVoxelIso;
}

std::optional<FieldRayHit> VoxelFieldCollider::Raycast(Vec3 origin, Vec3 direction, float maxDistance) const {
    VoxelVolumeComponent* v = Volume();
    if (v == nullptr) {
        return std::nullopt;
    }
    const VoxelVolume& volume = v->Volume();  // placed at the node once for the whole ray
    // The volume is finite: an unbounded ray only needs to cross it.
    if (!std::isfinite(maxDistance)) {
        maxDistance = std::numeric_limits<float>::max();
    }
    // The walk starts where the ray enters the ball that holds all the solid: the empty space before it
    // costs nothing.
    float skipped = 0.0f;
    Vec3 centre{0.0f};
    float radius = 0.0f;
    SolidBall(volume, centre, radius);
    const Vec3 m = origin - centre;
    // For a unit direction the ray meets the ball where t * t + 2bt + c = 0. From 10 units away,
    // aimed straight at a ball of radius 4, b = -10, c = 84 and disc = 16, so the walk starts at
    // 10 - 4 = 6. A start inside the ball has c <= 0 and skips nothing.
    const float b = glm::dot(m, direction);
    const float c = glm::dot(m, m) - radius * radius;
    if (c > 0.0f) {
        const float disc = b * b - c;
        // From outside, b > 0 means the ray heads away from the centre, and a negative disc means
        // its line misses the ball.
        if (b > 0.0f || disc < 0.0f) {
            return std::nullopt;  // outside the ball and not reaching it
        }
        skipped = std::max(0.0f, -b - std::sqrt(disc));
        if (skipped > maxDistance) {
            return std::nullopt;
        }
    }
    const std::optional<VoxelHit> hit =
        volume.Raycast(origin + direction * skipped, direction, maxDistance - skipped);
    if (!hit) {
        return std::nullopt;
    }
    // The walk measured from the advanced start, so the skipped part is added back.
    return FieldRayHit{hit->point, hit->normal, hit->distance + skipped};
}

std::optional<FieldContact> VoxelFieldCollider::SweepSphere(Vec3 from, Vec3 to, float radius) const {
    VoxelVolumeComponent* v = Volume();
    if (v == nullptr) {
        return std::nullopt;
    }
    const Vec3 delta = to - from;
    const float length = glm::length(delta);
    // A sweep too short to normalise takes an arbitrary unit direction, and its fraction below
    // becomes 0 instead of a division by almost nothing.
    const Vec3 direction = length > 1e-7f ? delta / length : Vec3(0.0f, 1.0f, 0.0f);
    const std::optional<VoxelHit> hit = v->SphereCast(from, radius, direction, length);
    if (!hit) {
        return std::nullopt;
    }
    const float fraction = length > 1e-7f ? glm::clamp(hit->distance / length, 0.0f, 1.0f) : 0.0f;
    return FieldContact{hit->point, hit->normal, fraction};
}

std::optional<uint64_t> VoxelFieldCollider::Revision() const {
    VoxelVolumeComponent* v = Volume();
    if (v == nullptr) {
        return std::nullopt;
    }
    const VoxelVolume& volume = v->Volume();
    // The first call always counts, so numbering starts at 1. Several changes between two calls
    // raise the number only once.
    if (revision_ == 0 || volume.Serial() != seenVolume_ || volume.CurrentStamp() != seenStamp_ ||
        volume.VolumeToWorld() != seenToWorld_) {
        seenVolume_ = volume.Serial();
        seenStamp_ = volume.CurrentStamp();
        seenToWorld_ = volume.VolumeToWorld();
        ++revision_;
    }
    return revision_;
}

bool VoxelFieldCollider::WorldBounds(physics::Aabb& bounds) const {
    VoxelVolumeComponent* v = Volume();
    if (v == nullptr) {
        return false;
    }
    const VoxelVolume& volume = v->Volume();
    const float half = 0.5f * volume.Settings().sizeWorld;
    const Mat4& toWorld = volume.VolumeToWorld();
    // Starts inside out, so the first corner sets both ends. All eight corners are needed because
    // under rotation any of them can be the extreme one.
    bounds.min = Vec3(std::numeric_limits<float>::max());
    bounds.max = Vec3(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 local{(corner & 1) ? half : -half, (corner & 2) ? half : -half,
                         (corner & 4) ? half : -half};
        const Vec3 world = Vec3(toWorld * Vec4(local, 1.0f));
        bounds.min = glm::min(bounds.min, world);
        bounds.max = glm::max(bounds.max, world);
    }
    return true;
}

}  // namespace wb

namespace wb {

bool VoxelFieldCollider::BoundingSphere(Vec3& centre, float& radius) const {
    VoxelVolumeComponent* v = Volume();
    if (v == nullptr) {
        return false;
    }
    SolidBall(v->Volume(), centre, radius);
    return true;
}

void VoxelFieldCollider::SolidBall(const VoxelVolume& volume, Vec3& centre, float& radius) const {
    // The transform is not part of the key: the radius is cached in volume units and placed at the
    // end, so moving the node does not search the chunks again.
    if (!boundsValid_ || boundsVolume_ != volume.Serial() || boundsStamp_ != volume.CurrentStamp()) {
        // The surface reaches at most one cell past the outermost voxel centres of the 4x4x4 sub-blocks
        // holding solid.
        auto farthestOf = [&volume](glm::ivec3 firstVoxel, int size) {
            // Size 4 from voxel 4 covers voxels 4 to 7, widened to 3 and 8. The larger absolute
            // coordinate per axis gives the corner farthest from the volume's centre, its local
            // origin.
            const Vec3 first = Vec3(firstVoxel) - 1.0f;
            const Vec3 last = first + static_cast<float>(size + 1);
            return glm::length(
                glm::max(glm::abs(volume.VoxelCentre(first)), glm::abs(volume.VoxelCentre(last))));
        };
        const int perChunk = VoxelVolume::kChunkSize;
        // The order depends only on the volume's geometry, so edits leave it valid.
        if (orderVolume_ != volume.Serial()) {
            // Chunks from the farthest reach inward: once a chunk cannot beat the ball found so far, no
            // later one can.
            chunkOrder_.clear();
            for (int c = 0; c < volume.ChunkCount(); ++c) {
                chunkOrder_.emplace_back(farthestOf(volume.ChunkCoord(c) * perChunk, perChunk), c);
            }
            std::sort(chunkOrder_.begin(), chunkOrder_.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
            chunkSolidReach_.assign(static_cast<size_t>(volume.ChunkCount()), 0.0f);
            // A fresh volume's mesh stamps are 0, so the marker must be another value or
            // unmeasured chunks would pass as known.
            chunkSeenStamp_.assign(static_cast<size_t>(volume.ChunkCount()), kNeverSeen);
            orderVolume_ = volume.Serial();
        }
        // Each chunk's own reach is kept until the chunk changes, so a carve walks its few chunks again.
        float farthest = 0.0f;
        for (const auto& [reach, c] : chunkOrder_) {
            // Chunks left out by this break keep their old stamp and are measured if a later
            // search gets to them.
            if (reach <= farthest) {
                break;
            }
            const auto at = static_cast<size_t>(c);
            // An edit near a border also stamps the neighbouring chunks, which are then measured
            // again with the same result.
            if (chunkSeenStamp_[at] != volume.MeshStamp(c)) {
                float own = 0.0f;
                if (volume.ChunkMax(c) >= kVoxelSolidFrom) {
                    const glm::ivec3 chunkFirst = volume.ChunkCoord(c) * perChunk;
                    for (uint64_t bits = volume.ChunkSolidSubBlocks(c); bits != 0; bits &= bits - 1) {
                        const int b = std::countr_zero(bits);
                        // Bit 27 is 16 * 1 + 4 * 2 + 3, so sub-block (3, 2, 1), whose first voxel
                        // is (12, 8, 4) within the chunk.
                        const glm::ivec3 sub{b & 3, (b >> 2) & 3, b >> 4};
                        own = std::max(own, farthestOf(chunkFirst + sub * 4, 4));
                    }
                }
                chunkSolidReach_[at] = own;
                chunkSeenStamp_[at] = volume.MeshStamp(c);
            }
            farthest = std::max(farthest, chunkSolidReach_[at]);
        }
        boundsRadiusVolume_ = farthest;
        boundsVolume_ = volume.Serial();
        boundsStamp_ = volume.CurrentStamp();
        boundsValid_ = true;
    }
    const Mat4& toWorld = volume.VolumeToWorld();
    centre = Vec3(toWorld[3]);
    // One axis gives the scale, which relies on the node being scaled uniformly.
    radius = boundsRadiusVolume_ * glm::length(Vec3(toWorld[0]));
}

}  // namespace wb
