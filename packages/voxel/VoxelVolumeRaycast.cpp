// The volume's ray walk: the first point along a ray where the trilinear field reaches the surface. The
// ray walks chunks, then 4x4x4 sub-regions, then cells (GridRay at three levels), stepping over what the
// blocks' bounds and sub-region bits show to be empty and stopping at once in what they show to be solid.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "engine/core/DebugDraw.h"
#include "packages/voxel/GridWalk.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;

constexpr uint64_t kCornerTopBits = 0x8080808080808080ull;  // the solid bit of each of eight packed samples

// The eight corner samples of a cell inside one chunk, byte k = corner k (x fastest).
inline uint64_t PackCorners(const uint8_t* b) {
    return static_cast<uint64_t>(b[0]) | static_cast<uint64_t>(b[1]) << 8 |
           static_cast<uint64_t>(b[N]) << 16 | static_cast<uint64_t>(b[N + 1]) << 24 |
           static_cast<uint64_t>(b[N * N]) << 32 | static_cast<uint64_t>(b[N * N + 1]) << 40 |
           static_cast<uint64_t>(b[N * N + N]) << 48 | static_cast<uint64_t>(b[N * N + N + 1]) << 56;
}

// The first s in [0, length] where the trilinear value of the corners `c` (x fastest) along p + d * s
// reaches the surface. Along a ray the trilinear value is a cubic in s: it is split where its derivative
// vanishes, so each piece is monotonic and the first piece that ends in solid holds the first crossing,
// which is then bisected. Returns the solid side of the last bracket.
std::optional<float> FirstCrossing(const std::array<float, 8>& c, Vec3 p, Vec3 d, float length) {
    // f = a0 + a1 x + a2 y + a3 z + a4 xy + a5 xz + a6 yz + a7 xyz over the cell.
    const float a1 = c[1] - c[0];
    const float a2 = c[2] - c[0];
    const float a3 = c[4] - c[0];
    const float a4 = c[3] - c[2] - c[1] + c[0];
    const float a5 = c[5] - c[4] - c[1] + c[0];
    const float a6 = c[6] - c[4] - c[2] + c[0];
    const float a7 = c[7] - c[6] - c[5] - c[3] + c[4] + c[2] + c[1] - c[0];
    const float k0 = c[0] + a1 * p.x + a2 * p.y + a3 * p.z + a4 * p.x * p.y + a5 * p.x * p.z +
                     a6 * p.y * p.z + a7 * p.x * p.y * p.z - kVoxelIso;
    if (k0 >= 0.0f) {
        return 0.0f;
    }
    const float k1 = a1 * d.x + a2 * d.y + a3 * d.z + a4 * (p.x * d.y + p.y * d.x) +
                     a5 * (p.x * d.z + p.z * d.x) + a6 * (p.y * d.z + p.z * d.y) +
                     a7 * (p.x * p.y * d.z + p.x * p.z * d.y + p.y * p.z * d.x);
    const float k2 = a4 * d.x * d.y + a5 * d.x * d.z + a6 * d.y * d.z +
                     a7 * (p.x * d.y * d.z + p.y * d.x * d.z + p.z * d.x * d.y);
    const float k3 = a7 * d.x * d.y * d.z;
    auto g = [&](float s) { return ((k3 * s + k2) * s + k1) * s + k0; };

    // Where the derivative 3 k3 s^2 + 2 k2 s + k1 vanishes inside the segment, in order.
    std::array<float, 3> ends{};
    int count = 0;
    auto addEnd = [&](float s) {
        if (s > 0.0f && s < length) {
            ends[static_cast<size_t>(count++)] = s;
        }
    };
    const float qa = 3.0f * k3;
    const float qb = 2.0f * k2;
    if (std::abs(qa) > 1e-6f * (std::abs(qb) + std::abs(k1))) {
        const float disc = qb * qb - 4.0f * qa * k1;
        if (disc > 0.0f) {
            const float root = std::sqrt(disc);
            const float s0 = (-qb - root) / (2.0f * qa);
            const float s1 = (-qb + root) / (2.0f * qa);
            addEnd(std::min(s0, s1));
            addEnd(std::max(s0, s1));
        }
    } else if (qb != 0.0f) {
        addEnd(-k1 / qb);
    }
    ends[static_cast<size_t>(count++)] = length;

    float lo = 0.0f;
    for (int i = 0; i < count; ++i) {
        float hi = ends[static_cast<size_t>(i)];
        if (g(hi) < 0.0f) {
            lo = hi;
            continue;
        }
        for (int it = 0; it < 7; ++it) {  // to 1/128 of the piece
            const float mid = 0.5f * (lo + hi);
            (g(mid) >= 0.0f ? hi : lo) = mid;
        }
        return hi;
    }
    return std::nullopt;
}

}  // namespace

