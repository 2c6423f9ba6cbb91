#include "packages/voxel/VoxelVolume.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>

#include "engine/core/Assert.h"
#include "packages/voxel/ParallelFor.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;

inline int FloorDiv(int a, int b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

void MinMax(const uint8_t* data, uint8_t& outMin, uint8_t& outMax) {
    uint8_t lo = 255;
    uint8_t hi = 0;
    for (int i = 0; i < VoxelVolume::kChunkVoxels; ++i) {
        lo = std::min(lo, data[i]);
        hi = std::max(hi, data[i]);
    }
    outMin = lo;
    outMax = hi;
}

// Bounds of each low face (x = 0, y = 0, z = 0): the only samples of a chunk that the cells of the
// chunks below it read.
void FaceMinMax(const uint8_t* data, std::array<uint8_t, 3>& outMin, std::array<uint8_t, 3>& outMax) {
    // Locals rather than the arrays, so the loops vectorise.
    uint8_t zMin = 255;
    uint8_t zMax = 0;
    for (int i = 0; i < N * N; ++i) {  // z = 0: the first N * N bytes
        zMin = std::min(zMin, data[i]);
        zMax = std::max(zMax, data[i]);
    }
    uint8_t yMin = 255;
    uint8_t yMax = 0;
    uint8_t xMin = 255;
    uint8_t xMax = 0;
    for (int z = 0; z < N; ++z) {
        const uint8_t* slice = data + z * N * N;
        for (int x = 0; x < N; ++x) {  // y = 0 of the slice
            yMin = std::min(yMin, slice[x]);
            yMax = std::max(yMax, slice[x]);
        }
        for (int y = 0; y < N; ++y) {  // x = 0 of each row
            xMin = std::min(xMin, slice[y * N]);
            xMax = std::max(xMax, slice[y * N]);
        }
    }
    outMin = {xMin, yMin, zMin};
    outMax = {xMax, yMax, zMax};
}

// One bit per 4x4x4 sub-block of a chunk (bit z * 16 + y * 4 + x) that holds a solid voxel, and one per
// sub-block that holds an empty voxel.
void SubBlockBits(const uint8_t* data, uint64_t& solidBits, uint64_t& emptyBits) {
    uint64_t bits = 0;
    uint64_t empty = 0;
    for (int zg = 0; zg < 4; ++zg) {
        for (int yg = 0; yg < 4; ++yg) {
            uint32_t top = 0;    // the top bit (solid) of every voxel of the 4x4 rows, OR-ed along y and z
            uint32_t clear = 0;  // likewise for a clear top bit (empty)
            for (int z = zg * 4; z < zg * 4 + 4; ++z) {
                for (int y = yg * 4; y < yg * 4 + 4; ++y) {
                    const uint8_t* row = data + (z * N + y) * N;
#if defined(__SSE2__)
                    const auto mask = static_cast<uint32_t>(
                        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))));
                    top |= mask;
                    clear |= ~mask & 0xFFFFu;
#else
                    for (int x = 0; x < N; ++x) {
                        top |= static_cast<uint32_t>(row[x] >> 7) << x;
                        clear |= static_cast<uint32_t>((row[x] >> 7) ^ 1) << x;
                    }
#endif
                }
            }
            for (int xg = 0; xg < 4; ++xg) {
                if ((top >> (xg * 4)) & 0xF) {
                    bits |= 1ull << (zg * 16 + yg * 4 + xg);
                }
                if ((clear >> (xg * 4)) & 0xF) {
                    empty |= 1ull << (zg * 16 + yg * 4 + xg);
                }
            }
        }
    }
    solidBits = bits;
    emptyBits = empty;
}

// Rounding without the C library's call (the volume's bounds keep these well inside int).
inline int FloorToInt(float x) {
    const int i = static_cast<int>(x);
    return i - (static_cast<float>(i) > x ? 1 : 0);
}
inline int CeilToInt(float x) {
    const int i = static_cast<int>(x);
    return i + (static_cast<float>(i) < x ? 1 : 0);
}

inline uint64_t UniformSolidBits(uint8_t value) {
    return value >= kVoxelSolidFrom ? ~0ull : 0ull;
}
inline uint64_t UniformEmptyBits(uint8_t value) {
    return value >= kVoxelSolidFrom ? 0ull : ~0ull;
}

// Grows a sub-block mask by one sub-block toward -x, -y or -z, taking the low layer of the neighbour
// above: then bit k says whether the cells of sub-block k (whose corners reach one voxel into the next
// sub-block) can touch solid.
inline uint64_t DilateX(uint64_t a, uint64_t next) {
    return a | ((a >> 1) & 0x7777777777777777ull) | ((next & 0x1111111111111111ull) << 3);
}
inline uint64_t DilateY(uint64_t a, uint64_t next) {
    return a | ((a >> 4) & 0x0FFF0FFF0FFF0FFFull) | ((next & 0x000F000F000F000Full) << 12);
}
inline uint64_t DilateZ(uint64_t a, uint64_t next) {
    return a | (a >> 16) | ((next & 0xFFFFull) << 48);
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

inline float Trilinear(const std::array<float, 8>& c, Vec3 f) {
    const float x00 = c[0] + (c[1] - c[0]) * f.x;
    const float x10 = c[2] + (c[3] - c[2]) * f.x;
    const float x01 = c[4] + (c[5] - c[4]) * f.x;
    const float x11 = c[6] + (c[7] - c[6]) * f.x;
    const float y0 = x00 + (x10 - x00) * f.y;
    const float y1 = x01 + (x11 - x01) * f.y;
    return y0 + (y1 - y0) * f.z;
}

}  // namespace

