// The volume's sphere sweep: the first contact of a moving sphere with the solid, by conservative
// advancement over the cells holding surface near its path.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <optional>
#include <vector>

#include "engine/core/DebugDraw.h"
#include "packages/voxel/GridWalk.h"
#include "packages/voxel/VoxelSamples.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;

// A cell between samples whose corners lie on both sides of the surface, with its corner values
// (x fastest, as in Trilinear).
struct SurfaceCell {
    Vec3 origin;
    std::array<float, 8> c;
    float slope;  // bound on the field's gradient within the cell (value per cell)
};

float SlopeBound(const std::array<float, 8>& c) {
    float gx = 0.0f;
    float gy = 0.0f;
    float gz = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const int x0 = (k & 1) * 2 + (k >> 1) * 4;  // edges along x start at corners 0, 2, 4, 6
        gx = std::max(gx, std::abs(c[static_cast<size_t>(x0 + 1)] - c[static_cast<size_t>(x0)]));
        const int y0 = (k & 1) + (k >> 1) * 4;  // along y: 0, 1, 4, 5
        gy = std::max(gy, std::abs(c[static_cast<size_t>(y0 + 2)] - c[static_cast<size_t>(y0)]));
        const int z0 = (k & 1) + (k >> 1) * 2;  // along z: 0, 1, 2, 3
        gz = std::max(gz, std::abs(c[static_cast<size_t>(z0 + 4)] - c[static_cast<size_t>(z0)]));
    }
    return std::max(1e-3f, std::sqrt(gx * gx + gy * gy + gz * gz));
}

constexpr int kSweepLevels = 1;    // boxes down to half a cell while stepping
constexpr int kConfirmLevels = 4;  // and to 1/16 of a cell to confirm a touch

// Lower bound on the distance from p (cell-local, in cells) to the solid part of the sub-box [lo, lo + size]
// of a cell, lowered into `best` (with the nearest point found) when below it. Boxes are split only while
// they are large next to the sphere's clearance `gap` from them: far away a coarse bound steps as well. The
// trilinear field is multilinear, so its extremes over a box lie at the box's corners: a box whose corners
// are all empty holds no solid, one whose corners are all solid is solid through, and the rest are split.
void NearestSolid(const std::array<float, 8>& c, float slope, const std::array<float, 8>& v, Vec3 lo,
                  float size, Vec3 p, float radius, float stopAt, int level, int levels, float& best,
                  Vec3& nearest) {
    if (best <= stopAt) {
        return;  // a touch is found: the caller needs no nearer one
    }
    float vmin = v[0];
    float vmax = v[0];
    for (int k = 1; k < 8; ++k) {
        vmin = std::min(vmin, v[static_cast<size_t>(k)]);
        vmax = std::max(vmax, v[static_cast<size_t>(k)]);
    }
    if (vmax < kVoxelIso) {
        return;
    }
    // A solid corner is a solid point: its distance bounds the answer from above and often settles it.
    for (int k = 0; k < 8; ++k) {
        if (v[static_cast<size_t>(k)] >= kVoxelIso) {
            const Vec3 corner = lo + Vec3(static_cast<float>(k & 1), static_cast<float>((k >> 1) & 1),
                                          static_cast<float>((k >> 2) & 1)) *
                                         size;
            const float dc = glm::length(corner - p);
            if (dc < best) {
                best = dc;
                nearest = corner;
            }
        }
    }
    if (best <= stopAt) {
        return;
    }
    const Vec3 q = glm::clamp(p, lo, lo + size);
    float d = glm::length(q - p);
    if (d >= best) {
        return;
    }
    if (vmin < kVoxelIso) {
        // Solid in the box lies at least (iso - f(q)) / slope from q, and q is the box's point nearest p.
        const float fq = Trilinear(c, q);
        if (fq < kVoxelIso) {
            const float e = (kVoxelIso - fq) / slope;
            d = std::sqrt(d * d + e * e);
            if (d >= best) {
                return;
            }
        }
    }
    if (vmin >= kVoxelIso || level == levels || d - radius >= size) {
        best = d;
        nearest = q;
        return;
    }
    // Values at the 27 points of the split box: the field is linear along every axis-parallel line, so
    // each midpoint is the mean of its two neighbours along one axis.
    const float h = 0.5f * size;
    std::array<float, 27> g;
    auto at = [&g](int x, int y, int z) -> float& { return g[static_cast<size_t>((z * 3 + y) * 3 + x)]; };
    for (int k = 0; k < 8; ++k) {
        at((k & 1) * 2, ((k >> 1) & 1) * 2, ((k >> 2) & 1) * 2) = v[static_cast<size_t>(k)];
    }
    for (int z = 0; z <= 2; z += 2) {
        for (int y = 0; y <= 2; y += 2) {
            at(1, y, z) = 0.5f * (at(0, y, z) + at(2, y, z));
        }
        for (int x = 0; x < 3; ++x) {
            at(x, 1, z) = 0.5f * (at(x, 0, z) + at(x, 2, z));
        }
    }
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            at(x, y, 1) = 0.5f * (at(x, y, 0) + at(x, y, 2));
        }
    }
    // Nearer children first, so the farther ones are cut off sooner.
    const int first = (p.x >= lo.x + h ? 1 : 0) | (p.y >= lo.y + h ? 2 : 0) | (p.z >= lo.z + h ? 4 : 0);
    for (int n = 0; n < 8; ++n) {
        const int child = n ^ first;
        const int cx = child & 1;
        const int cy = (child >> 1) & 1;
        const int cz = (child >> 2) & 1;
        std::array<float, 8> cv;
        for (int k = 0; k < 8; ++k) {
            cv[static_cast<size_t>(k)] =
                g[static_cast<size_t>(((cz + ((k >> 2) & 1)) * 3 + cy + ((k >> 1) & 1)) * 3 + cx + (k & 1))];
        }
        NearestSolid(c, slope, cv,
                     lo + Vec3(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)) * h, h,
                     p, radius, stopAt, level + 1, levels, best, nearest);
    }
}

