#include "packages/voxel/MarchingCubesHull.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Copies the chunk and the samples around it into `s` (beyond the volume reads as empty).
void Gather(const VoxelVolume& volume, glm::ivec3 c, uint8_t* s) {
    const int chunks = volume.ChunksPerAxis();
    struct Span {
        int dst;  // first local index
        int src;  // first index inside the neighbour
        int len;
    };
    const Span spans[3] = {{-1, N - 1, 1}, {0, 0, N}, {N, 0, 2}};
    for (int dz = 0; dz < 3; ++dz) {
        for (int dy = 0; dy < 3; ++dy) {
            for (int dx = 0; dx < 3; ++dx) {
                const glm::ivec3 n = c + glm::ivec3(dx - 1, dy - 1, dz - 1);
                const Span& sx = spans[dx];
                const Span& sy = spans[dy];
                const Span& sz = spans[dz];
                const bool outside = glm::any(glm::lessThan(n, glm::ivec3(0))) ||
                                     glm::any(glm::greaterThanEqual(n, glm::ivec3(chunks)));
                std::span<const uint8_t> data;
                uint8_t uniform = 0;
                if (!outside) {
                    const int ni = volume.ChunkIndex(n.x, n.y, n.z);
                    data = volume.ChunkData(ni);
                    if (data.empty()) {
                        uniform = *volume.ChunkUniformValue(ni);
                    }
                }
                for (int z = 0; z < sz.len; ++z) {
                    for (int y = 0; y < sy.len; ++y) {
                        uint8_t* dst = s + SampleIndex(sx.dst, sy.dst + y, sz.dst + z);
                        if (data.empty()) {
                            std::memset(dst, uniform, static_cast<size_t>(sx.len));
                        } else {
                            std::memcpy(dst, data.data() + ((sz.src + z) * N + (sy.src + y)) * N + sx.src,
                                        static_cast<size_t>(sx.len));
                        }
                    }
                }
            }
        }
    }
}

}  // namespace

void MeshChunk(const VoxelVolume& volume, int chunkIndex, HullMeshScratch& scratch, HullChunkMesh& out) {
    out.positions.clear();
    out.normals.clear();
    out.indices.clear();
    const glm::ivec3 c = volume.ChunkCoord(chunkIndex);
    out.chunk = c;
    const glm::ivec3 base = c * N;

    scratch.samples.resize(P * P * P);
    scratch.rowMask.resize(M * M);
    if (scratch.edgeStamp.size() != kEdgeSlots) {
        scratch.edgeStamp.assign(kEdgeSlots, 0);
        scratch.edgeVertex.assign(kEdgeSlots, 0);
        scratch.stamp = 0;
    }
    if (++scratch.stamp == 0) {
        std::fill(scratch.edgeStamp.begin(), scratch.edgeStamp.end(), 0);
        scratch.stamp = 1;
    }
    const uint32_t stamp = scratch.stamp;
    uint8_t* s = scratch.samples.data();
    Gather(volume, c, s);

    // One bit per sample along x: solid or not.
    uint32_t* mask = scratch.rowMask.data();
    for (int z = 0; z < M; ++z) {
        for (int y = 0; y < M; ++y) {
            const uint8_t* row = s + SampleIndex(0, y, z);
            uint32_t m = 0;
            for (int x = 0; x < M; ++x) {
                m |= static_cast<uint32_t>(row[x] >= kVoxelSolidFrom) << x;
            }
            mask[z * M + y] = m;
        }
    }

    const auto& cases = mc::Cases();
    const auto& edges = mc::Edges();
    constexpr uint32_t kCellBits = (1u << N) - 1;
    constexpr int kStride[3] = {1, P, P * P};

    auto vertexOf = [&](int sx, int sy, int sz, int axis) -> uint32_t {
        const int slot = ((sz * M + sy) * M + sx) * 3 + axis;
        if (scratch.edgeStamp[slot] == stamp) {
            return scratch.edgeVertex[slot];
        }
        const int i0 = SampleIndex(sx, sy, sz);
        const int i1 = i0 + kStride[axis];
        const float v0 = s[i0];
        const float v1 = s[i1];
        const float t = (kVoxelIso - v0) / (v1 - v0);
        Vec3 index(static_cast<float>(base.x + sx), static_cast<float>(base.y + sy),
                   static_cast<float>(base.z + sz));
        index[axis] += t;
        auto gradient = [&](int i) {
            return Vec3(static_cast<float>(s[i + 1]) - static_cast<float>(s[i - 1]),
                        static_cast<float>(s[i + P]) - static_cast<float>(s[i - P]),
                        static_cast<float>(s[i + P * P]) - static_cast<float>(s[i - P * P]));
        };
        const Vec3 g0 = gradient(i0);
        const Vec3 g1 = gradient(i1);
        Vec3 n = -(g0 + (g1 - g0) * t);
        const float len2 = glm::dot(n, n);
        if (len2 > 1e-12f) {
            n *= 1.0f / std::sqrt(len2);
        } else {
            n = Vec3(0.0f);
            n[axis] = v0 >= kVoxelIso ? 1.0f : -1.0f;  // toward the empty end
        }
        const uint32_t id = static_cast<uint32_t>(out.positions.size());
        out.positions.push_back(volume.VoxelCentre(index));
        out.normals.push_back(n);
        scratch.edgeStamp[slot] = stamp;
        scratch.edgeVertex[slot] = id;
        return id;
    };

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
                const mc::Case& cs = cases[config];
                for (int k = 0; k < cs.triangleCount * 3; ++k) {
                    const mc::Edge e = edges[cs.edges[k]];
                    out.indices.push_back(vertexOf(x + (e.origin & 1), y + ((e.origin >> 1) & 1),
                                                   z + ((e.origin >> 2) & 1), e.axis));
                }
            }
        }
    }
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