VoxelVolume::VoxelVolume(VoxelVolumeSettings settings) : settings_(settings) {
    Expect(settings_.depth >= kChunkBits && settings_.depth <= 10, "VoxelVolume: depth must be in [4, 10]");
    Expect(settings_.sizeWorld > 0.0f, "VoxelVolume: size must be positive");
    voxels_ = 1 << settings_.depth;
    chunks_ = voxels_ / N;
    cell_ = settings_.sizeWorld / static_cast<float>(voxels_);
    const size_t count = static_cast<size_t>(ChunkCount());
    chunks_v_.resize(count);
    blockMin_.assign(count, 0);
    blockMax_.assign(count, 0);
    regionBits_.assign(count, 0);
    surfaceBits_.assign(count, 0);
    meshStamp_.assign(count, 0);
}

void VoxelVolume::SetTransform(const Mat4& volumeToWorld) {
    if (volumeToWorld == toWorld_) {
        return;  // placed every query, it rarely moves: keep the inverse
    }
    toWorld_ = volumeToWorld;
    toVolume_ = glm::inverse(volumeToWorld);
    scale_ = glm::length(Vec3(volumeToWorld[0]));
    if (scale_ <= 0.0f) {
        scale_ = 1.0f;
    }
}

uint8_t VoxelVolume::Voxel(int x, int y, int z) const {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(voxels_) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(voxels_) ||
        static_cast<unsigned>(z) >= static_cast<unsigned>(voxels_)) {
        return 0;
    }
    const Chunk& c = chunks_v_[ChunkIndex(x >> kChunkBits, y >> kChunkBits, z >> kChunkBits)];
    if (!c.data) {
        return c.min;
    }
    return c.data[((z & (N - 1)) * N + (y & (N - 1))) * N + (x & (N - 1))];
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
    auto row = [&](int cx) -> uint32_t {
        const Chunk& c = chunks_v_[ChunkIndex(cx, cy, cz)];
        if (!c.data) {
            return c.min >= kVoxelSolidFrom ? 0xFFFFu : 0u;
        }
        const uint8_t* r = c.data.get() + offset;
#if defined(__SSE2__)
        return static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(r))));
#else
        uint32_t bits = 0;
        for (int x = 0; x < N; ++x) {
            bits |= static_cast<uint32_t>(r[x] >> 7) << x;
        }
        return bits;
#endif
    };
    uint32_t bits = row(chunkX);
    if (chunkX + 1 < chunks_) {
        const Chunk& next = chunks_v_[ChunkIndex(chunkX + 1, cy, cz)];
        const uint8_t first = next.data ? next.data[offset] : next.min;
        bits |= static_cast<uint32_t>(first >> 7) << N;
    }
    return bits;
}

std::span<const uint8_t> VoxelVolume::ChunkData(int chunkIndex) const {
    const Chunk& c = chunks_v_[chunkIndex];
    if (!c.data) {
        return {};
    }
    return {c.data.get(), static_cast<size_t>(kChunkVoxels)};
}

std::optional<uint8_t> VoxelVolume::ChunkUniformValue(int chunkIndex) const {
    const Chunk& c = chunks_v_[chunkIndex];
    if (c.data) {
        return std::nullopt;
    }
    return c.min;
}

size_t VoxelVolume::DenseChunkCount() const {
    return static_cast<size_t>(
        std::count_if(chunks_v_.begin(), chunks_v_.end(), [](const Chunk& c) { return c.data != nullptr; }));
}

size_t VoxelVolume::MemoryBytes() const {
    return sizeof(*this) + chunks_v_.capacity() * sizeof(Chunk) + DenseChunkCount() * kChunkVoxels +
           blockMin_.capacity() + blockMax_.capacity() +
           (meshStamp_.capacity() + regionBits_.capacity() + surfaceBits_.capacity()) * sizeof(uint64_t) +
           restrictions_.capacity() * sizeof(Restriction);
}

uint8_t* VoxelVolume::Densify(Chunk& chunk) {
    if (!chunk.data) {
        chunk.data = std::make_unique_for_overwrite<uint8_t[]>(kChunkVoxels);
        std::memset(chunk.data.get(), chunk.min, kChunkVoxels);
    }
    return chunk.data.get();
}

void VoxelVolume::Compact(Chunk& chunk) {
    if (!chunk.data) {
        return;
    }
    MinMax(chunk.data.get(), chunk.min, chunk.max);
    FaceMinMax(chunk.data.get(), chunk.faceMin, chunk.faceMax);
    SubBlockBits(chunk.data.get(), chunk.solidBits, chunk.emptyBits);
    if (chunk.min == chunk.max) {
        chunk.solidBits = UniformSolidBits(chunk.min);
        chunk.emptyBits = UniformEmptyBits(chunk.min);
    }
    if (chunk.min == chunk.max) {
        chunk.data.reset();
    }
}