// The path is taken in pieces a few cells long (all in cells: voxel-index units).
constexpr float kPiece = 8.0f;
constexpr float kTouch = 0.1f;    // a gap this small is a touch
constexpr float kMinStep = 0.1f;  // progress on paths that graze the surface

}  // namespace

// One SphereCast, in voxel-index units (one cell = 1, t included).
struct VoxelVolume::SphereSweep {
    const VoxelVolume& volume;
    Vec3 originWorld;
    float radiusWorld;
    float worldPerCell;
    float r;  // the radius
    Vec3 o;   // the start of the centre
    Vec3 d;   // unit, or zero for a sphere that does not move
    // Scratch kept by each thread between sweeps: the cells holding surface within reach of the piece,
    // and their distance from the centre squared.
    std::vector<SurfaceCell>& cells;
    std::vector<float>& reach;

    // The piece being gathered: its start, length, and how near a cell's centre must come to its segment.
    Vec3 a{0.0f};
    float pieceLength = 0.0f;
    float reach2 = 0.0f;
    // The step being taken: the centre, the nearest solid found and its distance, and the cell nearest p.
    Vec3 p{0.0f};
    float best = 0.0f;
    Vec3 nearest{0.0f};
    size_t first = 0;

    /// The solid bits of the sample rows that the cells of one block read: a row serves up to four rows of
    /// cells, so it is read once.
    class SolidRows {
      public:
        /// For the cells lo .. hi of the block in chunk column `chunkX`.
        SolidRows(const VoxelVolume& volume, int chunkX, glm::ivec3 lo, glm::ivec3 hi)
            : volume_(volume), chunkX_(chunkX), rowsY_(hi.y - lo.y + 2), first_(lo.z * rowsY_ + lo.y) {
            // Only the rows these cells read are marked: the table stays uninitialised beyond them.
            std::fill_n(bits_.begin(), rowsY_ * (hi.z - lo.z + 2), kUnread);
        }
        uint32_t At(int y, int z);

