#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Culling.h"
#include "engine/render/GpuResource.h"

namespace wb {

enum class MeshTopology : uint8_t { Triangles, Lines };

/// A run of a mesh's triangles that the renderer may skip as a whole: outside the view, or (with back
/// faces culled) facing away from the camera. Bounds and normals in model space.
struct MeshCluster {
    int indexFirst = 0;
    int indexCount = 0;
    Vec3 boundsCenter{0.0f};
    float boundsRadius = 0.0f;
    NormalCone normals;
};

/// Vertex streams and indices on the CPU; the renderer uploads what changed before it draws, so a mesh
/// changed during a frame is on screen in that frame. Front faces wind clockwise seen from outside (the
/// left-handed world's convention).
///
/// A dynamic mesh keeps GPU buffers with spare room and takes partial updates (SetVertexRange); a static
/// mesh is re-uploaded whole when it changes.
class Mesh {
  public:
    explicit Mesh(std::string name = "Mesh") : name(std::move(name)) {}
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    MeshTopology topology = MeshTopology::Triangles;

    /// Marks the mesh as changed often: the GPU buffers get room to grow and stream-draw usage.
    void MarkDynamic() { dynamic_ = true; }
    bool IsDynamic() const { return dynamic_; }

    /// Marks the mesh as only drawn: once the renderer has put its streams on the GPU (or, with no GPU,
    /// once a frame has been drawn) it drops the CPU copy, keeping the counts, bounds and clusters. Its
    /// owner sets the streams again when they change, and when StreamsWanted() says the renderer needs
    /// them again (a new GL context).
    void MarkUploadOnly() { uploadOnly_ = true; }
    bool IsUploadOnly() const { return uploadOnly_; }
    /// Drops the vertex streams and indices, keeping their counts (the renderer calls it).
    void ReleaseStreams();
    bool StreamsReleased() const { return released_; }
    bool StreamsWanted() const { return wanted_; }

    void Clear();
    void SetVertices(std::vector<Vec3> positions);
    void SetNormals(std::vector<Vec3> normals);
    void SetUVs(std::vector<Vec2> uvs);
    void SetColors(std::vector<Color> colors);
    void SetIndices(std::vector<uint32_t> indices);
    /// Replaces positions (and normals when given) of `count` vertices from `first`; uploads only that
    /// range. The vertex count must not change.
    void SetVertexRange(int first, std::span<const Vec3> positions, std::span<const Vec3> normals = {});

    /// Splits the drawing into clusters (ranges within the indices); a mesh without any is drawn whole.
    /// Any setter of the vertex streams or indices drops them, so set them last.
    void SetClusters(std::vector<MeshCluster> clusters);
    const std::vector<MeshCluster>& Clusters() const { return clusters_; }

    /// Smooth normals from the triangles (area-weighted).
    void RecalculateNormals();

    int VertexCount() const { return released_ ? releasedVertices_ : static_cast<int>(positions_.size()); }
    int IndexCount() const { return released_ ? releasedIndices_ : static_cast<int>(indices_.size()); }
    const std::vector<Vec3>& Vertices() const { return positions_; }
    const std::vector<Vec3>& Normals() const { return normals_; }
    const std::vector<Vec2>& UVs() const { return uvs_; }
    const std::vector<Color>& Colors() const { return colors_; }
    const std::vector<uint32_t>& Indices() const { return indices_; }
    /// Bounding sphere in model space (centre, radius), kept up to date by the setters.
    Vec3 BoundsCenter() const { return boundsCenter_; }
    float BoundsRadius() const { return boundsRadius_; }

    /// Counts every change; the renderer compares it with what it uploaded.
    uint64_t Version() const { return version_; }

    // --- used by the renderer ---
    GpuResource& Gpu() const { return gpu_; }
    uint64_t UploadedVersion() const { return uploadedVersion_; }
    /// The vertex range changed since the last upload, or [0, 0) when everything must go up.
    int DirtyFirst() const { return dirtyFirst_; }
    int DirtyEnd() const { return dirtyEnd_; }
    bool StructureDirty() const { return structureDirty_; }
    /// The renderer met the mesh with its streams released and could not upload it.
    void WantStreams() const { wanted_ = true; }
    void MarkUploaded() const {
        uploadedVersion_ = version_;
        structureDirty_ = false;
        dirtyFirst_ = dirtyEnd_ = 0;
    }

  private:
    void Touch();
    void UpdateBounds();

    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Vec2> uvs_;
    std::vector<Color> colors_;
    std::vector<uint32_t> indices_;
    std::vector<MeshCluster> clusters_;
    Vec3 boundsCenter_{0.0f};
    float boundsRadius_ = 0.0f;
    bool dynamic_ = false;
    bool uploadOnly_ = false;
    bool released_ = false;
    int releasedVertices_ = 0;
    int releasedIndices_ = 0;
    mutable bool wanted_ = false;
    uint64_t version_ = 1;
    mutable GpuResource gpu_;
    mutable uint64_t uploadedVersion_ = 0;
    mutable bool structureDirty_ = true;
    mutable int dirtyFirst_ = 0;
    mutable int dirtyEnd_ = 0;
};

}  // namespace wb
