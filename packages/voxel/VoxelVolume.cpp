#include "packages/voxel/VoxelVolume.h"

#include <algorithm>
#include <array>
#include <atomic>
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

// One bit per sample of a row of N (bit x): set when the sample is solid, which is exactly when its top bit
// is set.
inline uint32_t SolidBits(const uint8_t* row) {
#if defined(__SSE2__)
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))));
#else
    uint32_t bits = 0;
    for (int x = 0; x < N; ++x) {
        bits |= static_cast<uint32_t>(row[x] >> 7) << x;
    }
    return bits;
#endif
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
                    const uint32_t mask = SolidBits(data + (z * N + y) * N);
                    top |= mask;
                    clear |= ~mask & 0xFFFFu;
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

// For ray walks: one bit per 4x4x4 sub-block of a chunk (as SubBlockBits) whose x = 0, y = 0 or z = 0
// layer holds a solid voxel, the only part of a sub-block that the cells of the sub-blocks below it read.
std::array<uint64_t, 3> FaceSolidBits(const uint8_t* data) {
    std::array<uint64_t, 3> faces{};
    for (int zg = 0; zg < 4; ++zg) {
        for (int yg = 0; yg < 4; ++yg) {
            uint32_t all = 0;   // solid bits of the group's rows, OR-ed
            uint32_t lowY = 0;  // ... of its rows at y = 0 of the sub-block
            uint32_t lowZ = 0;  // ... of its rows at z = 0 of the sub-block
            for (int z = zg * 4; z < zg * 4 + 4; ++z) {
                for (int y = yg * 4; y < yg * 4 + 4; ++y) {
                    const uint8_t* row = data + (z * N + y) * N;
#if defined(__SSE2__)
                    const auto mask = static_cast<uint32_t>(
                        _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))));
#else
                    uint32_t mask = 0;
                    for (int x = 0; x < N; ++x) {
                        mask |= static_cast<uint32_t>(row[x] >> 7) << x;
                    }
#endif
                    all |= mask;
                    lowY |= (y == yg * 4) ? mask : 0u;
                    lowZ |= (z == zg * 4) ? mask : 0u;
                }
            }
            for (int xg = 0; xg < 4; ++xg) {
                const uint64_t bit = 1ull << (zg * 16 + yg * 4 + xg);
                faces[0] |= ((all >> (xg * 4)) & 1) ? bit : 0;
                faces[1] |= ((lowY >> (xg * 4)) & 0xF) ? bit : 0;
                faces[2] |= ((lowZ >> (xg * 4)) & 0xF) ? bit : 0;
            }
        }
    }
    return faces;
}

inline std::array<uint64_t, 3> UniformFaceSolidBits(uint8_t value) {
    const uint64_t bits = value >= kVoxelSolidFrom ? ~0ull : 0ull;
    return {bits, bits, bits};
}