      private:
        static constexpr uint32_t kUnread = ~0u;
        const VoxelVolume& volume_;
        int chunkX_;
        // Of a type the table's entries cannot alias, so that they stay in registers while it fills.
        std::ptrdiff_t rowsY_;
        std::ptrdiff_t first_;  // the index of the first cell's row, were the table to start at row 0
        std::array<uint32_t, (N + 1) * (N + 1)> bits_;
    };

    /// The sweep from pieceStart to pathEnd, piece by piece.
    std::optional<VoxelHit> Run(float pieceStart, float pathEnd);
    /// Gathers into `cells` those holding surface within reach of the sphere swept over the piece. Its
    /// blocks, rows and cells are visited inline.
    [[gnu::flatten]] void GatherPiece(float pieceStart, float pieceEnd);
    /// The part [lo, hi] of that gathering inside block `blockAt`.
    void GatherBlock(glm::ivec3 blockAt, glm::ivec3 lo, glm::ivec3 hi);
    /// Takes crossed cell (x, y, z) when it lies within reach of the swept sphere (centre to segment);
    /// `corners` points at its first corner when all eight lie in one dense chunk.
    void Consider(int x, int y, int z, const uint8_t* corners);
    /// Advances the centre through the piece by the distance that keeps the sphere clear of every cell
    /// gathered, until it touches.
    std::optional<VoxelHit> Advance(float pieceStart, float pieceEnd);
    /// The nearest solid within `cap` of the centre, into best and nearest (`cap` itself when there is none
    /// nearer), on boxes split down to `levels`.
    [[gnu::always_inline]] void NearestSolidWithin(int levels, float cap);
    [[gnu::always_inline]] void NearestSolidIn(size_t i, int levels);
    /// A sphere touching at its start: the surface nearest the centre lies along the field's gradient or
    /// toward the touch found; the nearer of the two is reported.
    VoxelHit TouchAtStart() const;
    VoxelHit HitAt(float t, Vec3 pointIndex) const;
};

uint32_t VoxelVolume::SphereSweep::SolidRows::At(int y, int z) {
    uint32_t& row = bits_[static_cast<size_t>(z * rowsY_ + y - first_)];
    if (row == kUnread) {
        row = volume_.SolidRow(chunkX_, y, z);
    }
    return row;
}

VoxelHit VoxelVolume::SphereSweep::HitAt(float t, Vec3 pointIndex) const {
    const Vec3 volumePoint = volume.VoxelCentre(pointIndex);
    VoxelHit hit;
    hit.point = Vec3(volume.toWorld_ * Vec4(volumePoint, 1.0f));
    hit.normal = volume.NormalAt(hit.point);
    hit.distance = t * worldPerCell;
    return hit;
}

std::optional<VoxelHit> VoxelVolume::SphereSweep::Run(float pieceStart, float pathEnd) {
    while (true) {
        const float pieceEnd = std::min(pathEnd, pieceStart + kPiece);
        GatherPiece(pieceStart, pieceEnd);
        if (!cells.empty()) {
            if (std::optional<VoxelHit> hit = Advance(pieceStart, pieceEnd)) {
                return hit;
            }
        }
        if (pieceEnd >= pathEnd) {
            return std::nullopt;
        }
        pieceStart = pieceEnd;
    }
}