void VoxelVolume::RecomputeBlocks(glm::ivec3 lo, glm::ivec3 hi) {
    lo = glm::max(lo, glm::ivec3(0));
    hi = glm::min(hi, glm::ivec3(chunks_ - 1));
    for (int z = lo.z; z <= hi.z; ++z) {
        for (int y = lo.y; y <= hi.y; ++y) {
            for (int x = lo.x; x <= hi.x; ++x) {
                uint8_t bmin = 255;
                uint8_t bmax = 0;
                for (int o = 0; o < 8; ++o) {
                    const int nx = x + (o & 1);
                    const int ny = y + ((o >> 1) & 1);
                    const int nz = z + ((o >> 2) & 1);
                    if (nx >= chunks_ || ny >= chunks_ || nz >= chunks_) {
                        bmin = 0;  // beyond the volume reads as empty
                        continue;
                    }
                    const Chunk& c = chunks_v_[ChunkIndex(nx, ny, nz)];
                    // The chunk itself counts whole; of a neighbour above only the part of its low faces
                    // where they meet (a face, an edge or a corner), bounded by each of those faces.
                    uint8_t lo = c.min;
                    uint8_t hi = c.max;
                    for (int f = 0; f < 3; ++f) {
                        if ((o >> f) & 1) {
                            lo = std::max(lo, c.faceMin[f]);
                            hi = std::min(hi, c.faceMax[f]);
                        }
                    }
                    bmin = std::min(bmin, lo);
                    bmax = std::max(bmax, hi);
                }
                const int i = ChunkIndex(x, y, z);
                blockMin_[i] = bmin;
                blockMax_[i] = bmax;
                auto bitsOf = [&](int dx, int dy, int dz, bool empty) -> uint64_t {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    const int nz = z + dz;
                    if (nx >= chunks_ || ny >= chunks_ || nz >= chunks_) {
                        return empty ? ~0ull : 0ull;  // beyond the volume reads as empty
                    }
                    const Chunk& n = chunks_v_[ChunkIndex(nx, ny, nz)];
                    return empty ? n.emptyBits : n.solidBits;
                };
                auto dilated = [&](bool empty) {
                    const uint64_t low = DilateY(DilateX(bitsOf(0, 0, 0, empty), bitsOf(1, 0, 0, empty)),
                                                 DilateX(bitsOf(0, 1, 0, empty), bitsOf(1, 1, 0, empty)));
                    const uint64_t high = DilateY(DilateX(bitsOf(0, 0, 1, empty), bitsOf(1, 0, 1, empty)),
                                                  DilateX(bitsOf(0, 1, 1, empty), bitsOf(1, 1, 1, empty)));
                    return DilateZ(low, high);
                };
                regionBits_[i] = dilated(false);
                surfaceBits_[i] = regionBits_[i] & dilated(true);
            }
        }
    }
}

void VoxelVolume::MarkChanged(int chunkIndex, VoxelBox box) {
    // The mesh of chunk c reads its samples -1 .. N+1, so a change near a border reaches the neighbour.
    const glm::ivec3 c = ChunkCoord(chunkIndex);
    glm::ivec3 lo;
    glm::ivec3 hi;
    for (int a = 0; a < 3; ++a) {
        lo[a] = box.min[a] <= 1 ? -1 : 0;
        hi[a] = box.max[a] >= N - 1 ? 1 : 0;
    }
    for (int dz = lo.z; dz <= hi.z; ++dz) {
        for (int dy = lo.y; dy <= hi.y; ++dy) {
            for (int dx = lo.x; dx <= hi.x; ++dx) {
                const glm::ivec3 n = c + glm::ivec3(dx, dy, dz);
                if (glm::any(glm::lessThan(n, glm::ivec3(0))) ||
                    glm::any(glm::greaterThanEqual(n, glm::ivec3(chunks_)))) {
                    continue;
                }
                meshStamp_[ChunkIndex(n.x, n.y, n.z)] = stamp_;
            }
        }
    }
}

void VoxelVolume::MarkAll() {
    ++stamp_;
    std::fill(meshStamp_.begin(), meshStamp_.end(), stamp_);
    RecomputeBlocks(glm::ivec3(0), glm::ivec3(chunks_ - 1));
}

void VoxelVolume::ResetData() {
    Fill(kVoxelEmpty);
}

void VoxelVolume::Fill(uint8_t value) {
    for (Chunk& c : chunks_v_) {
        c.data.reset();
        c.min = c.max = value;
        c.solidBits = UniformSolidBits(value);
        c.emptyBits = UniformEmptyBits(value);
        c.faceMin.fill(value);
        c.faceMax.fill(value);
    }
    MarkAll();
}

