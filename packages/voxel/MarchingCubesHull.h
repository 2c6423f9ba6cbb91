#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Culling.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

/// The mesh of one chunk's cells, in the volume's frame (centred cube; draw it with the volume's
/// transform). Triangles are wound so that (b - a) x (c - a) points out of the solid.
struct HullChunkMesh {
    glm::ivec3 chunk{0};
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  ///< unit, outward, from the value gradient
    std::vector<uint32_t> indices;
    /// Box around the positions, and the cone of the triangles' face normals (for culling).
    Vec3 boundsMin{0.0f};
    Vec3 boundsMax{0.0f};
    NormalCone normalCone;
    /// Grows whenever this mesh is replaced or emptied, so a renderer re-uploads only changed chunks.
    uint64_t version = 0;
    bool Empty() const { return indices.empty(); }
};

/// Reusable buffers of one meshing thread.
struct HullMeshScratch {
    std::vector<uint8_t> samples;  // the chunk and the samples around it
    std::vector<uint32_t> rowMask;
    std::vector<uint32_t> edgeVertex;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> indices;
};

/// Meshes the cells of chunk `chunkIndex` (cells [0, kChunkSize) a side, reading one sample beyond and one
/// more for gradients) with marching cubes. Vertices are shared within the chunk; a vertex on a border
/// is computed from the same samples by both chunks, so neighbouring meshes meet without cracks.
void MeshChunk(const VoxelVolume& volume, int chunkIndex, HullMeshScratch& scratch, HullChunkMesh& out);

/// The visible hull of a volume: one mesh per chunk, kept up to date by Update, which re-meshes only
/// chunks whose samples changed since the last update; and the material it is drawn with.
class MarchingCubesHull {
  public:
    /// Opaque to this package: the renderer's material.
    using Material = std::shared_ptr<void>;

    MarchingCubesHull() = default;

    /// Re-meshes the chunks of `volume` changed since the previous update (everything on the first), on
    /// up to `threads` threads inside the call when many are dirty. Returns the number of chunks meshed.
    int Update(const VoxelVolume& volume, int threads = 1);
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
    uint64_t clearSeen_ = 0;
    Material material_;
};

}  // namespace wb
