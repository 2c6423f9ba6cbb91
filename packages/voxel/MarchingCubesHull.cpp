#include "packages/voxel/MarchingCubesHull.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "packages/voxel/MarchingCubesTables.h"
#include "packages/voxel/ParallelFor.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;
constexpr int P = N + 3;  // samples -1 .. N+1 a side
constexpr int M = N + 1;  // samples 0 .. N: the corners of the chunk's cells
constexpr int kEdgeSlots = M * M * M * 3;

inline int SampleIndex(int x, int y, int z) {
    return ((z + 1) * P + (y + 1)) * P + (x + 1);
}

// Copies the chunk and the samples around it into `s` (beyond the volume reads as empty). Rows are
// assembled from the three neighbours along x with fixed-size copies; a uniform neighbour reads from a
// short filled row (row stride 0), so the copy has no branches.
void Gather(const VoxelVolume& volume, glm::ivec3 c, uint8_t* s) {
    const int chunks = volume.ChunksPerAxis();
    struct Source {
        const uint8_t* data;
        int stride;  // 1 for a dense chunk, 0 for a uniform one
    };
    alignas(16) uint8_t uniformRows[9][N];
    int uniformCount = 0;
    auto source = [&](glm::ivec3 n) -> Source {
        uint8_t value = 0;
        if (!glm::any(glm::lessThan(n, glm::ivec3(0))) &&
            !glm::any(glm::greaterThanEqual(n, glm::ivec3(chunks)))) {
            const int ni = volume.ChunkIndex(n.x, n.y, n.z);
            const std::span<const uint8_t> data = volume.ChunkData(ni);
            if (!data.empty()) {
                return {data.data(), 1};
            }
            value = *volume.ChunkUniformValue(ni);
        }
        uint8_t* row = uniformRows[uniformCount++];
        std::memset(row, value, N);
        return {row, 0};
    };
    struct Span {
        int dst;  // first local index
        int src;  // first index inside the neighbour
        int len;
    };
    constexpr Span spans[3] = {{-1, N - 1, 1}, {0, 0, N}, {N, 0, 2}};
    for (int dz = 0; dz < 3; ++dz) {
        for (int dy = 0; dy < 3; ++dy) {
            uniformCount = 0;
            const Source left = source(c + glm::ivec3(-1, dy - 1, dz - 1));
            const Source mid = source(c + glm::ivec3(0, dy - 1, dz - 1));
            const Source right = source(c + glm::ivec3(1, dy - 1, dz - 1));
            const Span& sy = spans[dy];
            const Span& sz = spans[dz];
            for (int z = 0; z < sz.len; ++z) {
                for (int y = 0; y < sy.len; ++y) {
                    uint8_t* dst = s + SampleIndex(-1, sy.dst + y, sz.dst + z);
                    const int rowStart = ((sz.src + z) * N + (sy.src + y)) * N;
                    dst[0] = left.data[rowStart * left.stride + N - 1];
                    std::memcpy(dst + 1, mid.data + rowStart * mid.stride, N);
                    dst[N + 1] = right.data[rowStart * right.stride];
                    dst[N + 2] = right.data[rowStart * right.stride + 1];
                }
            }
        }
    }
}

// For each case, the edge-vertex slots of its triangle corners relative to the cell's first slot.
struct CaseSlots {
    std::array<std::array<int32_t, mc::kMaxTriangles * 3>, 256> offset;
    std::array<uint8_t, 256> count;
};

const CaseSlots& Slots() {
    static const CaseSlots slots = [] {
        CaseSlots out{};
        const auto& cases = mc::Cases();
        const auto& edges = mc::Edges();
        for (int c = 0; c < 256; ++c) {
            out.count[c] = static_cast<uint8_t>(cases[c].triangleCount * 3);
            for (int k = 0; k < out.count[c]; ++k) {
                const mc::Edge e = edges[cases[c].edges[k]];
                out.offset[c][k] =
                    (((e.origin >> 2) & 1) * M * M + ((e.origin >> 1) & 1) * M + (e.origin & 1)) * 3 + e.axis;
            }
        }
        return out;
    }();
    return slots;
}

}  // namespace