// One ray's walk, in voxel-index space with t in world distance, and what it knows of the block it is in.
struct VoxelVolume::RayWalk {
    RayWalk(const VoxelVolume& v, GridRay r, DebugDraw* d) : volume(v), ray(r), draw(d) {}

    const VoxelVolume& volume;
    GridRay ray;
    DebugDraw* draw;  // read only by the walk that draws

    // The block being walked.
    glm::ivec3 block{0};
    uint64_t regions = 0;  // its sub-regions whose cells can touch solid
    uint64_t surface = 0;  // ... and empty
    const Chunk* chunk = nullptr;
    const uint8_t* data = nullptr;  // null when the chunk is uniform
    // The chunks a cell on the block's upper borders reaches into, found at the first such cell (a uniform
    // chunk is read through an offset masked to 0); FindAround fills them.
    std::array<const uint8_t*, 8> around;
    std::array<int, 8> aroundMask;
    bool aroundFound = false;

    /// Walks the blocks from t0 to t1, inside the sample box.
    template <bool kDraw>
    std::optional<float> Run(float t0, float t1);
    /// A block of kChunkSize cells: all solid hits at once, all empty is stepped over, the rest is walked by
    /// sub-region.
    template <bool kDraw>
    std::optional<float> VisitBlock(glm::ivec3 blockAt, float ta, float tb);
    /// A sub-region of 4 cells a side: one whose corners hold no solid voxel is stepped over, one whose
    /// corners are all solid hits at once, the rest is walked cell by cell.
    template <bool kDraw>
    std::optional<float> VisitRegion(glm::ivec3 region, float ra, float rb);
    /// A cell between samples: the first point where the trilinear value reaches the surface. Its corners
    /// are tested as bytes; only a cell the surface may cross is converted.
    template <bool kDraw>
    std::optional<float> VisitCell(glm::ivec3 cell, float tCell, float tExit);
    /// The corner samples, packed, of a cell whose corners reach past the block's upper borders.
    uint64_t BorderCorners(glm::ivec3 local);
    void FindAround();
    /// Draws the cells first .. first + count - 1 (a box of them) as one box.
    void DrawCells(glm::ivec3 first, int count) const;
};

template <bool kDraw>
std::optional<float> VoxelVolume::RayWalk::Run(float t0, float t1) {
    return ray.Walk(kChunkBits, glm::ivec3(0), glm::ivec3(volume.chunks_ - 1), t0, t1,
                    [this](glm::ivec3 at, float ta, float tb) { return VisitBlock<kDraw>(at, ta, tb); });
}

template <bool kDraw>
std::optional<float> VoxelVolume::RayWalk::VisitBlock(glm::ivec3 blockAt, float ta, float tb) {
    const int bi = volume.ChunkIndex(blockAt.x, blockAt.y, blockAt.z);
    if (volume.blockMin_[bi] >= kVoxelSolidFrom) {
        if constexpr (kDraw) {
            DrawCells(blockAt * N, N);
        }
        return ta;
    }
    if (volume.blockMax_[bi] < kVoxelSolidFrom) {
        return std::nullopt;
    }
    block = blockAt;
    regions = volume.solidRegionBits_[bi];
    surface = volume.surfaceBits_[bi];
    chunk = &volume.chunks_v_[static_cast<size_t>(bi)];
    data = chunk->data.get();
    aroundFound = false;
    return ray.Walk(2, blockAt * 4, blockAt * 4 + 3, ta, tb, [this](glm::ivec3 region, float ra, float rb) {
        return VisitRegion<kDraw>(region, ra, rb);
    });
}

