// The volume's edits: spheres with a soft rim, and the boxes that refuse them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Assert.h"
#include "packages/voxel/GridWalk.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;
/// A Set leaves a rim voxel as it is when the rim would move it by less than this and keep it on the same
/// side of the surface: a beam held on one spot lands a little aside every frame, and re-meshing the
/// whole rim for a surface that moves by a fraction of a voxel costs more than it shows.
constexpr int kRimSettle = 12;

/// How far (voxels) a distance across the rim may be off when it is taken from its square by a tangent.
constexpr float kTangentError = 0.05f;

// True when a Set's rim need not move `current` to `next`.
inline bool Settled(uint8_t current, uint8_t next) {
    return std::abs(static_cast<int>(next) - static_cast<int>(current)) < kRimSettle &&
           (current >= kVoxelSolidFrom) == (next >= kVoxelSolidFrom);
}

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

// One ModifySphere: the sphere in voxel indices, its full-strength core and the rim where it fades out.
struct VoxelVolume::SphereEdit {
    VoxelVolume& volume;
    uint8_t value;
    VoxelModifyMode mode;
    bool fills;     // a Set that makes solid: its rim ramps down toward 0 and never lowers a voxel
    Vec3 ci;        // the centre, in voxel indices
    float rCore;    // within this distance (voxels) the edit is at full strength
    float rOuter;   // beyond it nothing changes
    float invRim;   // 1 / (rOuter - rCore)
    float rimMid;   // the rim's middle radius where distances come from their squares, else 0
    glm::ivec3 lo;  // the voxels the sphere's box covers, inclusive
    glm::ivec3 hi;