void MeshChunk(const VoxelVolume& volume, int chunkIndex, HullMeshScratch& scratch, HullChunkMesh& out) {
    const glm::ivec3 c = volume.ChunkCoord(chunkIndex);
    out.chunk = c;
    const glm::ivec3 base = c * N;

    scratch.samples.resize(P * P * P);
    scratch.rowMask.resize(M * M);
    if (scratch.positions.size() != kEdgeSlots) {
        // Worst cases: a vertex on every edge, twelve triangles in every cell.
        scratch.positions.resize(kEdgeSlots);
        scratch.normals.resize(kEdgeSlots);
        scratch.indices.resize(static_cast<size_t>(N * N * N) * mc::kMaxTriangles * 3);
    }
    Vec3* positions = scratch.positions.data();
    Vec3* normals = scratch.normals.data();
    uint32_t* indices = scratch.indices.data();
    uint32_t vertexCount = 0;
    size_t indexCount = 0;
    if (scratch.edgeVertex.size() != kEdgeSlots) {
        scratch.edgeVertex.resize(kEdgeSlots);
    }
    uint32_t* edgeVertex = scratch.edgeVertex.data();
    uint8_t* s = scratch.samples.data();
    Gather(volume, c, s);

    // One bit per sample along x: solid or not. Solid is 128 and up, so it is the byte's top bit.
    static_assert(kVoxelSolidFrom == 128);
    uint32_t* mask = scratch.rowMask.data();
    for (int z = 0; z < M; ++z) {
        for (int y = 0; y < M; ++y) {
            const uint8_t* row = s + SampleIndex(0, y, z);
            uint32_t m = 0;
#if defined(__SSE2__)
            static_assert(N == 16);
            m = static_cast<uint32_t>(
                _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))));
            m |= static_cast<uint32_t>(row[N] >> 7) << N;
#else
            for (int x = 0; x < M; ++x) {
                m |= static_cast<uint32_t>(row[x] >> 7) << x;
            }