void VoxelVolume::FillChunks(const ChunkFill& fill, int threads) {
    std::vector<std::unique_ptr<uint8_t[]>> scratch(static_cast<size_t>(std::max(1, threads)));
    ParallelFor(ChunkCount(), threads, [&](int worker, int index) {
        auto& buffer = scratch[static_cast<size_t>(worker)];
        if (!buffer) {
            buffer = std::make_unique_for_overwrite<uint8_t[]>(kChunkVoxels);
        }
        Chunk& c = chunks_v_[static_cast<size_t>(index)];
        const std::optional<uint8_t> uniform =
            fill(ChunkCoord(index), std::span<uint8_t>(buffer.get(), static_cast<size_t>(kChunkVoxels)));
        if (uniform) {
            c.data.reset();
            c.min = c.max = *uniform;
            c.solidBits = UniformSolidBits(*uniform);
            c.emptyBits = UniformEmptyBits(*uniform);
            c.faceMin.fill(*uniform);
            c.faceMax.fill(*uniform);
            return;
        }
        uint8_t lo;
        uint8_t hi;
        MinMax(buffer.get(), lo, hi);
        c.min = lo;
        c.max = hi;
        c.faceMin.fill(lo);
        c.faceMax.fill(hi);
        c.solidBits = UniformSolidBits(lo);
        c.emptyBits = UniformEmptyBits(lo);
        if (lo == hi) {
            c.data.reset();
            return;
        }
        SubBlockBits(buffer.get(), c.solidBits, c.emptyBits);
        FaceMinMax(buffer.get(), c.faceMin, c.faceMax);
        if (!c.data) {
            c.data = std::make_unique_for_overwrite<uint8_t[]>(kChunkVoxels);
        }
        std::memcpy(c.data.get(), buffer.get(), kChunkVoxels);
    });
    MarkAll();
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
    const int b = 1 << shift;  // voxels per cell of that depth
    const float h = 0.5f * static_cast<float>(b - 1);
    const int cellsAtDepth = voxels_ >> shift;
    const float invB = 1.0f / static_cast<float>(b);  // a power of two: exact

    const Vec3 ci = VoxelIndexOf(Vec3(toVolume_ * Vec4(centreWorld, 1.0f)));
    const float ri = radiusWorld / (scale_ * cell_);
    const float r2 = ri * ri;

    glm::ivec3 jLo;
    glm::ivec3 jHi;
    for (int a = 0; a < 3; ++a) {
        jLo[a] = std::max(0, static_cast<int>(std::ceil((ci[a] - ri - h) / static_cast<float>(b))));
        jHi[a] = std::min(cellsAtDepth - 1,
                          static_cast<int>(std::floor((ci[a] + ri - h) / static_cast<float>(b))));
        if (jHi[a] < jLo[a]) {
            return false;
        }
    }
    const glm::ivec3 vLo = jLo * b;
    const glm::ivec3 vHi = jHi * b + (b - 1);
    const glm::ivec3 cLo = vLo >> kChunkBits;
    const glm::ivec3 cHi = vHi >> kChunkBits;

    auto restricted = [&](int x, int y, int z) {
        const Vec3 p{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        for (const Restriction& r : restrictions_) {
            if (glm::all(glm::greaterThanEqual(p, r.minIndex)) &&
                glm::all(glm::lessThanEqual(p, r.maxIndex))) {
                return true;
            }
        }
        return false;
    };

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
                const glm::ivec3 lo = glm::max(vLo, base) - base;
                const glm::ivec3 hi = glm::min(vHi, base + (N - 1)) - base;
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
                            data = Densify(chunk);
                        }
                        uint8_t* row = data + (z * N + y) * N;
                        int first = -1;
                        int last = -1;
                        if (mode == VoxelModifyMode::Set && restrictions_.empty()) {
                            // The common crater: find the span that differs, then fill it.
                            int a = x0;
                            while (a <= x1 && row[a] == value) {
                                ++a;
                            }
                            if (a <= x1) {
                                int b = x1;
                                while (row[b] == value) {
                                    --b;
                                }
                                std::memset(row + a, value, static_cast<size_t>(b - a + 1));
                                changed.min = glm::min(changed.min, glm::ivec3(a, y, z));
                                changed.max = glm::max(changed.max, glm::ivec3(b, y, z));
                            }
                            continue;
                        }
                        for (int x = x0; x <= x1; ++x) {
                            const uint8_t next = Apply(row[x], value, mode);
                            if (next == row[x] ||
                                (!restrictions_.empty() && restricted(base.x + x, gy, gz))) {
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
                }
                if (changed.Empty()) {
                    if (data) {
                        Compact(chunk);  // densified but nothing written (restricted): fold back
                    }
                    continue;
                }
                Compact(chunk);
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

// --- Queries ------------------------------------------------------------------------------------------

float VoxelVolume::SampleTrilinear(Vec3 p) const {
    const Vec3 f0 = glm::floor(p);
    const glm::ivec3 i0(f0);
    const Vec3 f = p - f0;
    std::array<float, 8> c;
    for (int o = 0; o < 8; ++o) {
        c[static_cast<size_t>(o)] = Voxel(i0.x + (o & 1), i0.y + ((o >> 1) & 1), i0.z + ((o >> 2) & 1));
    }
    return Trilinear(c, f);
}

float VoxelVolume::ValueAt(Vec3 worldPoint) const {
    return SampleTrilinear(VoxelIndexOf(Vec3(toVolume_ * Vec4(worldPoint, 1.0f))));
}

Vec3 VoxelVolume::NormalAt(Vec3 worldPoint) const {
    // Trilinear blend of the central-difference gradients at the eight samples around the point, the
    // same gradient the hull's vertex normals use.
    const Vec3 p = VoxelIndexOf(Vec3(toVolume_ * Vec4(worldPoint, 1.0f)));
    const Vec3 f0 = glm::floor(p);
    const glm::ivec3 i0(f0);
    const Vec3 f = p - f0;
    // The central differences at the cell's eight corners, read straight from the chunk when the 4x4x4
    // samples around the cell all lie in one.
    const glm::ivec3 lo = i0 - 1;
    const glm::ivec3 local = lo & (N - 1);
    const bool inside = glm::all(glm::greaterThanEqual(lo, glm::ivec3(0))) &&
                        glm::all(glm::lessThan(lo + 3, glm::ivec3(voxels_))) && local.x <= N - 4 &&
                        local.y <= N - 4 && local.z <= N - 4;
    const Chunk* chunk =
        inside ? &chunks_v_[ChunkIndex(lo.x >> kChunkBits, lo.y >> kChunkBits, lo.z >> kChunkBits)] : nullptr;
    if (chunk != nullptr && !chunk->data) {
        return kUp;  // a uniform chunk has no gradient
    }
    Vec3 g(0.0f);
    for (int o = 0; o < 8; ++o) {
        const int x = 1 + (o & 1);
        const int y = 1 + ((o >> 1) & 1);
        const int z = 1 + ((o >> 2) & 1);
        Vec3 grad;
        if (chunk != nullptr) {
            const uint8_t* b = chunk->data.get() + ((local.z + z) * N + local.y + y) * N + local.x + x;
            grad = Vec3(static_cast<float>(b[1] - b[-1]), static_cast<float>(b[N] - b[-N]),
                        static_cast<float>(b[N * N] - b[-N * N]));
        } else {
            const glm::ivec3 v = lo + glm::ivec3(x, y, z);
            grad = Vec3(static_cast<float>(Voxel(v.x + 1, v.y, v.z) - Voxel(v.x - 1, v.y, v.z)),
                        static_cast<float>(Voxel(v.x, v.y + 1, v.z) - Voxel(v.x, v.y - 1, v.z)),
                        static_cast<float>(Voxel(v.x, v.y, v.z + 1) - Voxel(v.x, v.y, v.z - 1)));
        }
        const float w = ((o & 1) ? f.x : 1.0f - f.x) * (((o >> 1) & 1) ? f.y : 1.0f - f.y) *
                        (((o >> 2) & 1) ? f.z : 1.0f - f.z);
        g += grad * w;
    }
    // The value grows into solid; outward is against the gradient. Normals transform with the rotation
    // (the scale is uniform).
    const Vec3 n = SafeNormalize(Vec3(toWorld_ * Vec4(-g, 0.0f)));
    return n == Vec3(0.0f) ? kUp : n;
}

std::optional<float> VoxelVolume::RayInVolume(Vec3 o, Vec3 d, float tMax) const {
    // o, d in voxel-index space; d is scaled so that t is world distance. Clip to the sample box.
    const float hiBound = static_cast<float>(voxels_ - 1);
    float t0 = 0.0f;
    float t1 = tMax;
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) < 1e-12f) {
            if (o[a] < 0.0f || o[a] > hiBound) {
                return std::nullopt;
            }
            continue;
        }
        float ta = (0.0f - o[a]) / d[a];
        float tb = (hiBound - o[a]) / d[a];
        if (ta > tb) {
            std::swap(ta, tb);
        }
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
        if (t0 > t1) {
            return std::nullopt;
        }
    }

    const float iso = kVoxelIso;
    const Vec3 invD{std::abs(d.x) < 1e-12f ? std::numeric_limits<float>::infinity() : 1.0f / d.x,
                    std::abs(d.y) < 1e-12f ? std::numeric_limits<float>::infinity() : 1.0f / d.y,
                    std::abs(d.z) < 1e-12f ? std::numeric_limits<float>::infinity() : 1.0f / d.z};
    const glm::ivec3 step{d.x > 0 ? 1 : -1, d.y > 0 ? 1 : -1, d.z > 0 ? 1 : -1};
    const int cellMax = voxels_ - 2;  // cells 0 .. V-2 lie between samples

    // Walks the grid of `size`-voxel cells between lo and hi (inclusive) from t = ta to tb in order,
    // calling visit(cell, tEnter, tExit) until it reports a hit (3D DDA, Amanatides and Woo).
    auto walk = [&](int size, glm::ivec3 lo, glm::ivec3 hi, float ta, float tb,
                    auto&& visit) -> std::optional<float> {
        const Vec3 pa = o + d * ta;
        glm::ivec3 cell = glm::clamp(glm::ivec3(glm::floor(pa / static_cast<float>(size))), lo, hi);
        Vec3 tNext;
        Vec3 tDelta;
        for (int a = 0; a < 3; ++a) {
            if (std::isinf(invD[a])) {
                tNext[a] = tDelta[a] = std::numeric_limits<float>::infinity();
                continue;
            }
            const float boundary = static_cast<float>((cell[a] + (step[a] > 0 ? 1 : 0)) * size);
            tNext[a] = (boundary - o[a]) * invD[a];
            tDelta[a] = static_cast<float>(size) * std::abs(invD[a]);
        }
        float tEnter = ta;
        while (true) {
            const float tExit = std::min({tNext.x, tNext.y, tNext.z, tb});
            if (tExit >= tEnter) {
                if (auto hit = visit(cell, tEnter, tExit)) {
                    return hit;
                }
            }
            if (tExit >= tb) {
                return std::nullopt;
            }
            int axis = 0;
            if (tNext.y < tNext[axis]) {
                axis = 1;
            }
            if (tNext.z < tNext[axis]) {
                axis = 2;
            }
            cell[axis] += step[axis];
            if (cell[axis] < lo[axis] || cell[axis] > hi[axis]) {
                return std::nullopt;
            }
            tEnter = std::max(tEnter, tNext[axis]);
            tNext[axis] += tDelta[axis];
        }
    };

    // A cell between samples: the first point where the trilinear value reaches the surface.
    auto visitCell = [&](glm::ivec3 cell, float tCell, float tExit) -> std::optional<float> {
        std::array<float, 8> c;
        const glm::ivec3 local = cell & (N - 1);
        if (local.x < N - 1 && local.y < N - 1 && local.z < N - 1) {
            // All eight corners in one chunk (most cells): read them straight from it.
            const Chunk& chunk =
                chunks_v_[ChunkIndex(cell.x >> kChunkBits, cell.y >> kChunkBits, cell.z >> kChunkBits)];
            if (!chunk.data) {
                if (chunk.min < kVoxelSolidFrom) {
                    return std::nullopt;
                }
                return tCell;
            }
            const uint8_t* b = chunk.data.get() + (local.z * N + local.y) * N + local.x;
            c = {static_cast<float>(b[0]),         static_cast<float>(b[1]),
                 static_cast<float>(b[N]),         static_cast<float>(b[N + 1]),
                 static_cast<float>(b[N * N]),     static_cast<float>(b[N * N + 1]),
                 static_cast<float>(b[N * N + N]), static_cast<float>(b[N * N + N + 1])};
        } else {
            for (int k = 0; k < 8; ++k) {
                c[static_cast<size_t>(k)] =
                    Voxel(cell.x + (k & 1), cell.y + ((k >> 1) & 1), cell.z + ((k >> 2) & 1));
            }
        }
        float cmin = c[0];
        float cmax = c[0];
        for (int k = 1; k < 8; ++k) {
            cmin = std::min(cmin, c[static_cast<size_t>(k)]);
            cmax = std::max(cmax, c[static_cast<size_t>(k)]);
        }
        if (cmax < iso) {
            return std::nullopt;
        }
        const Vec3 base(cell);
        auto f = [&](float t) { return Trilinear(c, o + d * t - base); };
        if (cmin >= iso || f(tCell) >= iso) {
            return tCell;
        }
        // Along the ray the field is a cubic within the cell: find the first sign change on a few
        // sub-steps, then bisect.
        constexpr int kSub = 4;
        float prevT = tCell;
        for (int s = 1; s <= kSub; ++s) {
            const float t = tCell + (tExit - tCell) * static_cast<float>(s) / kSub;
            if (f(t) >= iso) {
                float lo = prevT;
                float hi = t;
                for (int it = 0; it < 5; ++it) {  // to 1/128 of a cell
                    const float mid = 0.5f * (lo + hi);
                    (f(mid) >= iso ? hi : lo) = mid;
                }
                return hi;
            }
            prevT = t;
        }
        return std::nullopt;
    };

    // Sub-regions of 4 cells whose corners hold no solid voxel are stepped over.
    auto visitRegion = [&](glm::ivec3 region, float ta, float tb) -> std::optional<float> {
        const glm::ivec3 chunk = region >> 2;
        const glm::ivec3 local = region & 3;
        if (!((regionBits_[ChunkIndex(chunk.x, chunk.y, chunk.z)] >> (local.z * 16 + local.y * 4 + local.x)) &
              1)) {
            return std::nullopt;
        }
        const glm::ivec3 lo = region * 4;
        return walk(1, lo, glm::min(lo + 3, glm::ivec3(cellMax)), ta, tb, visitCell);
    };

    // Blocks of kChunkSize cells: all solid hits at once, all empty is stepped over.
    auto visitBlock = [&](glm::ivec3 block, float ta, float tb) -> std::optional<float> {
        const int bi = ChunkIndex(block.x, block.y, block.z);
        if (blockMin_[bi] >= kVoxelSolidFrom) {
            return ta;
        }
        if (blockMax_[bi] < kVoxelSolidFrom) {
            return std::nullopt;
        }
        return walk(4, block * 4, block * 4 + 3, ta, tb, visitRegion);
    };

    return walk(N, glm::ivec3(0), glm::ivec3(chunks_ - 1), t0, t1, visitBlock);
}

