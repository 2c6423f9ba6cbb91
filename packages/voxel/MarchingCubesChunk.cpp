// The chunk mesher of the hull: marching cubes over one chunk's samples at full detail or a coarse
// level, the level test, skirts and the parts' bounds and normal cones.
#include "packages/voxel/MarchingCubesChunk.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "packages/voxel/MarchingCubesTables.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;
constexpr int P = N + 3;  // samples -1 .. N+1 a side
constexpr int M = N + 1;  // samples 0 .. N: the corners of the chunk's cells
constexpr int kEdgeSlots = M * M * M * 3;

inline int SampleIndex(int x, int y, int z) {
    return ((z + 1) * P + (y + 1)) * P + (x + 1);
}

// For each case, the edge-vertex slots of its triangle corners relative to the cell's first slot.
struct CaseSlots {
    std::array<std::array<int32_t, mc::kMaxTriangles * 3>, 256> offset;
    std::array<uint8_t, 256> count;
};

CaseSlots MakeSlots(int side) {
    CaseSlots out{};
    const auto& cases = mc::Cases();
    const auto& edges = mc::Edges();
    for (int c = 0; c < 256; ++c) {
        out.count[c] = static_cast<uint8_t>(cases[c].triangleCount * 3);
        for (int k = 0; k < out.count[c]; ++k) {
            const mc::Edge e = edges[cases[c].edges[k]];
            out.offset[c][k] =
                (((e.origin >> 2) & 1) * side * side + ((e.origin >> 1) & 1) * side + (e.origin & 1)) * 3 +
                e.axis;
        }
    }
    return out;
}

// The slots for edge vertices laid out `side` samples a side: M at full detail, fewer at coarse levels.
const CaseSlots& Slots(int side) {
    static const CaseSlots full = MakeSlots(M);
    static const CaseSlots half = MakeSlots(N / 2 + 1);
    static const CaseSlots quarter = MakeSlots(N / 4 + 1);
    return side == M ? full : side == N / 2 + 1 ? half : quarter;
}

// --- Vertices -----------------------------------------------------------------------------------

// Bit 2 * axis + side: the chunk face a vertex lies on (side 0 at sample 0, side 1 at sample N).
uint8_t FacesOf(int sx, int sy, int sz, int axis) {
    const int at[3] = {sx, sy, sz};
    uint8_t faces = 0;
    for (int a = 0; a < 3; ++a) {
        if (a != axis && (at[a] == 0 || at[a] == N)) {
            faces |= static_cast<uint8_t>(1u << (2 * a + (at[a] == N ? 1 : 0)));
        }
    }
    return faces;
}

// Makes the vertex on the edge from sample (sx, sy, sz) to the sample `step` further along `axis`:
// position interpolated between the two, normal blended from the gradients at both ends.
struct VertexMaker {
    const uint8_t* s;
    glm::ivec3 base;
    float cell;
    float half;
    Vec3* positions;
    Vec3* normals;
    uint8_t* faces;
    uint32_t count = 0;

    uint32_t Make(int sx, int sy, int sz, int axis, int step) {
        constexpr int kStride[3] = {1, P, P * P};
        const int i0 = SampleIndex(sx, sy, sz);
        const int i1 = i0 + kStride[axis] * step;
        const float v0 = s[i0];
        const float v1 = s[i1];
        const float t = (kVoxelIso - v0) / (v1 - v0);
        // Position as VoxelCentre of the fractional index, in plain floats (same in every chunk).
        float ix = static_cast<float>(base.x + sx);
        float iy = static_cast<float>(base.y + sy);
        float iz = static_cast<float>(base.z + sz);
        (axis == 0 ? ix : axis == 1 ? iy : iz) += t * static_cast<float>(step);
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
        const uint32_t id = count++;
        positions[id] = Vec3((ix + 0.5f) * cell - half, (iy + 0.5f) * cell - half, (iz + 0.5f) * cell - half);
        normals[id] = Vec3(nx, ny, nz);
        faces[id] = FacesOf(sx, sy, sz, axis);
        return id;
    }
};

