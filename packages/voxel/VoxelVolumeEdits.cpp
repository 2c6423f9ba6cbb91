// The volume's edits: spheres written at a tree depth, and the boxes that refuse them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Assert.h"
#include "packages/voxel/GridWalk.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;

inline uint8_t Apply(uint8_t current, uint8_t value, VoxelModifyMode mode) {
    switch (mode) {
        case VoxelModifyMode::Set:
            return value;
        case VoxelModifyMode::Additive:
            return static_cast<uint8_t>(std::min(255, current + value));
        case VoxelModifyMode::Subtractive:
            return static_cast<uint8_t>(std::max(0, current - value));
    }
    return current;
}

}  // namespace

// One ModifySphere: the sphere in voxel indices and the cells of its depth that it reaches.
struct VoxelVolume::SphereEdit {
    VoxelVolume& volume;
    uint8_t value;
    VoxelModifyMode mode;
    int shift;       // log2 of the voxels per cell of the edit's depth
    int b;           // voxels per cell of that depth
    float h;         // from a cell's first voxel to its centre, in voxels
    float invB;      // a power of two: exact
    Vec3 ci;         // the centre, in voxel indices
    float r2;        // the radius squared, in voxels
    glm::ivec3 jLo;  // the cells of the depth the sphere's box covers, inclusive
    glm::ivec3 jHi;

    bool Restricted(int x, int y, int z) const;
    /// Writes the sphere into the part [lo, hi] (local voxels) of the chunk at `base`, densifying it on the
    /// first write; returns the local box of the voxels that changed. Its rows are written inline.
    [[gnu::flatten]] VoxelBox WriteChunk(Chunk& chunk, glm::ivec3 base, glm::ivec3 lo, glm::ivec3 hi) const;
    /// Writes voxels x0 .. x1 of one row (local y, z) of a dense chunk, growing `changed` by those that
    /// took a new value.
    void WriteRow(uint8_t* row, glm::ivec3 base, int x0, int x1, int y, int z, VoxelBox& changed) const;
};

bool VoxelVolume::SphereEdit::Restricted(int x, int y, int z) const {
    const Vec3 p{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    for (const Restriction& r : volume.restrictions_) {
        if (glm::all(glm::greaterThanEqual(p, r.minIndex)) && glm::all(glm::lessThanEqual(p, r.maxIndex))) {
            return true;
        }
    }
    return false;
}

VoxelBox VoxelVolume::SphereEdit::WriteChunk(Chunk& chunk, glm::ivec3 base, glm::ivec3 lo,
                                             glm::ivec3 hi) const {
    VoxelBox changed{glm::ivec3(N), glm::ivec3(-1)};
    uint8_t* data = chunk.data.get();
    for (int z = lo.z; z <= hi.z; ++z) {
        const int gz = base.z + z;
        const float dz = static_cast<float>((gz >> shift) * b) + h - ci.z;
        for (int y = lo.y; y <= hi.y; ++y) {
            const int gy = base.y + y;
            const float dy = static_cast<float>((gy >> shift) * b) + h - ci.y;
            const float rem = r2 - dy * dy - dz * dz;
            if (rem < 0.0f) {
                continue;
            }
            // The cells of the row whose centres lie in the sphere, then their voxels in this chunk.
            const float w = std::sqrt(rem);
            const int jx0 = std::max(jLo.x, CeilToInt((ci.x - w - h) * invB));
            const int jx1 = std::min(jHi.x, FloorToInt((ci.x + w - h) * invB));
            if (jx1 < jx0) {
                continue;
            }
            const int x0 = std::max(lo.x, jx0 * b - base.x);
            const int x1 = std::min(hi.x, jx1 * b + b - 1 - base.x);
            if (x1 < x0) {
                continue;
            }
            if (!data) {
                data = volume.Densify(chunk);
            }
            WriteRow(data + (z * N + y) * N, base, x0, x1, y, z, changed);
        }
    }
    return changed;
}

void VoxelVolume::SphereEdit::WriteRow(uint8_t* row, glm::ivec3 base, int x0, int x1, int y, int z,
                                       VoxelBox& changed) const {
    if (mode == VoxelModifyMode::Set && volume.restrictions_.empty()) {
        // The common crater: find the span that differs, then fill it.
        int first = x0;
        while (first <= x1 && row[first] == value) {
            ++first;
        }
        if (first <= x1) {
            int last = x1;
            while (row[last] == value) {
                --last;
            }
            std::memset(row + first, value, static_cast<size_t>(last - first + 1));
            changed.min = glm::min(changed.min, glm::ivec3(first, y, z));
            changed.max = glm::max(changed.max, glm::ivec3(last, y, z));
        }
        return;
    }
    int first = -1;
    int last = -1;
    for (int x = x0; x <= x1; ++x) {
        const uint8_t next = Apply(row[x], value, mode);
        if (next == row[x] ||
            (!volume.restrictions_.empty() && Restricted(base.x + x, base.y + y, base.z + z))) {
            continue;
        }
        row[x] = next;
        if (first < 0) {
            first = x;
        }
        last = x;
    }
    if (first >= 0) {
        changed.min = glm::min(changed.min, glm::ivec3(first, y, z));
        changed.max = glm::max(changed.max, glm::ivec3(last, y, z));
    }
}

void VoxelVolume::AddRestriction(Vec3 minWorld, Vec3 maxWorld) {
    // Bring all eight corners into the volume frame and keep their bounds.
    Vec3 lo(std::numeric_limits<float>::max());
    Vec3 hi(std::numeric_limits<float>::lowest());
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{(i & 1) ? maxWorld.x : minWorld.x, (i & 2) ? maxWorld.y : minWorld.y,
                          (i & 4) ? maxWorld.z : minWorld.z};
        const Vec3 index = VoxelIndexOf(Vec3(toVolume_ * Vec4(corner, 1.0f)));
        lo = glm::min(lo, index);
        hi = glm::max(hi, index);
    }
    restrictions_.push_back({lo, hi});
}