std::optional<VoxelHit> VoxelVolume::Raycast(Vec3 originWorld, Vec3 directionWorld, float maxDistance) const {
    const Vec3 dirWorld = SafeNormalize(directionWorld);
    if (dirWorld == Vec3(0.0f) || maxDistance < 0.0f) {
        return std::nullopt;
    }
    const Vec3 o = VoxelIndexOf(Vec3(toVolume_ * Vec4(originWorld, 1.0f)));
    // One world unit along the ray, in voxel indices.
    const Vec3 d = Vec3(toVolume_ * Vec4(dirWorld, 0.0f)) / cell_;
    const std::optional<float> t = RayInVolume(o, d, maxDistance);
    if (!t) {
        return std::nullopt;
    }
    VoxelHit hit;
    hit.distance = *t;
    hit.point = originWorld + dirWorld * *t;
    hit.normal = NormalAt(hit.point);
    return hit;
}

namespace {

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

}  // namespace

void VoxelVolume::CellCorners(glm::ivec3 cell, std::array<float, 8>& c) const {
    const glm::ivec3 local = cell & (N - 1);
    if (local.x < N - 1 && local.y < N - 1 && local.z < N - 1) {
        const Chunk& chunk =
            chunks_v_[ChunkIndex(cell.x >> kChunkBits, cell.y >> kChunkBits, cell.z >> kChunkBits)];
        if (!chunk.data) {
            c.fill(static_cast<float>(chunk.min));
            return;
        }
        const uint8_t* b = chunk.data.get() + (local.z * N + local.y) * N + local.x;
        c = {static_cast<float>(b[0]),         static_cast<float>(b[1]),
             static_cast<float>(b[N]),         static_cast<float>(b[N + 1]),
             static_cast<float>(b[N * N]),     static_cast<float>(b[N * N + 1]),
             static_cast<float>(b[N * N + N]), static_cast<float>(b[N * N + N + 1])};
        return;
    }
    for (int k = 0; k < 8; ++k) {
        c[static_cast<size_t>(k)] =
            static_cast<float>(Voxel(cell.x + (k & 1), cell.y + ((k >> 1) & 1), cell.z + ((k >> 2) & 1)));
    }
}