#endif
            mask[z * M + y] = m;
        }
    }

    const CaseSlots& slots = Slots();
    constexpr uint32_t kCellBits = (1u << N) - 1;
    constexpr int kStride[3] = {1, P, P * P};

    auto edgeSlot = [](int x, int y, int z, int axis) { return ((z * M + y) * M + x) * 3 + axis; };
    // A vertex on every edge whose ends differ, before the cells: then the cells only look them up.
    const float cell = volume.CellSize();
    const float half = 0.5f * volume.Settings().sizeWorld;
    auto makeVertex = [&](int sx, int sy, int sz, int axis) {
        const int i0 = SampleIndex(sx, sy, sz);
        const int i1 = i0 + kStride[axis];
        const float v0 = s[i0];
        const float v1 = s[i1];
        const float t = (kVoxelIso - v0) / (v1 - v0);
        // Position as VoxelCentre of the fractional index, in plain floats (same in every chunk).
        float ix = static_cast<float>(base.x + sx);
        float iy = static_cast<float>(base.y + sy);
        float iz = static_cast<float>(base.z + sz);
        (axis == 0 ? ix : axis == 1 ? iy : iz) += t;
        // Gradients at both ends by central differences, blended; outward is against them.
        const int g0x = s[i0 + 1] - s[i0 - 1];
        const int g0y = s[i0 + P] - s[i0 - P];
        const int g0z = s[i0 + P * P] - s[i0 - P * P];
        const int g1x = s[i1 + 1] - s[i1 - 1];
        const int g1y = s[i1 + P] - s[i1 - P];
        const int g1z = s[i1 + P * P] - s[i1 - P * P];
        float nx = -(static_cast<float>(g0x) + static_cast<float>(g1x - g0x) * t);
        float ny = -(static_cast<float>(g0y) + static_cast<float>(g1y - g0y) * t);
        float nz = -(static_cast<float>(g0z) + static_cast<float>(g1z - g0z) * t);
        const float len2 = nx * nx + ny * ny + nz * nz;
        if (len2 > 1e-12f) {
            const float inv = 1.0f / std::sqrt(len2);
            nx *= inv;
            ny *= inv;
            nz *= inv;
        } else {
            const float toEmpty = v0 >= kVoxelIso ? 1.0f : -1.0f;
            nx = axis == 0 ? toEmpty : 0.0f;
            ny = axis == 1 ? toEmpty : 0.0f;
            nz = axis == 2 ? toEmpty : 0.0f;
        }
        const uint32_t id = vertexCount++;
        positions[id] = Vec3((ix + 0.5f) * cell - half, (iy + 0.5f) * cell - half, (iz + 0.5f) * cell - half);
        normals[id] = Vec3(nx, ny, nz);
        edgeVertex[edgeSlot(sx, sy, sz, axis)] = id;
    };
    constexpr uint32_t kSampleBits = (1u << M) - 1;
    for (int z = 0; z < M; ++z) {
        for (int y = 0; y < M; ++y) {
            const uint32_t m = mask[z * M + y];
            uint32_t cross[3] = {
                (m ^ (m >> 1)) & kCellBits,
                y < N ? (m ^ mask[z * M + y + 1]) & kSampleBits : 0u,
                z < N ? (m ^ mask[(z + 1) * M + y]) & kSampleBits : 0u,
            };
            for (int axis = 0; axis < 3; ++axis) {
                for (uint32_t bits = cross[axis]; bits != 0; bits &= bits - 1) {
                    makeVertex(std::countr_zero(bits), y, z, axis);
                }
            }
        }
    }

    for (int z = 0; z < N; ++z) {
        for (int y = 0; y < N; ++y) {
            const uint32_t m0 = mask[z * M + y];
            const uint32_t m1 = mask[z * M + y + 1];
            const uint32_t m2 = mask[(z + 1) * M + y];
            const uint32_t m3 = mask[(z + 1) * M + y + 1];
            const uint32_t any = m0 | m1 | m2 | m3;
            const uint32_t all = m0 & m1 & m2 & m3;
            uint32_t active = (any | (any >> 1)) & ~(all & (all >> 1)) & kCellBits;
            while (active != 0) {
                const int x = std::countr_zero(active);
                active &= active - 1;
                const unsigned config = ((m0 >> x) & 3u) | (((m1 >> x) & 3u) << 2) | (((m2 >> x) & 3u) << 4) |
                                        (((m3 >> x) & 3u) << 6);
                const uint32_t* cellSlots = edgeVertex + edgeSlot(x, y, z, 0);
                const int32_t* offsets = slots.offset[config].data();
                const int count = slots.count[config];
                uint32_t* out = indices + indexCount;
                for (int k = 0; k < count; k += 3) {  // a triangle at a time
                    out[k] = cellSlots[offsets[k]];
                    out[k + 1] = cellSlots[offsets[k + 1]];
                    out[k + 2] = cellSlots[offsets[k + 2]];
                }
                indexCount += static_cast<size_t>(count);
            }
        }
    }
    out.positions.assign(positions, positions + vertexCount);
    out.normals.assign(normals, normals + vertexCount);
    out.indices.assign(indices, indices + indexCount);
    out.boundsMin = out.boundsMax = vertexCount > 0 ? positions[0] : Vec3(0.0f);
    for (const Vec3& p : out.positions) {
        out.boundsMin = glm::min(out.boundsMin, p);
        out.boundsMax = glm::max(out.boundsMax, p);
    }
    out.normalCone = TriangleNormalCone(out.positions, out.indices);
}