// --- Full detail --------------------------------------------------------------------------------

size_t MeshFine(const uint32_t* mask, uint32_t* edgeVertex, VertexMaker& vertices, uint32_t* indices) {
    const CaseSlots& slots = Slots(M);
    constexpr uint32_t kCellBits = (1u << N) - 1;
    auto edgeSlot = [](int x, int y, int z, int axis) { return ((z * M + y) * M + x) * 3 + axis; };
    // A vertex on every edge whose ends differ, before the cells: then the cells only look them up.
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
                    const int x = std::countr_zero(bits);
                    edgeVertex[edgeSlot(x, y, z, axis)] = vertices.Make(x, y, z, axis, 1);
                }
            }
        }
    }

    size_t indexCount = 0;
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
    return indexCount;
}

// --- Coarse levels ------------------------------------------------------------------------------

// Marching cubes over every `step`-th sample: cells of step³ voxels. The same table and the same
// vertex rule as full detail, so two chunks at one level meet without cracks. Read from the solid bits
// of the full-detail rows, taking every step-th bit of every step-th row.
size_t MeshCoarse(const uint32_t* mask, int step, uint32_t* edgeVertex, VertexMaker& vertices,
                  uint32_t* indices) {
    const int cells = N / step;
    const int side = cells + 1;
    std::array<uint32_t, M * M> rows;  // [k * side + j]: bit i is sample (i, j, k) of the level
    for (int k = 0; k < side; ++k) {
        for (int j = 0; j < side; ++j) {
            const uint32_t m = mask[(k * step) * M + j * step];
            uint32_t r = 0;
            for (int i = 0; i < side; ++i) {
                r |= ((m >> (i * step)) & 1u) << i;
            }
            rows[static_cast<size_t>(k * side + j)] = r;
        }
    }
    const auto row = [&rows, side](int j, int k) { return rows[static_cast<size_t>(k * side + j)]; };
    const uint32_t sampleBits = (1u << side) - 1;
    const uint32_t cellBits = (1u << cells) - 1;
    auto edgeSlot = [&](int i, int j, int k, int axis) { return ((k * side + j) * side + i) * 3 + axis; };
    // A vertex on every edge whose ends differ, sample by sample and axis by axis.
    for (int k = 0; k < side; ++k) {
        for (int j = 0; j < side; ++j) {
            const uint32_t r = row(j, k);
            const uint32_t cross[3] = {
                (r ^ (r >> 1)) & cellBits,
                j + 1 < side ? (r ^ row(j + 1, k)) & sampleBits : 0u,
                k + 1 < side ? (r ^ row(j, k + 1)) & sampleBits : 0u,
            };
            for (uint32_t bits = cross[0] | cross[1] | cross[2]; bits != 0; bits &= bits - 1) {
                const int i = std::countr_zero(bits);
                for (int axis = 0; axis < 3; ++axis) {
                    if ((cross[axis] >> i) & 1u) {
                        edgeVertex[edgeSlot(i, j, k, axis)] =
                            vertices.Make(i * step, j * step, k * step, axis, step);
                    }
                }
            }
        }
    }
    const CaseSlots& slots = Slots(side);
    size_t indexCount = 0;
    for (int k = 0; k < cells; ++k) {
        for (int j = 0; j < cells; ++j) {
            const uint32_t m0 = row(j, k);
            const uint32_t m1 = row(j + 1, k);
            const uint32_t m2 = row(j, k + 1);
            const uint32_t m3 = row(j + 1, k + 1);
            const uint32_t any = m0 | m1 | m2 | m3;
            const uint32_t all = m0 & m1 & m2 & m3;
            // Cells with corners on both sides; the others make no triangles.
            for (uint32_t active = (any | (any >> 1)) & ~(all & (all >> 1)) & cellBits; active != 0;
                 active &= active - 1) {
                const int i = std::countr_zero(active);
                const unsigned config = ((m0 >> i) & 3u) | (((m1 >> i) & 3u) << 2) | (((m2 >> i) & 3u) << 4) |
                                        (((m3 >> i) & 3u) << 6);
                const uint32_t* cellSlots = edgeVertex + edgeSlot(i, j, k, 0);
                const int32_t* offsets = slots.offset[config].data();
                const int count = slots.count[config];
                for (int e = 0; e < count; ++e) {
                    indices[indexCount++] = cellSlots[offsets[e]];
                }
            }
        }
    }
    return indexCount;
}