template <bool kDraw>
std::optional<float> VoxelVolume::RayWalk::VisitRegion(glm::ivec3 region, float ra, float rb) {
    const int bit = ((region.z & 3) * 16) + ((region.y & 3) * 4) + (region.x & 3);
    if (!((regions >> bit) & 1)) {
        return std::nullopt;
    }
    const glm::ivec3 lo = region * 4;
    if (!((surface >> bit) & 1)) {
        if constexpr (kDraw) {
            DrawCells(lo, 4);
        }
        return ra;  // every corner of every cell here is solid
    }
    if (data != nullptr) {
        // The cells' corners span five slices of the chunk: their lines are asked for at once, so that the
        // walk does not wait for each in turn.
        const glm::ivec3 local = lo & (N - 1);
        for (int z = local.z; z <= std::min(local.z + 4, N - 1); ++z) {
            const uint8_t* slice = data + (z * N + local.y) * N;
            __builtin_prefetch(slice);
            __builtin_prefetch(slice + std::min(4, N - 1 - local.y) * N);
        }
    }
    const int cellMax = volume.voxels_ - 2;  // cells 0 .. V-2 lie between samples
    return ray.Walk(
        0, lo, glm::min(lo + 3, glm::ivec3(cellMax)), ra, rb,
        [this](glm::ivec3 cell, float tCell, float tExit) { return VisitCell<kDraw>(cell, tCell, tExit); });
}

template <bool kDraw>
std::optional<float> VoxelVolume::RayWalk::VisitCell(glm::ivec3 cell, float tCell, float tExit) {
    if constexpr (kDraw) {
        DrawCells(cell, 1);
    }
    const glm::ivec3 local = cell & (N - 1);
    uint64_t word;
    if (local.x < N - 1 && local.y < N - 1 && local.z < N - 1) {
        if (data == nullptr) {
            return chunk->min >= kVoxelSolidFrom ? std::optional<float>(tCell) : std::nullopt;
        }
        word = PackCorners(data + (local.z * N + local.y) * N + local.x);
    } else {
        word = BorderCorners(local);
    }
    const uint64_t top = word & kCornerTopBits;
    if (top == 0) {
        return std::nullopt;
    }
    if (top == kCornerTopBits) {
        return tCell;
    }
    std::array<float, 8> c;
    for (int k = 0; k < 8; ++k) {
        c[static_cast<size_t>(k)] = static_cast<float>((word >> (8 * k)) & 0xFF);
    }
    const std::optional<float> s =
        FirstCrossing(c, ray.At(tCell) - Vec3(cell), ray.Direction(), tExit - tCell);
    if (!s) {
        return std::nullopt;
    }
    return tCell + *s;
}

void VoxelVolume::RayWalk::FindAround() {
    // Cells lie in 0 .. V-2, so every corner is inside the volume; a chunk beyond it is never read.
    for (int p = 0; p < 8; ++p) {
        const glm::ivec3 c = block + glm::ivec3(p & 1, (p >> 1) & 1, (p >> 2) & 1);
        if (glm::any(glm::greaterThanEqual(c, glm::ivec3(volume.chunks_)))) {
            around[static_cast<size_t>(p)] = &kVoxelEmpty;
            aroundMask[static_cast<size_t>(p)] = 0;
            continue;
        }
        const Chunk& n = volume.chunks_v_[static_cast<size_t>(volume.ChunkIndex(c.x, c.y, c.z))];
        around[static_cast<size_t>(p)] = n.data ? n.data.get() : &n.min;
        aroundMask[static_cast<size_t>(p)] = n.data ? ~0 : 0;
    }
    aroundFound = true;
}

