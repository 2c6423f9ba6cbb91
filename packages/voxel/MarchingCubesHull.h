#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Culling.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

/// A run of a chunk mesh's triangles with its bounds and the cone of its face normals, for culling.
struct HullMeshPart {
    int indexFirst = 0;
    int indexCount = 0;
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    NormalCone normals;
};

/// The mesh of one chunk's cells, in the volume's frame (centred cube; draw it with the volume's
/// transform). Triangles are wound so that (b - a) x (c - a) points out of the solid.
struct HullChunkMesh {
    glm::ivec3 chunk{0};
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  ///< unit, outward, from the value gradient
    std::vector<uint32_t> indices;
    /// The surface's triangles, then each skirt's (see ChunkMeshOptions), covering every index.
    std::vector<HullMeshPart> parts;
    /// Detail it was meshed at: cells of 2^level voxels (0 is full detail).
    int level = 0;
    /// The surface's vertices come first, the skirts' after them; and the chunk faces (bit 2 * axis,
    /// plus 1 for the far side) each surface vertex lies on, which the skirts hang from.
    int surfaceVertexCount = 0;
    std::vector<uint8_t> vertexFaces;
    /// The faces that carry a skirt (see ChunkMeshOptions).
    uint8_t skirtFaces = 0;
    /// Grows whenever this mesh is replaced or emptied, so a renderer re-uploads only changed chunks.
    uint64_t version = 0;
    bool Empty() const { return indices.empty(); }
};

/// The coarsest level of detail: cells of 4³ voxels (a chunk is then 4 cells a side).
inline constexpr int kMaxHullLevel = 2;
/// How far skirts hang below the surface, in voxels: well past the widest sliver the tolerance allows.
inline constexpr float kSkirtDepthCells = 1.5f;

/// Where a chunk may be meshed with fewer, larger cells. A level is used only where the surface it
/// gives stays within the tolerance of the full-detail one, so smooth ground goes coarse and craters,
/// tunnels and anything carved sharply keep every voxel.
struct HullLodSettings {
    /// Coarsest level tried (0: everything at full detail), at most kMaxHullLevel.
    int maxLevel = 0;
    /// Largest difference, in value steps, between a voxel next to the surface and the coarse cells'
    /// estimate of it. The planet generator's values climb 64 steps a voxel, so 12 keeps the coarse
    /// surface within about a fifth of a voxel of the full one.
    int toleranceValue = 12;
    bool operator==(const HullLodSettings&) const = default;
};

/// A surface edge in a chunk face (bit 2 * axis + far side), between vertices a and b.
struct HullBorderEdge {
    uint32_t a = 0;
    uint32_t b = 0;
    uint8_t faces = 0;
};

/// Reusable buffers of one meshing thread.
struct HullMeshScratch {
    std::vector<uint8_t> samples;  // the chunk and the samples around it
    std::vector<uint32_t> rowMask;
    std::vector<uint32_t> edgeVertex;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint8_t> vertexFaces;  // the chunk faces each vertex lies on
    std::vector<uint32_t> indices;
    std::vector<Vec3> unitNormals;  // of a part's triangles, for its normal cone
    std::vector<HullBorderEdge> borderEdges;
};

struct ChunkMeshOptions {
    int level = 0;
    /// Faces (bit 2 * axis, plus 1 for the far side) shared with a neighbour at another level: skirts
    /// hang there so the two meshes leave no gap.
    uint8_t skirtFaces = 0;
};

/// The coarsest level up to `lod.maxLevel` at which chunk `chunkIndex` stays within the tolerance.
int ChooseChunkLevel(const VoxelVolume& volume, int chunkIndex, const HullLodSettings& lod,
                     HullMeshScratch& scratch);

/// Meshes the cells of chunk `chunkIndex` (cells [0, kChunkSize) a side, reading one sample beyond and one
/// more for gradients) with marching cubes, at full detail or over every 2^level-th sample. Vertices are
/// shared within the chunk; a vertex on a border is computed from the same samples by both chunks, so
/// neighbouring meshes at one level meet without cracks.
void MeshChunk(const VoxelVolume& volume, int chunkIndex, HullMeshScratch& scratch, HullChunkMesh& out,
               ChunkMeshOptions options = {});

/// The visible hull of a volume: one mesh per chunk, kept up to date by Update, which re-meshes only
/// chunks whose samples changed since the last update; and the material it is drawn with.
class MarchingCubesHull {
  public:
    /// Opaque to this package: the renderer's material.
    using Material = std::shared_ptr<void>;

    MarchingCubesHull() = default;

    /// Re-meshes the chunks of `volume` changed since the previous update (everything on the first), on
    /// up to `threads` threads inside the call when many are dirty; a neighbour of a chunk whose level
    /// changed keeps its surface and has only its skirts set again, where they change. Returns the
    /// number of chunks meshed or re-skirted (LastMeshed).
    int Update(const VoxelVolume& volume, int threads = 1);
    /// Levels of detail for the meshes; a change re-meshes everything at the next update.
    void SetLod(const HullLodSettings& lod);
    const HullLodSettings& Lod() const { return lod_; }
    /// Empties every mesh now (versions grow); chunks are meshed again once their data changes.
    void ClearMeshes();

    std::span<const HullChunkMesh> Chunks() const { return chunks_; }
    const HullChunkMesh& Chunk(int chunkIndex) const { return chunks_[static_cast<size_t>(chunkIndex)]; }
    /// Chunks meshed by the last Update.
    std::span<const int> LastMeshed() const { return lastMeshed_; }
    size_t TriangleCount() const;
    size_t VertexCount() const;
    /// Distance from a point in the volume's frame to the nearest triangle of the chunks around it (the
    /// point's chunk and its neighbours): how far a query's surface lies from the one drawn. Infinite when
    /// no triangle is that near.
    float DistanceTo(const VoxelVolume& volume, Vec3 volumePoint) const;

    void SetMaterial(Material material) { material_ = std::move(material); }
    const Material& GetMaterial() const { return material_; }

  private:
    std::vector<HullChunkMesh> chunks_;
    std::vector<uint64_t> meshedStamp_;
    std::vector<int> lastMeshed_;
    std::vector<HullMeshScratch> scratch_;
    std::vector<int> level_;  // per chunk: the level meshed, -1 when it holds no surface
    // Scratch of Update: per chunk, how it takes part, and whether its mesh changed; the neighbours
    // whose skirts may change, and the chunks whose skirts are set again.
    std::vector<uint8_t> queued_;
    std::vector<uint8_t> changed_;
    std::vector<int> reskirt_;
    std::vector<int> skirted_;
    HullLodSettings lod_;
    uint64_t clearSeen_ = 0;
    Material material_;
};

}  // namespace wb