// Largest difference between a sample next to the surface and the coarse level's trilinear estimate
// there, stopping once it passes `limit`. Only samples at the ends of an edge the surface crosses
// count: elsewhere a difference moves no surface. A feature thinner than the coarse cells (a tunnel, a
// sharp crater wall) shows as a difference of about the full value range.
int CoarseError(const uint8_t* s, const uint32_t* mask, int step, int limit) {
    constexpr uint32_t kSampleBits = (1u << M) - 1;
    const int shift = 3 * std::countr_zero(static_cast<unsigned>(step));
    const int scaledLimit = limit << shift;
    int worst = 0;
    for (int z = 0; z < M; ++z) {
        for (int y = 0; y < M; ++y) {
            const uint32_t m = mask[z * M + y];
            const uint32_t alongX = (m ^ (m >> 1)) & (kSampleBits >> 1);
            uint32_t near = alongX | (alongX << 1);
            if (y > 0)
                near |= m ^ mask[z * M + y - 1];
            if (y < N)
                near |= m ^ mask[z * M + y + 1];
            if (z > 0)
                near |= m ^ mask[(z - 1) * M + y];
            if (z < N)
                near |= m ^ mask[(z + 1) * M + y];
            near &= kSampleBits;
            if (near == 0) {
                continue;
            }
            const int y0 = y & ~(step - 1);
            const int z0 = z & ~(step - 1);
            const int fy = y - y0;
            const int fz = z - z0;
            // The coarse samples of the cell layer around the row, blended along y and z with weights in
            // steps (w0 = step - f, w1 = f; a zero weight reads nothing, past the samples at the ends).
            // Blending along x afterwards gives the trilinear estimate exactly: the sums are integers.
            std::array<int, M> blend;
            for (int xc = 0; xc <= N; xc += step) {
                int v = (step - fy) * (step - fz) * s[SampleIndex(xc, y0, z0)];
                if (fy != 0) {
                    v += fy * (step - fz) * s[SampleIndex(xc, y0 + step, z0)];
                }
                if (fz != 0) {
                    v += (step - fy) * fz * s[SampleIndex(xc, y0, z0 + step)];
                    if (fy != 0) {
                        v += fy * fz * s[SampleIndex(xc, y0 + step, z0 + step)];
                    }
                }
                blend[static_cast<size_t>(xc)] = v;
            }
            for (; near != 0; near &= near - 1) {
                const int x = std::countr_zero(near);
                const int x0 = x & ~(step - 1);
                const int fx = x - x0;
                if ((fx | fy | fz) == 0) {
                    continue;  // a sample of the coarse level itself
                }
                int sum = (step - fx) * blend[static_cast<size_t>(x0)];
                if (fx != 0) {
                    sum += fx * blend[static_cast<size_t>(x0 + step)];
                }
                const int error = std::abs((static_cast<int>(s[SampleIndex(x, y, z)]) << shift) - sum);
                if (error > scaledLimit) {
                    return limit + 1;
                }
                worst = std::max(worst, error);
            }
        }
    }
    return (worst + (1 << shift) - 1) >> shift;
}

// --- Skirts -------------------------------------------------------------------------------------