    bool Restricted(int x, int y, int z) const;
    /// Writes the sphere into the part [lo, hi] (local voxels) of the chunk at `base`, densifying it on the
    /// first write; returns the local box of the voxels that changed. Its rows are written inline.
    [[gnu::flatten]] VoxelBox WriteChunk(Chunk& chunk, glm::ivec3 base, glm::ivec3 lo, glm::ivec3 hi) const;
    /// Writes voxels x0 .. x1 of one row (local y, z) of a dense chunk, those in c0 .. c1 at full strength,
    /// growing `changed` by those that took a new value. `dyz2` is the row's squared distance from the
    /// centre across the row.
    void WriteRow(uint8_t* row, glm::ivec3 base, int x0, int x1, int c0, int c1, int y, int z, float dyz2,
                  VoxelBox& changed) const;
    /// The new value of a voxel in the rim, where the edit has `strength` (1 at the core's edge, 0 at the
    /// rim's outer edge).
    uint8_t RimValue(uint8_t current, float strength) const;
    /// The new value of a voxel in the core.
    uint8_t CoreValue(uint8_t current) const { return Apply(current, value, mode); }
    /// False when no voxel of value `current` can change in the rim (a uniform chunk's row that only the
    /// rim reaches is then left alone, uniform).
    bool RimCanChange(uint8_t current) const;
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

uint8_t VoxelVolume::SphereEdit::RimValue(uint8_t current, float strength) const {
    const float v = static_cast<float>(value);
    switch (mode) {
        case VoxelModifyMode::Set: {
            if (fills) {
                const int target = static_cast<int>(v * strength + 0.5f);
                return static_cast<uint8_t>(std::max<int>(current, target));
            }
            const int target = static_cast<int>(v + (255.0f - v) * (1.0f - strength) + 0.5f);
            return static_cast<uint8_t>(std::min<int>(current, target));
        }
        case VoxelModifyMode::Additive:
            return static_cast<uint8_t>(std::min(255, current + static_cast<int>(v * strength + 0.5f)));
        case VoxelModifyMode::Subtractive:
            return static_cast<uint8_t>(std::max(0, current - static_cast<int>(v * strength + 0.5f)));
    }
    return current;
}

bool VoxelVolume::SphereEdit::RimCanChange(uint8_t current) const {
    switch (mode) {
        case VoxelModifyMode::Set:
            return fills ? current < value : current > value;
        case VoxelModifyMode::Additive:
            return current < 255;
        case VoxelModifyMode::Subtractive:
            return current > 0;
    }
    return false;
}

VoxelBox VoxelVolume::SphereEdit::WriteChunk(Chunk& chunk, glm::ivec3 base, glm::ivec3 lo,
                                             glm::ivec3 hi) const {
    VoxelBox changed{glm::ivec3(N), glm::ivec3(-1)};
    uint8_t* data = chunk.data.get();
    const bool rimChangesUniform = data != nullptr || RimCanChange(chunk.min);
    const float rOuter2 = rOuter * rOuter;
    const float rCore2 = rCore * rCore;
    for (int z = lo.z; z <= hi.z; ++z) {
        const float dz = static_cast<float>(base.z + z) - ci.z;
        for (int y = lo.y; y <= hi.y; ++y) {
            const float dy = static_cast<float>(base.y + y) - ci.y;
            const float dyz2 = dy * dy + dz * dz;
            const float rem = rOuter2 - dyz2;
            if (rem < 0.0f) {
                continue;
            }
            // The voxels of the row within the rim's outer edge, then those within the core.
            const float w = std::sqrt(rem);
            const int x0 = std::max(lo.x, CeilToInt(ci.x - w) - base.x);
            const int x1 = std::min(hi.x, FloorToInt(ci.x + w) - base.x);
            if (x1 < x0) {
                continue;
            }
            int c0 = x1 + 1;
            int c1 = x1;
            if (const float remCore = rCore2 - dyz2; remCore >= 0.0f) {
                const float wc = std::sqrt(remCore);
                c0 = std::max(x0, CeilToInt(ci.x - wc) - base.x);
                c1 = std::min(x1, FloorToInt(ci.x + wc) - base.x);
            }
            if (!data) {
                if (c1 < c0 && !rimChangesUniform) {
                    continue;
                }
                data = volume.Densify(chunk);
            }
            WriteRow(data + (z * N + y) * N, base, x0, x1, c0, c1, y, z, dyz2, changed);
        }
    }
    return changed;
}

void VoxelVolume::SphereEdit::WriteRow(uint8_t* row, glm::ivec3 base, int x0, int x1, int c0, int c1, int y,
                                       int z, float dyz2, VoxelBox& changed) const {
    int first = -1;
    int last = -1;
    const auto note = [&first, &last](int x) {
        if (first < 0) {
            first = x;
        }
        last = x;
    };
    const bool restricted = !volume.restrictions_.empty();
    const auto rim = [&](int from, int to) {
        if (to < from) {
            return;
        }
        // The strengths of the whole span first, then the values. Strength falls linearly with the
        // distance d across the rim; a big sphere's rim is thin beside its radius, so there d is taken
        // from d² by the tangent at the rim's middle (off by (d - m)² / 2m, at most a twentieth of a voxel
        // where it is used), which leaves the loop free of square roots for the vectoriser.
        std::array<float, N> strength;
        const float dx0 = static_cast<float>(base.x) - ci.x;
        if (rimMid > 0.0f) {
            const float a = -0.5f / rimMid * invRim;
            const float b = (rOuter - 0.5f * rimMid) * invRim;
            for (int x = from; x <= to; ++x) {
                const float dx = static_cast<float>(x) + dx0;
                strength[static_cast<size_t>(x)] = std::clamp((dx * dx + dyz2) * a + b, 0.0f, 1.0f);
            }
        } else {
            for (int x = from; x <= to; ++x) {
                const float dx = static_cast<float>(x) + dx0;
                strength[static_cast<size_t>(x)] =
                    std::clamp((rOuter - std::sqrt(dx * dx + dyz2)) * invRim, 0.0f, 1.0f);
            }
        }
        if (mode == VoxelModifyMode::Set && !restricted) {
            // The common crater's rim, branch-free: each voxel is pulled toward a target that climbs
            // from the value at the core to solid (or empty, for a fill) at the outer edge.
            std::array<uint8_t, N> next;
            const float v = static_cast<float>(value);
            const float far = fills ? -v : 255.0f - v;
            for (int x = from; x <= to; ++x) {
                const auto i = static_cast<size_t>(x);
                const auto target = static_cast<uint8_t>(v + far * (1.0f - strength[i]) + 0.5f);
                next[i] = fills ? std::max(row[x], target) : std::min(row[x], target);
            }
            for (int x = from; x <= to; ++x) {
                const uint8_t n = next[static_cast<size_t>(x)];
                if (n != row[x] && !Settled(row[x], n)) {
                    row[x] = n;
                    note(x);
                }
            }
            return;
        }
        for (int x = from; x <= to; ++x) {
            const uint8_t next = RimValue(row[x], strength[static_cast<size_t>(x)]);
            if (next == row[x] || (mode == VoxelModifyMode::Set && Settled(row[x], next)) ||
                (restricted && Restricted(base.x + x, base.y + y, base.z + z))) {
                continue;
            }
            row[x] = next;
            note(x);
        }
    };
    rim(x0, std::min(x1, c0 - 1));
    if (c0 <= c1) {
        if (mode == VoxelModifyMode::Set && !restricted) {
            // The common crater: find the span of the core that differs, then fill it.
            int from = c0;
            while (from <= c1 && row[from] == value) {
                ++from;
            }
            if (from <= c1) {
                int to = c1;
                while (row[to] == value) {
                    --to;
                }
                std::memset(row + from, value, static_cast<size_t>(to - from + 1));
                note(from);
                note(to);
            }
        } else {
            for (int x = c0; x <= c1; ++x) {
                const uint8_t next = CoreValue(row[x]);
                if (next == row[x] || (restricted && Restricted(base.x + x, base.y + y, base.z + z))) {
                    continue;
                }
                row[x] = next;
                note(x);
            }
        }
    }
    rim(std::max(x0, c1 + 1), x1);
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
    // The rim is half a cell of the depth wide, two voxels at least: the sphere is written voxel by voxel,
    // so any ramp the hull can interpolate across gives smooth walls at any depth. It lies mostly inside
    // the sphere (the surface ends up half a rim inside the radius), so that the edit reaches little
    // beyond the radius and re-meshes no more chunks than a hard-edged ball. A sphere smaller than its rim
    // keeps its inner half at full strength.
    const float cellVoxels = static_cast<float>(1 << (settings_.depth - depth));
    const Vec3 volumeCentre = Vec3(toVolume_ * Vec4(centreWorld, 1.0f));
    const Vec3 ci = VoxelIndexOf(volumeCentre);
    const float ri = radiusWorld / (scale_ * cell_);
    const float halfRim = std::min(0.5f * std::max(0.5f * cellVoxels, 2.0f), ri / 3.0f);
    SphereEdit edit{.volume = *this,
                    .value = value,
                    .mode = mode,
                    .fills = mode == VoxelModifyMode::Set && value >= kVoxelSolidFrom,
                    .ci = ci,
                    .rCore = ri - 1.5f * halfRim,
                    .rOuter = ri + 0.5f * halfRim,
                    .invRim = 1.0f / (2.0f * halfRim),
                    // off by at most halfRim² / (2 * middle)
                    .rimMid = halfRim * halfRim <= 2.0f * kTangentError * (ri - 0.5f * halfRim)
                                  ? ri - 0.5f * halfRim
                                  : 0.0f,
                    .lo = {},
                    .hi = {}};
    for (int a = 0; a < 3; ++a) {
        edit.lo[a] = std::max(0, CeilToInt(ci[a] - edit.rOuter));
        edit.hi[a] = std::min(voxels_ - 1, FloorToInt(ci[a] + edit.rOuter));
        if (edit.hi[a] < edit.lo[a]) {
            return false;
        }
    }
    const glm::ivec3 vLo = edit.lo;
    const glm::ivec3 vHi = edit.hi;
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
    edits_.Push({.centre = volumeCentre, .radius = radiusWorld / scale_, .time = editClock_});
    return true;
}

}  // namespace wb