bool VoxelVolume::ModifySphere(Vec3 centreWorld, Quat /*rotation*/, float radiusWorld, int depth,
                               uint8_t value, VoxelModifyMode mode, int layer) {
    Expect(layer == 0, "VoxelVolume::ModifySphere: only data layer 0 exists");
    if (radiusWorld <= 0.0f) {
        return false;
    }
    if (mode != VoxelModifyMode::Set && value == 0) {
        return false;
    }
    depth = std::clamp(depth, 0, settings_.depth);
    const int shift = settings_.depth - depth;
    const int b = 1 << shift;
    const float h = 0.5f * static_cast<float>(b - 1);
    const int cellsAtDepth = voxels_ >> shift;
    const Vec3 ci = VoxelIndexOf(Vec3(toVolume_ * Vec4(centreWorld, 1.0f)));
    const float ri = radiusWorld / (scale_ * cell_);
    SphereEdit edit{.volume = *this,
                    .value = value,
                    .mode = mode,
                    .shift = shift,
                    .b = b,
                    .h = h,
                    .invB = 1.0f / static_cast<float>(b),
                    .ci = ci,
                    .r2 = ri * ri};
    for (int a = 0; a < 3; ++a) {
        edit.jLo[a] = std::max(0, static_cast<int>(std::ceil((ci[a] - ri - h) / static_cast<float>(b))));
        edit.jHi[a] = std::min(cellsAtDepth - 1,
                               static_cast<int>(std::floor((ci[a] + ri - h) / static_cast<float>(b))));
        if (edit.jHi[a] < edit.jLo[a]) {
            return false;
        }
    }
    const glm::ivec3 vLo = edit.jLo * b;
    const glm::ivec3 vHi = edit.jHi * b + (b - 1);
    const glm::ivec3 cLo = vLo >> kChunkBits;
    const glm::ivec3 cHi = vHi >> kChunkBits;

    const uint64_t stampBefore = stamp_;
    ++stamp_;
    bool anyChanged = false;
    glm::ivec3 changedChunkLo(chunks_);
    glm::ivec3 changedChunkHi(-1);
    for (int cz = cLo.z; cz <= cHi.z; ++cz) {
        for (int cy = cLo.y; cy <= cHi.y; ++cy) {
            for (int cx = cLo.x; cx <= cHi.x; ++cx) {
                const int index = ChunkIndex(cx, cy, cz);
                Chunk& chunk = chunks_v_[static_cast<size_t>(index)];
                if (!chunk.data && Apply(chunk.min, value, mode) == chunk.min) {
                    continue;  // uniform and unchanged by this mode and value
                }
                if (chunk.data && mode == VoxelModifyMode::Set && chunk.min == value && chunk.max == value) {
                    continue;
                }
                const glm::ivec3 base{cx * N, cy * N, cz * N};
                const VoxelBox changed = edit.WriteChunk(chunk, base, glm::max(vLo, base) - base,
                                                         glm::min(vHi, base + (N - 1)) - base);
                if (changed.Empty()) {
                    if (chunk.data) {
                        Compact(chunk);  // densified but nothing written (restricted): fold back
                    }
                    continue;
                }
                CompactChanged(index);
                MarkChanged(index, changed);
                anyChanged = true;
                changedChunkLo = glm::min(changedChunkLo, glm::ivec3(cx, cy, cz));
                changedChunkHi = glm::max(changedChunkHi, glm::ivec3(cx, cy, cz));
            }
        }
    }
    if (!anyChanged) {
        stamp_ = stampBefore;
        return false;
    }
    RecomputeBlocks(changedChunkLo - 1, changedChunkHi);
    return true;
}

}  // namespace wb