// Where a chunk meets a neighbour meshed at another level, the two surfaces cut their shared face
// along slightly different lines and a sliver between them would let the sky through. Each side hangs
// a skirt from its own line down into the solid, in the plane of the face and facing out of the
// chunk, which closes the sliver from either side; elsewhere the skirt is buried in rock.
// The surface's triangle edges that lie in a chunk face, in triangle order, with the faces they lie in:
// the only edges a skirt hangs from.
void BorderEdges(const VertexMaker& vertices, const uint32_t* indices, size_t surfaceIndices,
                 std::vector<HullBorderEdge>& out) {
    out.clear();
    for (size_t t = 0; t < surfaceIndices; t += 3) {
        for (size_t k = 0; k < 3; ++k) {
            const uint32_t a = indices[t + k];
            const uint32_t b = indices[t + (k + 1) % 3];
            const uint8_t faces = vertices.faces[a] & vertices.faces[b];
            if (faces != 0) {
                out.push_back({a, b, faces});
            }
        }
    }
}

// Appends the skirt of one face; returns the new index count.
size_t AddSkirt(int face, float depth, VertexMaker& vertices, std::span<const HullBorderEdge> border,
                uint32_t* indices, size_t indexCount) {
    const uint8_t bit = static_cast<uint8_t>(1u << face);
    Vec3 out(0.0f);
    out[face / 2] = (face & 1) != 0 ? 1.0f : -1.0f;
    for (const HullBorderEdge& edge : border) {
        if ((edge.faces & bit) == 0) {
            continue;
        }
        const uint32_t a = edge.a;
        const uint32_t b = edge.b;
        const Vec3 pa = vertices.positions[a];
        const Vec3 pb = vertices.positions[b];
        // Down is against the surface normal, within the face; where the surface lies almost in
        // the face, across the segment toward the solid.
        const Vec3 across = SafeNormalize(glm::cross(out, pb - pa));
        const Vec3 fallback =
            glm::dot(across, vertices.normals[a] + vertices.normals[b]) > 0.0f ? -across : across;
        const auto down = [&](uint32_t v) {
            const Vec3 n = vertices.normals[v];
            const Vec3 inPlane = n - glm::dot(n, out) * out;
            const float length = glm::length(inPlane);
            return length > 0.2f ? -inPlane / length : fallback;
        };
        const uint32_t a2 = vertices.count++;
        const uint32_t b2 = vertices.count++;
        vertices.positions[a2] = pa + down(a) * depth;
        vertices.positions[b2] = pb + down(b) * depth;
        vertices.normals[a2] = vertices.normals[a];
        vertices.normals[b2] = vertices.normals[b];
        vertices.faces[a2] = vertices.faces[b2] = 0;
        // Wound to face out of the chunk.
        const bool outward = glm::dot(glm::cross(pb - pa, vertices.positions[b2] - pa), out) > 0.0f;
        const uint32_t quad[6] = {a, b, b2, a, b2, a2};
        for (int i = 0; i < 6; i += 3) {
            indices[indexCount++] = quad[i];
            indices[indexCount++] = outward ? quad[i + 1] : quad[i + 2];
            indices[indexCount++] = outward ? quad[i + 2] : quad[i + 1];
        }
    }
    return indexCount;
}

// TriangleNormalCone of the part's triangles, value for value, with each unit face normal worked out
// once (it takes a square root and a division) rather than once for the mean and again for the spread.
NormalCone PartNormalCone(std::span<const Vec3> positions, std::span<const uint32_t> indices,
                          std::vector<Vec3>& unitNormals) {
    constexpr float kAngleMargin = 1e-3f;  // TriangleNormalCone's
    unitNormals.clear();
    Vec3 sum(0.0f);
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const Vec3 a = positions[indices[t]];
        const Vec3 n = glm::cross(positions[indices[t + 1]] - a, positions[indices[t + 2]] - a);
        const float length = glm::length(n);
        if (length > 0.0f) {
            unitNormals.push_back(n / length);
            sum += unitNormals.back();
        }
    }
    const float sumLength = glm::length(sum);
    if (unitNormals.empty() || sumLength <= 1e-6f) {
        return {};
    }
    NormalCone cone;
    cone.axis = sum / sumLength;
    float minCos = 1.0f;
    for (const Vec3& n : unitNormals) {
        minCos = std::min(minCos, glm::dot(n, cone.axis));
    }
    const float halfAngle = std::acos(std::clamp(minCos, -1.0f, 1.0f)) + kAngleMargin;
    if (halfAngle < 0.5f * std::numbers::pi_v<float>) {
        cone.sinHalfAngle = std::sin(halfAngle);
    }
    return cone;
}