// The bit of the sub-block one step up along x, y or z (taken from the neighbour chunk at the border).
inline uint64_t SubBlockAboveX(uint64_t a, uint64_t next) {
    return ((a >> 1) & 0x7777777777777777ull) | ((next & 0x1111111111111111ull) << 3);
}
inline uint64_t SubBlockAboveY(uint64_t a, uint64_t next) {
    return ((a >> 4) & 0x0FFF0FFF0FFF0FFFull) | ((next & 0x000F000F000F000Full) << 12);
}
inline uint64_t SubBlockAboveZ(uint64_t a, uint64_t next) {
    return (a >> 16) | ((next & 0xFFFFull) << 48);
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
    static std::atomic<uint64_t> made{0};
    serial_ = ++made;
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
    faceSolidBits_.assign(count, {0, 0, 0});
    solidRegionBits_.assign(count, 0);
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
           faceSolidBits_.capacity() * sizeof(faceSolidBits_[0]) +
           solidRegionBits_.capacity() * sizeof(uint64_t) + restrictions_.capacity() * sizeof(Restriction);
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

uint64_t VoxelVolume::SolidRegionBits(int x, int y, int z) const {
    // The cells of sub-region k read the voxels of sub-block k and one layer of the sub-blocks above it:
    // the low face of k + x, k + y and k + z, an edge of k + x + y (and the like), and a corner of
    // k + x + y + z. An edge or corner is taken as solid where all the faces it lies on hold solid.
    auto faces = [&](int dx, int dy, int dz) -> std::array<uint64_t, 3> {
        const int nx = x + dx;
        const int ny = y + dy;
        const int nz = z + dz;
        if (nx >= chunks_ || ny >= chunks_ || nz >= chunks_) {
            return {0, 0, 0};  // beyond the volume reads as empty
        }
        return faceSolidBits_[static_cast<size_t>(ChunkIndex(nx, ny, nz))];
    };
    std::array<std::array<uint64_t, 3>, 8> f;  // the chunk and its neighbours above, index dx + 2 dy + 4 dz
    for (int n = 0; n < 8; ++n) {
        f[static_cast<size_t>(n)] = faces(n & 1, (n >> 1) & 1, (n >> 2) & 1);
    }
    auto both = [&f](int n, int a, int b) {
        return f[static_cast<size_t>(n)][a] & f[static_cast<size_t>(n)][b];
    };
    auto all = [&f](int n) {
        return f[static_cast<size_t>(n)][0] & f[static_cast<size_t>(n)][1] & f[static_cast<size_t>(n)][2];
    };
    const uint64_t nextX = SubBlockAboveX(f[0][0], f[1][0]);
    const uint64_t nextY = SubBlockAboveY(f[0][1], f[2][1]);
    const uint64_t nextZ = SubBlockAboveZ(f[0][2], f[4][2]);
    const uint64_t nextXY = SubBlockAboveY(SubBlockAboveX(both(0, 0, 1), both(1, 0, 1)),
                                           SubBlockAboveX(both(2, 0, 1), both(3, 0, 1)));
    const uint64_t nextXZ = SubBlockAboveZ(SubBlockAboveX(both(0, 0, 2), both(1, 0, 2)),
                                           SubBlockAboveX(both(4, 0, 2), both(5, 0, 2)));
    const uint64_t nextYZ = SubBlockAboveZ(SubBlockAboveY(both(0, 1, 2), both(2, 1, 2)),
                                           SubBlockAboveY(both(4, 1, 2), both(6, 1, 2)));
    const uint64_t nextXYZ =
        SubBlockAboveZ(SubBlockAboveY(SubBlockAboveX(all(0), all(1)), SubBlockAboveX(all(2), all(3))),
                       SubBlockAboveY(SubBlockAboveX(all(4), all(5)), SubBlockAboveX(all(6), all(7))));
    return chunks_v_[static_cast<size_t>(ChunkIndex(x, y, z))].solidBits | nextX | nextY | nextZ | nextXY |
           nextXZ | nextYZ | nextXYZ;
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
                solidRegionBits_[i] = SolidRegionBits(x, y, z);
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
    std::fill(faceSolidBits_.begin(), faceSolidBits_.end(), UniformFaceSolidBits(value));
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
            faceSolidBits_[static_cast<size_t>(index)] = UniformFaceSolidBits(*uniform);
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
        faceSolidBits_[static_cast<size_t>(index)] = UniformFaceSolidBits(lo);
        if (lo == hi) {
            c.data.reset();
            return;
        }
        SubBlockBits(buffer.get(), c.solidBits, c.emptyBits);
        faceSolidBits_[static_cast<size_t>(index)] = FaceSolidBits(buffer.get());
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
                faceSolidBits_[static_cast<size_t>(index)] =
                    chunk.data ? FaceSolidBits(chunk.data.get()) : UniformFaceSolidBits(chunk.min);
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

namespace {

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

template <int S>
void VoxelVolume::GatherSamples(glm::ivec3 lo, uint8_t* out) const {
    static_assert(S <= N, "the box crosses at most one chunk border per axis");
    // The box overlaps up to eight chunks, one "piece" each (bit a of the piece: the upper chunk along axis
    // a). A uniform chunk, or the empty space beyond the volume, reads as its one value: its offsets are
    // masked to 0. Every sample is then one table lookup, with no branch on where the borders fall.
    struct Source {
        const uint8_t* base;
        int mask;
    };
    const glm::ivec3 chunk0 = lo >> kChunkBits;
    std::array<Source, 8> sources;
    for (int p = 0; p < 8; ++p) {
        const glm::ivec3 c = chunk0 + glm::ivec3(p & 1, (p >> 1) & 1, (p >> 2) & 1);
        if (glm::any(glm::lessThan(c, glm::ivec3(0))) ||
            glm::any(glm::greaterThanEqual(c, glm::ivec3(chunks_)))) {
            sources[static_cast<size_t>(p)] = {&kVoxelEmpty, 0};
            continue;
        }
        const Chunk& chunk = chunks_v_[ChunkIndex(c.x, c.y, c.z)];
        sources[static_cast<size_t>(p)] = chunk.data ? Source{chunk.data.get(), ~0} : Source{&chunk.min, 0};
    }
    std::array<std::array<int, S>, 3> part;   // piece bit of each coordinate of the box
    std::array<std::array<int, S>, 3> local;  // its voxel inside that chunk
    for (int a = 0; a < 3; ++a) {
        for (int i = 0; i < S; ++i) {
            const int v = lo[a] + i;
            part[static_cast<size_t>(a)][static_cast<size_t>(i)] = ((v >> kChunkBits) - chunk0[a]) << a;
            local[static_cast<size_t>(a)][static_cast<size_t>(i)] = v & (N - 1);
        }
    }
    for (int z = 0; z < S; ++z) {
        for (int y = 0; y < S; ++y) {
            const int pyz = part[1][static_cast<size_t>(y)] | part[2][static_cast<size_t>(z)];
            const int rowOffset =
                (local[2][static_cast<size_t>(z)] * N + local[1][static_cast<size_t>(y)]) * N;
            uint8_t* row = out + (z * S + y) * S;
            if (part[0][0] == part[0][S - 1]) {
                // The whole row lies in one chunk: copied at once.
                const Source& src = sources[static_cast<size_t>(pyz | part[0][0])];
                if (src.mask != 0) {
                    std::memcpy(row, src.base + rowOffset + local[0][0], S);
                } else {
                    std::memset(row, *src.base, S);
                }
                continue;
            }
            for (int x = 0; x < S; ++x) {
                const Source& src = sources[static_cast<size_t>(pyz | part[0][static_cast<size_t>(x)])];
                out[(z * S + y) * S + x] =
                    src.base[(rowOffset + local[0][static_cast<size_t>(x)]) & src.mask];
            }
        }
    }
}

Vec3 VoxelVolume::NormalAtIndex(Vec3 p) const {
    // Trilinear blend of the central-difference gradients at the eight samples around the point, the
    // same gradient the hull's vertex normals use.
    const float far = static_cast<float>(voxels_ + 1);
    if (!(p.x >= -2.0f && p.y >= -2.0f && p.z >= -2.0f && p.x < far && p.y < far && p.z < far)) {
        return kUp;  // every sample the gradient reads lies outside (or the point is not a number)
    }
    const Vec3 f0 = glm::floor(p);
    const glm::ivec3 i0(f0);
    const Vec3 f = p - f0;
    // The 4x4x4 samples around the cell hold the central differences at its eight corners; most lie in
    // one chunk and are read straight from it.
    std::array<uint8_t, 64> s;
    const glm::ivec3 lo = i0 - 1;
    const glm::ivec3 local = lo & (N - 1);
    if (glm::all(glm::greaterThanEqual(lo, glm::ivec3(0))) &&
        glm::all(glm::lessThan(lo + 3, glm::ivec3(voxels_))) && local.x <= N - 4 && local.y <= N - 4 &&
        local.z <= N - 4) {
        const Chunk& chunk =
            chunks_v_[ChunkIndex(lo.x >> kChunkBits, lo.y >> kChunkBits, lo.z >> kChunkBits)];
        if (!chunk.data) {
            return kUp;  // a uniform chunk has no gradient
        }
        const uint8_t* b = chunk.data.get() + (local.z * N + local.y) * N + local.x;
        for (int row = 0; row < 16; ++row) {
            std::memcpy(s.data() + row * 4, b + ((row >> 2) * N + (row & 3)) * N, 4);
        }
    } else {
        GatherSamples<4>(lo, s.data());
    }
    std::array<float, 64> v;
    for (size_t i = 0; i < 64; ++i) {
        v[i] = static_cast<float>(s[i]);
    }
    auto at = [&v](int x, int y, int z) { return v[static_cast<size_t>((z * 4 + y) * 4 + x)]; };
    // The blend weights the difference at corner (cx, cy, cz) by w(cx, f.x) w(cy, f.y) w(cz, f.z); summed
    // along the axis of the difference first, each component takes four rows of four samples.
    const std::array<float, 2> wx{1.0f - f.x, f.x};
    const std::array<float, 2> wy{1.0f - f.y, f.y};
    const std::array<float, 2> wz{1.0f - f.z, f.z};
    Vec3 g{0.0f};
    for (int b = 0; b < 2; ++b) {
        for (int a = 0; a < 2; ++a) {
            const auto ua = static_cast<size_t>(a);
            const auto ub = static_cast<size_t>(b);
            g.x += wy[ua] * wz[ub] *
                   (wx[0] * (at(2, 1 + a, 1 + b) - at(0, 1 + a, 1 + b)) +
                    wx[1] * (at(3, 1 + a, 1 + b) - at(1, 1 + a, 1 + b)));
            g.y += wx[ua] * wz[ub] *
                   (wy[0] * (at(1 + a, 2, 1 + b) - at(1 + a, 0, 1 + b)) +
                    wy[1] * (at(1 + a, 3, 1 + b) - at(1 + a, 1, 1 + b)));
            g.z += wx[ua] * wy[ub] *
                   (wz[0] * (at(1 + a, 1 + b, 2) - at(1 + a, 1 + b, 0)) +
                    wz[1] * (at(1 + a, 1 + b, 3) - at(1 + a, 1 + b, 1)));
        }
    }
    // The value grows into solid; outward is against the gradient. Normals transform with the rotation
    // (the scale is uniform).
    const Vec3 n = SafeNormalize(Vec3(toWorld_ * Vec4(-g, 0.0f)));
    return n == Vec3(0.0f) ? kUp : n;
}

Vec3 VoxelVolume::NormalAt(Vec3 worldPoint) const {
    return NormalAtIndex(VoxelIndexOf(Vec3(toVolume_ * Vec4(worldPoint, 1.0f))));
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

    // Per axis, once per ray: t at a boundary b is b * invD + tAt0 (an axis the ray runs along has
    // invD = 0 and tAt0 = +inf, so it never comes next), and the t between boundaries at each level.
    constexpr float kInf = std::numeric_limits<float>::infinity();
    Vec3 invD{0.0f};
    Vec3 tAt0{kInf};
    for (int a = 0; a < 3; ++a) {
        if (std::abs(d[a]) >= 1e-12f) {
            invD[a] = 1.0f / d[a];
            tAt0[a] = -o[a] * invD[a];
        }
    }
    const Vec3 tCellDelta = glm::abs(invD);
    const glm::ivec3 step{d.x > 0 ? 1 : -1, d.y > 0 ? 1 : -1, d.z > 0 ? 1 : -1};
    const glm::ivec3 upper{d.x > 0 ? 1 : 0, d.y > 0 ? 1 : 0, d.z > 0 ? 1 : 0};  // the boundary a step crosses
    const int cellMax = voxels_ - 2;  // cells 0 .. V-2 lie between samples

    // Walks the grid of 2^shift-voxel cells between lo and hi (inclusive) from t = ta to tb in order,
    // calling visit(cell, tEnter, tExit) until it reports a hit (3D DDA, Amanatides and Woo).
    auto walk = [&](int shift, glm::ivec3 lo, glm::ivec3 hi, float ta, float tb,
                    auto&& visit) -> std::optional<float> {
        const float size = static_cast<float>(1 << shift);
        const float invSize = 1.0f / size;  // a power of two: exact
        const Vec3 pa = o + d * ta;
        glm::ivec3 cell;
        Vec3 tNext;
        for (int a = 0; a < 3; ++a) {
            cell[a] = std::clamp(FloorToInt(pa[a] * invSize), lo[a], hi[a]);
            tNext[a] = static_cast<float>((cell[a] + upper[a]) << shift) * invD[a] + tAt0[a];
        }
        const Vec3 tDelta = tCellDelta * size;
        float tEnter = ta;
        while (true) {
            const float tExit = std::min(std::min(tNext.x, tNext.y), std::min(tNext.z, tb));
            if (tExit >= tEnter) {
                if (auto hit = visit(cell, tEnter, tExit)) {
                    return hit;
                }
            }
            if (tExit >= tb) {
                return std::nullopt;
            }
            const int axis = tNext.x <= tNext.y ? (tNext.x <= tNext.z ? 0 : 2) : (tNext.y <= tNext.z ? 1 : 2);
            cell[axis] += step[axis];
            if (cell[axis] < lo[axis] || cell[axis] > hi[axis]) {
                return std::nullopt;
            }
            tEnter = std::max(tEnter, tNext[axis]);
            tNext[axis] += tDelta[axis];
        }
    };

    // Blocks of kChunkSize cells: all solid hits at once, all empty is stepped over; inside, sub-regions
    // of 4 cells whose corners hold no solid voxel are stepped over, and those whose corners are all solid
    // hit at once.
    auto visitBlock = [&](glm::ivec3 block, float ta, float tb) -> std::optional<float> {
        const int bi = ChunkIndex(block.x, block.y, block.z);
        if (blockMin_[bi] >= kVoxelSolidFrom) {
            return ta;
        }
        if (blockMax_[bi] < kVoxelSolidFrom) {
            return std::nullopt;
        }
        const uint64_t regions = solidRegionBits_[bi];
        const uint64_t surface = surfaceBits_[bi];
        const Chunk& chunk = chunks_v_[static_cast<size_t>(bi)];
        const uint8_t* data = chunk.data.get();

        // The chunks a cell on the block's upper borders reaches into, found at the first such cell (a
        // uniform chunk is read through an offset masked to 0). Cells lie in 0 .. V-2, so every corner
        // is inside the volume.
        std::array<const uint8_t*, 8> around{};
        std::array<int, 8> aroundMask{};
        bool aroundFound = false;
        auto borderCorners = [&](glm::ivec3 local) -> uint64_t {
            if (!aroundFound) {
                for (int p = 0; p < 8; ++p) {
                    const glm::ivec3 c = block + glm::ivec3(p & 1, (p >> 1) & 1, (p >> 2) & 1);
                    if (glm::any(glm::greaterThanEqual(c, glm::ivec3(chunks_)))) {
                        around[static_cast<size_t>(p)] = &kVoxelEmpty;
                        continue;
                    }
                    const Chunk& n = chunks_v_[static_cast<size_t>(ChunkIndex(c.x, c.y, c.z))];
                    around[static_cast<size_t>(p)] = n.data ? n.data.get() : &n.min;
                    aroundMask[static_cast<size_t>(p)] = n.data ? ~0 : 0;
                }
                aroundFound = true;
            }
            uint64_t word = 0;
            for (int k = 0; k < 8; ++k) {
                const glm::ivec3 v = local + glm::ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
                const auto p = static_cast<size_t>((v.x >> kChunkBits) | ((v.y >> kChunkBits) << 1) |
                                                   ((v.z >> kChunkBits) << 2));
                const int offset =
                    (((v.z & (N - 1)) * N + (v.y & (N - 1))) * N + (v.x & (N - 1))) & aroundMask[p];
                word |= static_cast<uint64_t>(around[p][offset]) << (8 * k);
            }
            return word;
        };

        // A cell between samples: the first point where the trilinear value reaches the surface. Its
        // corners are tested as bytes; only a cell the surface may cross is converted.
        auto visitCell = [&](glm::ivec3 cell, float tCell, float tExit) -> std::optional<float> {
            const glm::ivec3 local = cell & (N - 1);
            uint64_t word;
            if (local.x < N - 1 && local.y < N - 1 && local.z < N - 1) {
                if (data == nullptr) {
                    return chunk.min >= kVoxelSolidFrom ? std::optional<float>(tCell) : std::nullopt;
                }
                word = PackCorners(data + (local.z * N + local.y) * N + local.x);
            } else {
                word = borderCorners(local);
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
            const std::optional<float> s = FirstCrossing(c, o + d * tCell - Vec3(cell), d, tExit - tCell);
            if (!s) {
                return std::nullopt;
            }
            return tCell + *s;
        };

        auto visitRegion = [&](glm::ivec3 region, float ra, float rb) -> std::optional<float> {
            const int bit = ((region.z & 3) * 16) + ((region.y & 3) * 4) + (region.x & 3);
            if (!((regions >> bit) & 1)) {
                return std::nullopt;
            }
            if (!((surface >> bit) & 1)) {
                return ra;  // every corner of every cell here is solid
            }
            const glm::ivec3 lo = region * 4;
            if (data != nullptr) {
                // The cells' corners span five slices of the chunk: their lines are asked for at once, so
                // that the walk does not wait for each in turn.
                const glm::ivec3 local = lo & (N - 1);
                for (int z = local.z; z <= std::min(local.z + 4, N - 1); ++z) {
                    const uint8_t* slice = data + (z * N + local.y) * N;
                    __builtin_prefetch(slice);
                    __builtin_prefetch(slice + std::min(4, N - 1 - local.y) * N);
                }
            }
            return walk(0, lo, glm::min(lo + 3, glm::ivec3(cellMax)), ra, rb, visitCell);
        };
        return walk(2, block * 4, block * 4 + 3, ta, tb, visitRegion);
    };

    return walk(kChunkBits, glm::ivec3(0), glm::ivec3(chunks_ - 1), t0, t1, visitBlock);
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
    hit.normal = NormalAtIndex(o + d * *t);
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