std::optional<VoxelHit> VoxelVolume::SphereCast(Vec3 originWorld, float radiusWorld, Vec3 directionWorld,
                                                float maxDistance) const {
    const Vec3 dirWorld = SafeNormalize(directionWorld);
    if (radiusWorld <= 0.0f) {
        return Raycast(originWorld, dirWorld == Vec3(0.0f) ? kUp : dirWorld, std::max(0.0f, maxDistance));
    }
    // Everything below is in voxel-index units (one cell = 1), t included.
    const float worldPerCell = scale_ * cell_;
    const float r = radiusWorld / worldPerCell;
    const Vec3 o = VoxelIndexOf(Vec3(toVolume_ * Vec4(originWorld, 1.0f)));
    const Vec3 d =
        dirWorld == Vec3(0.0f) ? Vec3(0.0f) : SafeNormalize(Vec3(toVolume_ * Vec4(dirWorld, 0.0f)));
    const float length = d == Vec3(0.0f) ? 0.0f : std::max(0.0f, maxDistance) / worldPerCell;

    auto hitAt = [&](float t, Vec3 pointIndex) {
        const Vec3 volumePoint = VoxelCentre(pointIndex);
        VoxelHit hit;
        hit.point = Vec3(toWorld_ * Vec4(volumePoint, 1.0f));
        hit.normal = NormalAt(hit.point);
        hit.distance = t * worldPerCell;
        return hit;
    };
    // A centre inside solid touches at once, where it is.
    if (SampleTrilinear(o) >= kVoxelIso) {
        VoxelHit hit = hitAt(0.0f, o);
        hit.point = originWorld;
        return hit;
    }

    // The path is taken in pieces a few cells long; each gathers the cells holding surface within reach of
    // its swept sphere, then the centre advances by the distance that keeps the sphere clear of all of them
    // (conservative advancement) until it touches.
    constexpr float kPiece = 8.0f;
    constexpr float kTouch = 0.1f;    // a gap this small (in cells) is a touch
    constexpr float kMinStep = 0.1f;  // progress on paths that graze the surface
    thread_local std::vector<SurfaceCell> cells;
    const int cellMax = voxels_ - 2;
    // Only the part of the path whose sphere can reach the cells between samples matters.
    float pieceStart = 0.0f;
    float pathEnd = length;
    for (int axis = 0; axis < 3; ++axis) {
        const float boxLo = -r - kTouch;
        const float boxHi = static_cast<float>(voxels_ - 1) + r + kTouch;
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < boxLo || o[axis] > boxHi) {
                return std::nullopt;
            }
            continue;
        }
        float ta = (boxLo - o[axis]) / d[axis];
        float tb = (boxHi - o[axis]) / d[axis];
        if (ta > tb) {
            std::swap(ta, tb);
        }
        pieceStart = std::max(pieceStart, ta);
        pathEnd = std::min(pathEnd, tb);
    }
    if (pieceStart > pathEnd) {
        return std::nullopt;
    }
    while (true) {
        const float pieceEnd = std::min(pathEnd, pieceStart + kPiece);
        const Vec3 a = o + d * pieceStart;
        const Vec3 b = o + d * pieceEnd;
        const Vec3 boxLo = glm::min(a, b) - (r + kTouch);
        const Vec3 boxHi = glm::max(a, b) + (r + kTouch);
        const glm::ivec3 lo = glm::max(
            glm::ivec3(FloorToInt(boxLo.x), FloorToInt(boxLo.y), FloorToInt(boxLo.z)), glm::ivec3(0));
        const glm::ivec3 hi = glm::min(
            glm::ivec3(FloorToInt(boxHi.x), FloorToInt(boxHi.y), FloorToInt(boxHi.z)), glm::ivec3(cellMax));
        cells.clear();
        const float pieceLength = pieceEnd - pieceStart;
        const float reachCell = r + kTouch + 0.8661f;  // half a cell's diagonal past the sphere
        const float reach2 = reachCell * reachCell;
        if (glm::all(glm::lessThanEqual(lo, hi))) {
            const glm::ivec3 blockLo = lo >> kChunkBits;
            const glm::ivec3 blockHi = hi >> kChunkBits;
            for (int bz = blockLo.z; bz <= blockHi.z; ++bz) {
                for (int by = blockLo.y; by <= blockHi.y; ++by) {
                    for (int bx = blockLo.x; bx <= blockHi.x; ++bx) {
                        const int bi = ChunkIndex(bx, by, bz);
                        if (blockMax_[bi] < kVoxelSolidFrom || blockMin_[bi] >= kVoxelSolidFrom) {
                            continue;  // all empty or all solid: no surface in these cells
                        }
                        const uint64_t regions = surfaceBits_[bi];
                        const glm::ivec3 base = glm::ivec3(bx, by, bz) * N;
                        const uint8_t* data = chunks_v_[static_cast<size_t>(bi)].data.get();
                        const glm::ivec3 cLo = glm::max(lo, base);
                        const glm::ivec3 cHi = glm::min(hi, base + (N - 1));
                        // Takes crossed cell (x, y, z) when it lies within reach of the swept sphere
                        // (centre to segment); `corners` points at its first corner when all eight lie in
                        // one dense chunk.
                        auto consider = [&](int x, int y, int z, const uint8_t* corners) {
                            const Vec3 origin{static_cast<float>(x), static_cast<float>(y),
                                              static_cast<float>(z)};
                            const Vec3 centre = origin + 0.5f;
                            const float along = std::clamp(glm::dot(centre - a, d), 0.0f, pieceLength);
                            const Vec3 off = centre - a - d * along;
                            if (glm::dot(off, off) > reach2) {
                                return;
                            }
                            SurfaceCell s;
                            if (corners != nullptr) {
                                const uint8_t* v = corners;
                                s.c = {
                                    static_cast<float>(v[0]),         static_cast<float>(v[1]),
                                    static_cast<float>(v[N]),         static_cast<float>(v[N + 1]),
                                    static_cast<float>(v[N * N]),     static_cast<float>(v[N * N + 1]),
                                    static_cast<float>(v[N * N + N]), static_cast<float>(v[N * N + N + 1])};
                            } else {
                                CellCorners({x, y, z}, s.c);
                            }
                            s.slope = SlopeBound(s.c);
                            s.origin = origin;
                            cells.push_back(s);
                        };
                        const int xFirst = cLo.x - base.x;
                        const int xLast = cHi.x - base.x;
                        const uint32_t rangeBits = ((2u << xLast) - 1u) & ~((1u << xFirst) - 1u);
                        // Each sample row serves up to four rows of cells: it is read once.
                        constexpr uint32_t kUnread = ~0u;
                        std::array<uint32_t, (N + 1) * (N + 1)> rows;
                        const int rowsY = cHi.y - cLo.y + 2;
                        std::fill_n(rows.begin(), rowsY * (cHi.z - cLo.z + 2), kUnread);
                        auto solidRow = [&](int y, int z) {
                            uint32_t& bits = rows[static_cast<size_t>((z - cLo.z) * rowsY + y - cLo.y)];
                            if (bits == kUnread) {
                                bits = SolidRow(bx, y, z);
                            }
                            return bits;
                        };
                        for (int z = cLo.z; z <= cHi.z; ++z) {
                            for (int y = cLo.y; y <= cHi.y; ++y) {
                                const int ly = y - base.y;
                                const int lz = z - base.z;
                                if (!((regions >> (((lz >> 2) * 16) + ((ly >> 2) * 4))) & 0xF)) {
                                    continue;  // none of the row's sub-regions holds surface
                                }
                                // A cell is crossed when its corners, in the four sample rows it spans, are
                                // neither all solid nor all empty.
                                const uint32_t r0 = solidRow(y, z);
                                const uint32_t r1 = solidRow(y + 1, z);
                                const uint32_t r2 = solidRow(y, z + 1);
                                const uint32_t r3 = solidRow(y + 1, z + 1);
                                const uint32_t any = r0 | r1 | r2 | r3;
                                const uint32_t all = r0 & r1 & r2 & r3;
                                const uint32_t crossed = (any | (any >> 1)) & ~(all & (all >> 1)) & rangeBits;
                                const bool rowInside = data != nullptr && ly < N - 1 && lz < N - 1;
                                const uint8_t* row = rowInside ? data + (lz * N + ly) * N : nullptr;
                                for (uint32_t bits = crossed; bits != 0; bits &= bits - 1) {
                                    const int lx = std::countr_zero(bits);
                                    consider(base.x + lx, y, z,
                                             row != nullptr && lx < N - 1 ? row + lx : nullptr);
                                }
                            }
                        }
                    }
                }
            }
        }
        if (!cells.empty()) {
            thread_local std::vector<float> reach;
            reach.resize(cells.size());
            float t = pieceStart;
            for (int iteration = 0; iteration < 1000; ++iteration) {
                const Vec3 p = o + d * t;
                float best = r + (pieceEnd - t) + kTouch;  // farther cells do not matter to this piece
                Vec3 nearest{0.0f};
                // The cell box nearest the centre goes first: its bound cuts off most of the others.
                size_t first = 0;
                for (size_t i = 0; i < cells.size(); ++i) {
                    const Vec3 q = glm::clamp(p, cells[i].origin, cells[i].origin + 1.0f);
                    reach[i] = glm::dot(q - p, q - p);
                    if (reach[i] < reach[first]) {
                        first = i;
                    }
                }
                // The nearest solid within `cap` of the centre (`cap` itself when there is none nearer).
                auto nearestSolid = [&](int levels, float cap) {
                    best = cap;
                    auto visit = [&](size_t i) {
                        const SurfaceCell& s = cells[i];
                        Vec3 local{0.0f};
                        const float before = best;
                        NearestSolid(s.c, s.slope, s.c, Vec3(0.0f), 1.0f, p - s.origin, r, r + kTouch, 0,
                                     levels, best, local);
                        if (best < before) {
                            nearest = local + s.origin;
                        }
                    };
                    visit(first);
                    for (size_t i = 0; i < cells.size() && best > r + kTouch; ++i) {
                        if (i != first && reach[i] < best * best) {
                            visit(i);
                        }
                    }
                };
                // A whole-cell bound first: while it leaves a cell of room, it sets the step alone.
                nearestSolid(0, r + (pieceEnd - t) + kTouch);
                if (best - r <= 0.3f) {
                    // Close by, the fine bound is worked out only within half a cell past the sphere: the
                    // step is then at most that, and boxes beyond it cost nothing.
                    nearestSolid(kSweepLevels, r + 0.5f);
                }
                float gap = best - r;
                if (gap <= kTouch && t > 0.0f) {
                    // Confirmed on boxes of 1/16 of a cell, so that the sweep stops no more than a small
                    // fraction of a cell short of the touch.
                    nearestSolid(kConfirmLevels, r + 0.5f);
                    gap = best - r;
                    if (gap <= kTouch) {
                        return hitAt(t, nearest);
                    }
                }
                if (gap <= kTouch) {
                    // Touching at the start: the surface nearest the centre lies along the field's gradient
                    // or toward the touch found; the nearer of the two is reported.
                    const Vec3 centreWorld = originWorld;
                    VoxelHit hit = hitAt(0.0f, nearest);
                    float nearestWorld = glm::length(hit.point - centreWorld);
                    const Vec3 towardTouch = SafeNormalize(hit.point - centreWorld);
                    for (const Vec3 dir : {-NormalAt(centreWorld), towardTouch}) {
                        if (dir == Vec3(0.0f)) {
                            continue;
                        }
                        if (auto ray = Raycast(centreWorld, dir, radiusWorld + kTouch * worldPerCell);
                            ray && ray->distance < nearestWorld) {
                            nearestWorld = ray->distance;
                            hit.point = ray->point;
                            hit.normal = ray->normal;
                        }
                    }
                    return hit;
                }
                if (t >= pieceEnd) {
                    break;
                }
                t = std::min(pieceEnd, t + std::max(gap, gap <= kTouch ? 0.25f * kMinStep : kMinStep));
            }
        }
        if (pieceEnd >= pathEnd) {
            return std::nullopt;
        }
        pieceStart = pieceEnd;
    }
}

}  // namespace wb
