// The volume's storage and bookkeeping: chunks, their bounds and sub-block bits, change stamps, filling,
// and the point queries (value, normal). Edits live in VoxelVolumeEdits.cpp, the ray walk in
// VoxelVolumeRaycast.cpp and the sphere sweep in VoxelVolumeSphereCast.cpp.
#include "packages/voxel/VoxelVolume.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Assert.h"
#include "packages/voxel/ParallelFor.h"
#include "packages/voxel/VoxelSamples.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;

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
                    const uint32_t mask = SolidBits(data + (z * N + y) * N);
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

void VoxelVolume::CompactChanged(int chunkIndex) {
    Chunk& chunk = chunks_v_[static_cast<size_t>(chunkIndex)];
    Compact(chunk);
    faceSolidBits_[static_cast<size_t>(chunkIndex)] =
        chunk.data ? FaceSolidBits(chunk.data.get()) : UniformFaceSolidBits(chunk.min);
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

void VoxelVolume::RecomputeBlocks(glm::ivec3 lo, glm::ivec3 hi, int threads) {
    lo = glm::max(lo, glm::ivec3(0));
    hi = glm::min(hi, glm::ivec3(chunks_ - 1));
    // Each chunk's entries are written from its own data and its neighbours' above: slices of chunks are
    // independent.
    ParallelFor(hi.z - lo.z + 1, threads, [&](int, int slice) {
        const int z = lo.z + slice;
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
    });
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

void VoxelVolume::MarkAll(int threads) {
    ++stamp_;
    std::fill(meshStamp_.begin(), meshStamp_.end(), stamp_);
    RecomputeBlocks(glm::ivec3(0), glm::ivec3(chunks_ - 1), threads);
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
    MarkAll(threads);
}

// --- Point queries -------------------------------------------------------------------------------------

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

void VoxelVolume::CellCorners(glm::ivec3 cell, std::array<float, 8>& c) const {
    const glm::ivec3 local = cell & (N - 1);
    if (local.x < N - 1 && local.y < N - 1 && local.z < N - 1) {
        const Chunk& chunk =
            chunks_v_[ChunkIndex(cell.x >> kChunkBits, cell.y >> kChunkBits, cell.z >> kChunkBits)];
        if (!chunk.data) {
            c.fill(static_cast<float>(chunk.min));
            return;
        }
        c = CellCornerValues(chunk.data.get() + (local.z * N + local.y) * N + local.x);
        return;
    }
    for (int k = 0; k < 8; ++k) {
        c[static_cast<size_t>(k)] =
            static_cast<float>(Voxel(cell.x + (k & 1), cell.y + ((k >> 1) & 1), cell.z + ((k >> 2) & 1)));
    }
}

float VoxelVolume::ValueAt(Vec3 worldPoint) const {
    return SampleTrilinear(VoxelIndexOf(Vec3(toVolume_ * Vec4(worldPoint, 1.0f))));
}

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

}  // namespace wb