// The part of indices [first, end) of the mesh. `vertexCount` > 0 says that the part's triangles use
// exactly the mesh's first vertexCount vertices (the surface: marching cubes uses every edge vertex it
// makes), whose bounds are then taken straight from them.
HullMeshPart MakePart(const HullChunkMesh& mesh, size_t first, size_t end, size_t vertexCount,
                      std::vector<Vec3>& unitNormals) {
    HullMeshPart part{.indexFirst = static_cast<int>(first), .indexCount = static_cast<int>(end - first)};
    const std::span<const uint32_t> indices(mesh.indices.data() + first, end - first);
    if (vertexCount > 0) {
        Vec3 lo = mesh.positions[0];
        Vec3 hi = lo;
        for (size_t v = 1; v < vertexCount; ++v) {
            lo = glm::min(lo, mesh.positions[v]);
            hi = glm::max(hi, mesh.positions[v]);
        }
        part.boundsMin = lo;
        part.boundsMax = hi;
    } else {
        part.boundsMin = part.boundsMax = mesh.positions[indices.front()];
        for (uint32_t i : indices) {
            part.boundsMin = glm::min(part.boundsMin, mesh.positions[i]);
            part.boundsMax = glm::max(part.boundsMax, mesh.positions[i]);
        }
    }
    part.normals = PartNormalCone(mesh.positions, indices, unitNormals);
    return part;
}

template <class T>
bool SameValues(const std::vector<T>& held, const T* fresh, size_t count) {
    return held.size() >= count && (count == 0 || std::memcmp(held.data(), fresh, count * sizeof(T)) == 0);
}

}  // namespace