void VoxelVolume::SphereSweep::GatherPiece(float pieceStart, float pieceEnd) {
    a = o + d * pieceStart;
    const Vec3 b = o + d * pieceEnd;
    const Vec3 boxLo = glm::min(a, b) - (r + kTouch);
    const Vec3 boxHi = glm::max(a, b) + (r + kTouch);
    const int cellMax = volume.voxels_ - 2;
    const glm::ivec3 lo =
        glm::max(glm::ivec3(FloorToInt(boxLo.x), FloorToInt(boxLo.y), FloorToInt(boxLo.z)), glm::ivec3(0));
    const glm::ivec3 hi = glm::min(glm::ivec3(FloorToInt(boxHi.x), FloorToInt(boxHi.y), FloorToInt(boxHi.z)),
                                   glm::ivec3(cellMax));
    cells.clear();
    pieceLength = pieceEnd - pieceStart;
    const float reachCell = r + kTouch + 0.8661f;  // half a cell's diagonal past the sphere
    reach2 = reachCell * reachCell;
    if (!glm::all(glm::lessThanEqual(lo, hi))) {
        return;
    }
    const glm::ivec3 blockLo = lo >> kChunkBits;
    const glm::ivec3 blockHi = hi >> kChunkBits;
    for (int bz = blockLo.z; bz <= blockHi.z; ++bz) {
        for (int by = blockLo.y; by <= blockHi.y; ++by) {
            for (int bx = blockLo.x; bx <= blockHi.x; ++bx) {
                const int bi = volume.ChunkIndex(bx, by, bz);
                if (volume.blockMax_[bi] < kVoxelSolidFrom || volume.blockMin_[bi] >= kVoxelSolidFrom) {
                    continue;  // all empty or all solid: no surface in these cells
                }
                GatherBlock({bx, by, bz}, lo, hi);
            }
        }
    }
}

void VoxelVolume::SphereSweep::GatherBlock(glm::ivec3 blockAt, glm::ivec3 lo, glm::ivec3 hi) {
    const int bi = volume.ChunkIndex(blockAt.x, blockAt.y, blockAt.z);
    const uint64_t regions = volume.surfaceBits_[bi];
    const glm::ivec3 base = blockAt * N;
    const uint8_t* data = volume.chunks_v_[static_cast<size_t>(bi)].data.get();
    const glm::ivec3 cLo = glm::max(lo, base);
    const glm::ivec3 cHi = glm::min(hi, base + (N - 1));
    const int xFirst = cLo.x - base.x;
    const int xLast = cHi.x - base.x;
    const uint32_t rangeBits = ((2u << xLast) - 1u) & ~((1u << xFirst) - 1u);
    SolidRows rows(volume, blockAt.x, cLo, cHi);
    for (int z = cLo.z; z <= cHi.z; ++z) {
        for (int y = cLo.y; y <= cHi.y; ++y) {
            const int ly = y - base.y;
            const int lz = z - base.z;
            if (!((regions >> (((lz >> 2) * 16) + ((ly >> 2) * 4))) & 0xF)) {
                continue;  // none of the row's sub-regions holds surface
            }
            // A cell is crossed when its corners, in the four sample rows it spans, are neither all solid
            // nor all empty.
            const uint32_t r0 = rows.At(y, z);
            const uint32_t r1 = rows.At(y + 1, z);
            const uint32_t r2 = rows.At(y, z + 1);
            const uint32_t r3 = rows.At(y + 1, z + 1);
            const uint32_t any = r0 | r1 | r2 | r3;
            const uint32_t all = r0 & r1 & r2 & r3;
            const uint32_t crossed = (any | (any >> 1)) & ~(all & (all >> 1)) & rangeBits;
            const bool rowInside = data != nullptr && ly < N - 1 && lz < N - 1;
            const uint8_t* row = rowInside ? data + (lz * N + ly) * N : nullptr;
            for (uint32_t bits = crossed; bits != 0; bits &= bits - 1) {
                const int lx = std::countr_zero(bits);
                Consider(base.x + lx, y, z, row != nullptr && lx < N - 1 ? row + lx : nullptr);
            }
        }
    }
}