uint64_t VoxelVolume::RayWalk::BorderCorners(glm::ivec3 local) {
    if (!aroundFound) {
        FindAround();
    }
    uint64_t word = 0;
    for (int k = 0; k < 8; ++k) {
        const glm::ivec3 v = local + glm::ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
        const auto p = static_cast<size_t>((v.x >> kChunkBits) | ((v.y >> kChunkBits) << 1) |
                                           ((v.z >> kChunkBits) << 2));
        const int offset = (((v.z & (N - 1)) * N + (v.y & (N - 1))) * N + (v.x & (N - 1))) & aroundMask[p];
        word |= static_cast<uint64_t>(around[p][offset]) << (8 * k);
    }
    return word;
}

void VoxelVolume::RayWalk::DrawCells(glm::ivec3 first, int count) const {
    // Cell c spans the voxel centres c .. c + 1.
    volume.DrawVolumeBox(*draw, volume.VoxelCentre(Vec3(first)), volume.VoxelCentre(Vec3(first + count)),
                         debug_colors::kVoxelCell);
}

std::optional<VoxelHit> VoxelVolume::Raycast(Vec3 originWorld, Vec3 directionWorld, float maxDistance) const {
    return CastRay(originWorld, directionWorld, maxDistance, FindDebugDraw());
}

std::optional<VoxelHit> VoxelVolume::CastRay(Vec3 originWorld, Vec3 directionWorld, float maxDistance,
                                             DebugDraw* draw) const {
    const Vec3 dirWorld = SafeNormalize(directionWorld);
    if (dirWorld == Vec3(0.0f) || maxDistance < 0.0f) {
        return std::nullopt;
    }
    const Vec3 o = VoxelIndexOf(Vec3(toVolume_ * Vec4(originWorld, 1.0f)));
    // One world unit along the ray, in voxel indices.
    const Vec3 d = Vec3(toVolume_ * Vec4(dirWorld, 0.0f)) / cell_;
    // The walk runs between the samples: the box of their indices.
    const std::optional<RayBoxSpan> span =
        ClipRayToBox(o, d, Vec3(0.0f), Vec3(static_cast<float>(voxels_ - 1)), 0.0f, maxDistance);
    if (!span) {
        return std::nullopt;
    }
    RayWalk walk(*this, GridRay(o, d), draw);
    // The check is made once per ray: the walk that does not draw has no branch for it.
    const std::optional<float> t =
        draw != nullptr ? walk.Run<true>(span->enter, span->exit) : walk.Run<false>(span->enter, span->exit);
    if (!t) {
        return std::nullopt;
    }
    VoxelHit hit;
    hit.distance = *t;
    hit.point = originWorld + dirWorld * *t;
    hit.normal = NormalAtIndex(o + d * *t);
    if (draw != nullptr) {
        const float cellWorld = scale_ * cell_;
        draw->Point(hit.point, 2.0f * cellWorld, debug_colors::kRayHit);
        draw->Line(hit.point, hit.point + hit.normal * (8.0f * cellWorld), debug_colors::kNormal);
    }
    return hit;
}

void VoxelVolume::DrawVolumeBox(DebugDraw& draw, Vec3 lo, Vec3 hi, Color color) const {
    const Mat3 m(toWorld_);
    if (m[0][1] == 0.0f && m[0][2] == 0.0f && m[1][0] == 0.0f && m[1][2] == 0.0f && m[2][0] == 0.0f &&
        m[2][1] == 0.0f) {
        // The frame is not rotated: the box stays axis-aligned in the world.
        const Vec3 a = Vec3(toWorld_ * Vec4(lo, 1.0f));
        const Vec3 b = Vec3(toWorld_ * Vec4(hi, 1.0f));
        draw.Box(glm::min(a, b), glm::max(a, b), color);
        return;
    }
    std::array<Vec3, 8> corners;
    for (int k = 0; k < 8; ++k) {
        const Vec3 p{(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
        corners[static_cast<size_t>(k)] = Vec3(toWorld_ * Vec4(p, 1.0f));
    }
    for (int k = 0; k < 8; ++k) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (!(k & bit)) {  // each edge once, from its lower corner
                draw.Line(corners[static_cast<size_t>(k)], corners[static_cast<size_t>(k | bit)], color);
            }
        }
    }
}

}  // namespace wb