namespace hullmesh {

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

// One bit per sample along x (0 .. N) of every row (y, z) in 0 .. N: solid or not. Solid is 128 and
// up, so it is the byte's top bit.
void SolidRows(const uint8_t* s, uint32_t* mask) {
    static_assert(kVoxelSolidFrom == 128);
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
}

void PrepareScratch(HullMeshScratch& scratch) {
    scratch.samples.resize(P * P * P);
    scratch.rowMask.resize(M * M);
    // Worst cases: a vertex on every edge, twelve triangles in every cell; and a skirt along every
    // face square.
    constexpr size_t kSkirtSegments = 6 * N * N * 4;
    if (scratch.positions.size() != kEdgeSlots + 2 * kSkirtSegments) {
        scratch.positions.resize(kEdgeSlots + 2 * kSkirtSegments);
        scratch.normals.resize(kEdgeSlots + 2 * kSkirtSegments);
        scratch.vertexFaces.resize(kEdgeSlots + 2 * kSkirtSegments);
        scratch.indices.resize(static_cast<size_t>(N * N * N) * mc::kMaxTriangles * 3 + 6 * kSkirtSegments);
        scratch.edgeVertex.resize(kEdgeSlots);
    }
}

// The coarsest level up to lod.maxLevel within the tolerance, from a chunk's gathered samples and rows.
int LevelFromSamples(const uint8_t* s, const uint32_t* rows, const HullLodSettings& lod) {
    for (int level = std::min(lod.maxLevel, kMaxHullLevel); level > 0; --level) {
        if (CoarseError(s, rows, 1 << level, lod.toleranceValue) <= lod.toleranceValue) {
            return level;
        }
    }
    return 0;
}

// A chunk's mesh keeps its buffers between meshes, but one that shrank to under half of them gives the
// rest back: over a long run every chunk would otherwise hold the largest mesh it ever had, and the nine
// planets and the craters dug into them put surface into different chunks (measured: a 1,800 s autoplay
// ended with the chunk meshes holding 22 MB for 2.7 MB of triangles).
template <class T>
void AssignGivingBack(std::vector<T>& buffer, const T* values, size_t count) {
    if (buffer.capacity() > 2 * count + 64) {
        std::vector<T>(values, values + count).swap(buffer);
    } else {
        buffer.assign(values, values + count);
    }
}

// Meshes the surface of chunk c at `level` from its gathered samples and their solid rows (both in
// `scratch`) into `out`, without skirts. A surface that comes out exactly as the one `out` holds (a carve
// that reached only voxels no vertex reads) leaves `out` as it was, skirts and all: returns false then.
bool MeshSurface(const VoxelVolume& volume, glm::ivec3 c, int level, HullMeshScratch& scratch,
                 HullChunkMesh& out) {
    VertexMaker vertices{scratch.samples.data(),    c * N,
                         volume.CellSize(),         0.5f * volume.Settings().sizeWorld,
                         scratch.positions.data(),  scratch.normals.data(),
                         scratch.vertexFaces.data()};
    uint32_t* indices = scratch.indices.data();
    size_t indexCount = 0;
    if (level <= 0) {
        indexCount = MeshFine(scratch.rowMask.data(), scratch.edgeVertex.data(), vertices, indices);
    } else {
        const int step = 1 << std::min(level, kMaxHullLevel);
        indexCount = MeshCoarse(scratch.rowMask.data(), step, scratch.edgeVertex.data(), vertices, indices);
    }
    const size_t heldIndices = out.parts.empty() ? 0 : static_cast<size_t>(out.parts[0].indexCount);
    if (out.chunk == c && out.level == level && out.surfaceVertexCount == static_cast<int>(vertices.count) &&
        heldIndices == indexCount && SameValues(out.indices, indices, indexCount) &&
        SameValues(out.positions, vertices.positions, vertices.count) &&
        SameValues(out.normals, vertices.normals, vertices.count)) {
        return false;
    }
    out.chunk = c;
    out.level = level;
    AssignGivingBack(out.positions, vertices.positions, vertices.count);
    AssignGivingBack(out.normals, vertices.normals, vertices.count);
    AssignGivingBack(out.indices, indices, indexCount);
    AssignGivingBack(out.vertexFaces, vertices.faces, vertices.count);
    out.surfaceVertexCount = static_cast<int>(vertices.count);
    out.skirtFaces = 0;
    out.parts.clear();
    if (indexCount > 0) {
        out.parts.push_back(MakePart(out, 0, indexCount, vertices.count, scratch.unitNormals));
    }
    return true;
}

// Where a chunk meets a neighbour meshed at another level, the two surfaces cut their shared face along
// slightly different lines, and the sliver between them would let the sky through. Each side hangs a
// skirt from its own line down into the solid, in the plane of the face and facing out of the chunk,
// which closes the sliver from either side; elsewhere the skirt is buried in rock. Every skirt is a
// part of its own: its triangles all face one way. This replaces a meshed chunk's skirts by those of
// `skirtFaces`, keeping its surface (which the skirts hang from) as it is.
bool SetSkirts(const VoxelVolume& volume, HullMeshScratch& scratch, HullChunkMesh& out, uint8_t skirtFaces) {
    if (skirtFaces == out.skirtFaces) {
        return false;
    }
    const auto surfaceVertices = static_cast<size_t>(out.surfaceVertexCount);
    const size_t surfaceIndices = out.parts.empty() ? 0 : static_cast<size_t>(out.parts[0].indexCount);
    out.positions.resize(surfaceVertices);
    out.normals.resize(surfaceVertices);
    out.indices.resize(surfaceIndices);
    out.parts.resize(std::min<size_t>(out.parts.size(), 1));
    out.skirtFaces = skirtFaces;
    if (surfaceIndices == 0) {
        return false;  // no surface, no skirts
    }
    if (skirtFaces == 0) {
        return true;
    }
    PrepareScratch(scratch);
    std::copy(out.positions.begin(), out.positions.end(), scratch.positions.begin());
    std::copy(out.normals.begin(), out.normals.end(), scratch.normals.begin());
    std::copy(out.vertexFaces.begin(), out.vertexFaces.end(), scratch.vertexFaces.begin());
    std::copy(out.indices.begin(), out.indices.end(), scratch.indices.begin());
    VertexMaker vertices{nullptr,
                         glm::ivec3(0),
                         0.0f,
                         0.0f,
                         scratch.positions.data(),
                         scratch.normals.data(),
                         scratch.vertexFaces.data()};
    vertices.count = static_cast<uint32_t>(surfaceVertices);
    uint32_t* indices = scratch.indices.data();
    BorderEdges(vertices, indices, surfaceIndices, scratch.borderEdges);
    const float depth = kSkirtDepthCells * volume.CellSize();
    size_t indexCount = surfaceIndices;
    std::array<size_t, 6> skirtEnd{};
    for (int face = 0; face < 6; ++face) {
        if ((skirtFaces >> face) & 1u) {
            indexCount = AddSkirt(face, depth, vertices, scratch.borderEdges, indices, indexCount);
        }
        skirtEnd[static_cast<size_t>(face)] = indexCount;
    }
    out.positions.insert(out.positions.end(), vertices.positions + surfaceVertices,
                         vertices.positions + vertices.count);
    out.normals.insert(out.normals.end(), vertices.normals + surfaceVertices,
                       vertices.normals + vertices.count);
    out.indices.insert(out.indices.end(), indices + surfaceIndices, indices + indexCount);
    size_t first = surfaceIndices;
    for (const size_t end : skirtEnd) {
        if (end > first) {
            out.parts.push_back(MakePart(out, first, end, 0, scratch.unitNormals));
        }
        first = end;
    }
    return true;
}

void ClearMesh(HullChunkMesh& mesh) {
    // A chunk left without surface holds nothing.
    std::vector<Vec3>().swap(mesh.positions);
    std::vector<Vec3>().swap(mesh.normals);
    std::vector<uint32_t>().swap(mesh.indices);
    std::vector<HullMeshPart>().swap(mesh.parts);
    decltype(mesh.vertexFaces)().swap(mesh.vertexFaces);
    mesh.surfaceVertexCount = 0;
    mesh.skirtFaces = 0;
}

}  // namespace hullmesh

int ChooseChunkLevel(const VoxelVolume& volume, int chunkIndex, const HullLodSettings& lod,
                     HullMeshScratch& scratch) {
    if (lod.maxLevel <= 0) {
        return 0;
    }
    hullmesh::PrepareScratch(scratch);
    hullmesh::Gather(volume, volume.ChunkCoord(chunkIndex), scratch.samples.data());
    hullmesh::SolidRows(scratch.samples.data(), scratch.rowMask.data());
    return hullmesh::LevelFromSamples(scratch.samples.data(), scratch.rowMask.data(), lod);
}

void MeshChunk(const VoxelVolume& volume, int chunkIndex, HullMeshScratch& scratch, HullChunkMesh& out,
               ChunkMeshOptions options) {
    const glm::ivec3 c = volume.ChunkCoord(chunkIndex);
    hullmesh::PrepareScratch(scratch);
    hullmesh::Gather(volume, c, scratch.samples.data());
    hullmesh::SolidRows(scratch.samples.data(), scratch.rowMask.data());
    hullmesh::MeshSurface(volume, c, options.level, scratch, out);
    hullmesh::SetSkirts(volume, scratch, out, options.skirtFaces);
}

}  // namespace wb