void VoxelVolume::SphereSweep::Consider(int x, int y, int z, const uint8_t* corners) {
    const Vec3 origin{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    const Vec3 centre = origin + 0.5f;
    const float along = std::clamp(glm::dot(centre - a, d), 0.0f, pieceLength);
    const Vec3 off = centre - a - d * along;
    if (glm::dot(off, off) > reach2) {
        return;
    }
    SurfaceCell s;
    if (corners != nullptr) {
        s.c = CellCornerValues(corners);
    } else {
        volume.CellCorners({x, y, z}, s.c);
    }
    s.slope = SlopeBound(s.c);
    s.origin = origin;
    cells.push_back(s);
}

std::optional<VoxelHit> VoxelVolume::SphereSweep::Advance(float pieceStart, float pieceEnd) {
    reach.resize(cells.size());
    float t = pieceStart;
    for (int iteration = 0; iteration < 1000; ++iteration) {
        p = o + d * t;
        best = r + (pieceEnd - t) + kTouch;  // farther cells do not matter to this piece
        nearest = Vec3(0.0f);
        // The cell box nearest the centre goes first: its bound cuts off most of the others.
        first = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const Vec3 q = glm::clamp(p, cells[i].origin, cells[i].origin + 1.0f);
            reach[i] = glm::dot(q - p, q - p);
            if (reach[i] < reach[first]) {
                first = i;
            }
        }
        // A whole-cell bound first: while it leaves a cell of room, it sets the step alone.
        NearestSolidWithin(0, r + (pieceEnd - t) + kTouch);
        if (best - r <= 0.3f) {
            // Close by, the fine bound is worked out only within half a cell past the sphere: the step is
            // then at most that, and boxes beyond it cost nothing.
            NearestSolidWithin(kSweepLevels, r + 0.5f);
        }
        float gap = best - r;
        if (gap <= kTouch && t > 0.0f) {
            // Confirmed on boxes of 1/16 of a cell, so that the sweep stops no more than a small fraction
            // of a cell short of the touch.
            NearestSolidWithin(kConfirmLevels, r + 0.5f);
            gap = best - r;
            if (gap <= kTouch) {
                return HitAt(t, nearest);
            }
        }
        if (gap <= kTouch) {
            return TouchAtStart();
        }
        if (t >= pieceEnd) {
            break;
        }
        t = std::min(pieceEnd, t + std::max(gap, gap <= kTouch ? 0.25f * kMinStep : kMinStep));
    }
    return std::nullopt;
}

inline void VoxelVolume::SphereSweep::NearestSolidWithin(int levels, float cap) {
    best = cap;
    NearestSolidIn(first, levels);
    for (size_t i = 0; i < cells.size() && best > r + kTouch; ++i) {
        if (i != first && reach[i] < best * best) {
            NearestSolidIn(i, levels);
        }
    }
}

inline void VoxelVolume::SphereSweep::NearestSolidIn(size_t i, int levels) {
    const SurfaceCell& s = cells[i];
    // Through locals, so that the sweep's state is not handed to the search and read back after it.
    Vec3 local{0.0f};
    float found = best;
    NearestSolid(s.c, s.slope, s.c, Vec3(0.0f), 1.0f, p - s.origin, r, r + kTouch, 0, levels, found, local);
    if (found < best) {
        nearest = local + s.origin;
    }
    best = found;
}

VoxelHit VoxelVolume::SphereSweep::TouchAtStart() const {
    const Vec3 centreWorld = originWorld;
    VoxelHit hit = HitAt(0.0f, nearest);
    float nearestWorld = glm::length(hit.point - centreWorld);
    const Vec3 towardTouch = SafeNormalize(hit.point - centreWorld);
    for (const Vec3 dir : {-volume.NormalAt(centreWorld), towardTouch}) {
        if (dir == Vec3(0.0f)) {
            continue;
        }
        if (auto ray = volume.CastRay(centreWorld, dir, radiusWorld + kTouch * worldPerCell, nullptr);
            ray && ray->distance < nearestWorld) {
            nearestWorld = ray->distance;
            hit.point = ray->point;
            hit.normal = ray->normal;
        }
    }
    return hit;
}

