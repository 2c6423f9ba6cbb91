/*
 * Keeps a mesh's vertex streams and indices in step with its bounds, clusters and change tracking.
 * The whole-stream setters go through Touch, which asks for a full upload, while SetVertexRange
 * widens a dirty range instead. Vertices must be set before indices and clusters last, because the
 * checks read the earlier streams and Touch drops the clusters. After ReleaseStreams only the
 * counts, bounds and clusters remain until a setter brings streams back.
 */
#include "engine/render/Mesh.h"

#include <algorithm>

#include "engine/core/Assert.h"

namespace wb {

void Mesh::Touch() {
    released_ = false;
    wanted_ = false;
    ++version_;
    structureDirty_ = true;
    clusters_.clear();
}

void Mesh::ReleaseStreams() {
    // The counts are taken first, while the accessors still read the vectors. Swapping with a
    // temporary frees the memory, which clear() would keep, and the version stays put so the
    // uploaded copy still counts as current.
    releasedVertices_ = VertexCount();
    releasedIndices_ = IndexCount();
    std::vector<Vec3>().swap(positions_);
    std::vector<Vec3>().swap(normals_);
    std::vector<Vec2>().swap(uvs_);
    std::vector<Color>().swap(colors_);
    std::vector<uint32_t>().swap(indices_);
    released_ = true;
}

void Mesh::Clear() {
    positions_.clear();
    normals_.clear();
    uvs_.clear();
    colors_.clear();
    indices_.clear();
    UpdateBounds();
    Touch();
}

void Mesh::SetVertices(std::vector<Vec3> positions) {
    positions_ = std::move(positions);
    UpdateBounds();
    Touch();
}

void Mesh::SetNormals(std::vector<Vec3> normals) {
    normals_ = std::move(normals);
    Touch();
}

void Mesh::SetUVs(std::vector<Vec2> uvs) {
    uvs_ = std::move(uvs);
    Touch();
}

void Mesh::SetColors(std::vector<Color> colors) {
    colors_ = std::move(colors);
    Touch();
}

void Mesh::SetIndices(std::vector<uint32_t> indices) {
    for (uint32_t i : indices) {
        Expect(i < positions_.size(),
               "Mesh::SetIndices: an index points past the vertices (set vertices first)");
    }
    indices_ = std::move(indices);
    Touch();
}

void Mesh::SetClusters(std::vector<MeshCluster> clusters) {
    for (const MeshCluster& c : clusters) {
        Expect(c.indexFirst >= 0 && c.indexCount >= 0 && c.indexFirst + c.indexCount <= IndexCount(),
               "Mesh::SetClusters: a cluster reaches past the indices (set the indices first)");
    }
    // No Touch here: clusters only choose which index ranges are drawn, so no stream needs
    // uploading.
    clusters_ = std::move(clusters);
}

void Mesh::SetVertexRange(int first, std::span<const Vec3> positions, std::span<const Vec3> normals) {
    const int count = static_cast<int>(positions.size());
    Expect(!released_, "Mesh::SetVertexRange: the streams were released (set them whole)");
    Expect(first >= 0 && first + count <= VertexCount(),
           "Mesh::SetVertexRange: the range is outside the mesh");
    Expect(normals.empty() || normals.size() == positions.size(), "Mesh::SetVertexRange: normals must match");
    std::copy(positions.begin(), positions.end(), positions_.begin() + first);
    if (!normals.empty()) {
        // Normals added late change the stream's size, so a partial upload would not cover them;
        // those outside the range point up.
        if (normals_.size() != positions_.size()) {
            normals_.resize(positions_.size(), Vec3(0.0f, 1.0f, 0.0f));
            structureDirty_ = true;
        }
        std::copy(normals.begin(), normals.end(), normals_.begin() + first);
    }
    UpdateBounds();
    ++version_;
    clusters_.clear();  // their bounds and cones no longer hold
    if (dirtyEnd_ == dirtyFirst_) {
        dirtyFirst_ = first;
        dirtyEnd_ = first + count;
    } else {
        // Two ranges merge into one that spans both: [10, 20) and [50, 60) become [10, 60).
        dirtyFirst_ = std::min(dirtyFirst_, first);
        dirtyEnd_ = std::max(dirtyEnd_, first + count);
    }
}

void Mesh::RecalculateNormals() {
    Expect(!released_, "Mesh::RecalculateNormals: the streams were released");
    std::vector<Vec3> normals(positions_.size(), Vec3(0.0f));
    for (size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const Vec3 a = positions_[indices_[i]];
        const Vec3 b = positions_[indices_[i + 1]];
        const Vec3 c = positions_[indices_[i + 2]];
        // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out.
        const Vec3 n = glm::cross(b - a, c - a);
        // Left unnormalised, the cross product is twice the triangle's area long: an area of 3
        // adds a vector of length 6, so larger triangles weigh more at shared vertices.
        normals[indices_[i]] += n;
        normals[indices_[i + 1]] += n;
        normals[indices_[i + 2]] += n;
    }
    for (Vec3& n : normals) {
        n = SafeNormalize(n);
    }
    SetNormals(std::move(normals));
}

void Mesh::UpdateBounds() {
    if (positions_.empty()) {
        boundsCenter_ = Vec3(0.0f);
        boundsRadius_ = 0.0f;
        return;
    }
    Vec3 lo = positions_[0];
    Vec3 hi = positions_[0];
    for (const Vec3& p : positions_) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    boundsCenter_ = (lo + hi) * 0.5f;
    // Half the box diagonal encloses the points without being the tightest sphere: a 2 x 2 x 1 box
    // gives 1.5.
    boundsRadius_ = glm::length(hi - lo) * 0.5f;
}

}  // namespace wb