int MarchingCubesHull::Update(const VoxelVolume& volume, int threads) {
    const size_t count = static_cast<size_t>(volume.ChunkCount());
    if (chunks_.size() != count) {
        chunks_.assign(count, HullChunkMesh{});
        for (size_t i = 0; i < count; ++i) {
            chunks_[i].chunk = volume.ChunkCoord(static_cast<int>(i));
        }
        meshedStamp_.assign(count, 0);
        clearSeen_ = 0;
    }
    if (volume.ClearStamp() > clearSeen_) {
        ClearMeshes();
        clearSeen_ = volume.ClearStamp();
        for (uint64_t& s : meshedStamp_) {
            s = std::max(s, clearSeen_);
        }
    }
    lastMeshed_.clear();
    for (size_t i = 0; i < count; ++i) {
        if (volume.MeshStamp(static_cast<int>(i)) > meshedStamp_[i]) {
            lastMeshed_.push_back(static_cast<int>(i));
        }
    }
    const int dirty = static_cast<int>(lastMeshed_.size());
    const int workers = dirty < 32 ? 1 : std::max(1, threads);
    if (scratch_.size() < static_cast<size_t>(workers)) {
        scratch_.resize(static_cast<size_t>(workers));
    }
    ParallelFor(dirty, workers, [&](int worker, int k) {
        const int i = lastMeshed_[static_cast<size_t>(k)];
        HullChunkMesh& mesh = chunks_[static_cast<size_t>(i)];
        const bool wasEmpty = mesh.Empty();
        if (volume.BlockMayHoldSurface(i)) {
            MeshChunk(volume, i, scratch_[static_cast<size_t>(worker)], mesh);
        } else {
            mesh.positions.clear();
            mesh.normals.clear();
            mesh.indices.clear();
        }
        if (!(wasEmpty && mesh.Empty())) {
            ++mesh.version;
        }
        meshedStamp_[static_cast<size_t>(i)] = volume.MeshStamp(i);
    });
    return dirty;
}

void MarchingCubesHull::ClearMeshes() {
    for (HullChunkMesh& mesh : chunks_) {
        if (!mesh.Empty()) {
            mesh.positions.clear();
            mesh.normals.clear();
            mesh.indices.clear();
            ++mesh.version;
        }
    }
}

namespace {

float PointTriangleDistance(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    // Closest point on a triangle (Ericson, Real-Time Collision Detection 5.1.5).
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    const Vec3 ap = p - a;
    const float d1 = glm::dot(ab, ap);
    const float d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) {
        return glm::length(p - a);
    }
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp);
    const float d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) {
        return glm::length(p - b);
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        return glm::length(p - (a + ab * (d1 / (d1 - d3))));
    }
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp);
    const float d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) {
        return glm::length(p - c);
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        return glm::length(p - (a + ac * (d2 / (d2 - d6))));
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        return glm::length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    }
    const float denom = 1.0f / (va + vb + vc);
    return glm::length(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

}  // namespace

float MarchingCubesHull::DistanceTo(const VoxelVolume& volume, Vec3 volumePoint) const {
    float best = std::numeric_limits<float>::infinity();
    const glm::ivec3 c = glm::ivec3(
        glm::floor(volume.VoxelIndexOf(volumePoint) / static_cast<float>(VoxelVolume::kChunkSize)));
    const int perAxis = volume.ChunksPerAxis();
    for (int n = 0; n < 27; ++n) {
        const glm::ivec3 chunk = c + glm::ivec3(n % 3, (n / 3) % 3, n / 9) - 1;
        if (glm::any(glm::lessThan(chunk, glm::ivec3(0))) ||
            glm::any(glm::greaterThanEqual(chunk, glm::ivec3(perAxis)))) {
            continue;
        }
        const auto index = static_cast<size_t>(volume.ChunkIndex(chunk.x, chunk.y, chunk.z));
        if (index >= chunks_.size()) {
            continue;  // not meshed yet
        }
        const HullChunkMesh& mesh = chunks_[index];
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            best = std::min(best, PointTriangleDistance(volumePoint, mesh.positions[mesh.indices[t]],
                                                        mesh.positions[mesh.indices[t + 1]],
                                                        mesh.positions[mesh.indices[t + 2]]));
        }
    }
    return best;
}

size_t MarchingCubesHull::TriangleCount() const {
    size_t n = 0;
    for (const HullChunkMesh& mesh : chunks_) {
        n += mesh.indices.size() / 3;
    }
    return n;
}

size_t MarchingCubesHull::VertexCount() const {
    size_t n = 0;
    for (const HullChunkMesh& mesh : chunks_) {
        n += mesh.positions.size();
    }
    return n;
}

}  // namespace wb