uint32_t VoxelVolume::SolidRow(int chunkX, int y, int z) const {
    // A sample is solid exactly when its top bit is set; beyond the volume reads as empty.
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(voxels_) ||
        static_cast<unsigned>(z) >= static_cast<unsigned>(voxels_)) {
        return 0;
    }
    const int cy = y >> kChunkBits;
    const int cz = z >> kChunkBits;
    const int offset = ((z & (N - 1)) * N + (y & (N - 1))) * N;
    const Chunk& own = chunks_v_[ChunkIndex(chunkX, cy, cz)];
    uint32_t bits =
        own.data ? SolidBits(own.data.get() + offset) : (own.min >= kVoxelSolidFrom ? 0xFFFFu : 0u);
    if (chunkX + 1 < chunks_) {
        const Chunk& next = chunks_v_[ChunkIndex(chunkX + 1, cy, cz)];
        const uint8_t first = next.data ? next.data[offset] : next.min;
        bits |= static_cast<uint32_t>(first >> 7) << N;
    }
    return bits;
}

std::optional<VoxelHit> VoxelVolume::SphereCast(Vec3 originWorld, float radiusWorld, Vec3 directionWorld,
                                                float maxDistance) const {
    const Vec3 dirWorld = SafeNormalize(directionWorld);
    if (radiusWorld <= 0.0f) {
        return Raycast(originWorld, dirWorld == Vec3(0.0f) ? kUp : dirWorld, std::max(0.0f, maxDistance));
    }
    const std::optional<VoxelHit> hit = Sweep(originWorld, radiusWorld, dirWorld, maxDistance);
    if (DebugDraw* draw = FindDebugDraw()) {
        // The centre's path up to the touch (or the end), and the sphere's extent at both ends.
        const float travelled = hit ? hit->distance : std::max(0.0f, maxDistance);
        const Vec3 end = originWorld + dirWorld * travelled;
        draw->Line(originWorld, end, debug_colors::kSweep);
        draw->Point(originWorld, 2.0f * radiusWorld, debug_colors::kSweep);
        draw->Point(end, 2.0f * radiusWorld, debug_colors::kSweep);
    }
    return hit;
}

std::optional<VoxelHit> VoxelVolume::Sweep(Vec3 originWorld, float radiusWorld, Vec3 dirWorld,
                                           float maxDistance) const {
    const float worldPerCell = scale_ * cell_;
    const float r = radiusWorld / worldPerCell;
    const Vec3 o = VoxelIndexOf(Vec3(toVolume_ * Vec4(originWorld, 1.0f)));
    const Vec3 d =
        dirWorld == Vec3(0.0f) ? Vec3(0.0f) : SafeNormalize(Vec3(toVolume_ * Vec4(dirWorld, 0.0f)));
    const float length = d == Vec3(0.0f) ? 0.0f : std::max(0.0f, maxDistance) / worldPerCell;
    thread_local std::vector<SurfaceCell> cells;
    thread_local std::vector<float> reach;
    SphereSweep sweep{.volume = *this,
                      .originWorld = originWorld,
                      .radiusWorld = radiusWorld,
                      .worldPerCell = worldPerCell,
                      .r = r,
                      .o = o,
                      .d = d,
                      .cells = cells,
                      .reach = reach};
    // A centre inside solid touches at once, where it is.
    if (SampleTrilinear(o) >= kVoxelIso) {
        VoxelHit hit = sweep.HitAt(0.0f, o);
        hit.point = originWorld;
        return hit;
    }
    // Only the part of the path whose sphere can reach the cells between samples matters.
    const std::optional<RayBoxSpan> span = ClipRayToBox(
        o, d, Vec3(-r - kTouch), Vec3(static_cast<float>(voxels_ - 1) + r + kTouch), 0.0f, length);
    if (!span) {
        return std::nullopt;
    }
    return sweep.Run(span->enter, span->exit);
}

}  // namespace wb
