// The hull: which chunks to mesh again after a change, their levels and skirts, and queries over the
// meshes. The meshing of one chunk lives in MarchingCubesChunk.cpp.
#include "packages/voxel/MarchingCubesHull.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "packages/voxel/MarchingCubesChunk.h"
#include "packages/voxel/ParallelFor.h"

namespace wb {

// Keeps one mesh per chunk in step with a voxel volume by comparing each chunk's stamp with the
// one it was last meshed at, and answers distance and count queries from those meshes. Update runs
// in passes: surfaces and levels in parallel, a serial pass that settles level_ and finds
// neighbours to re-skirt, skirts in parallel, then versions and stamps. Skirts depend on the
// neighbours' levels, so this order matters. queued_ and changed_ carry state between the passes
// and are back at zero when Update returns. SetLod only resets stamps and levels, so its effect
// shows at the next Update.
int MarchingCubesHull::Update(const VoxelVolume& volume, int threads) {
    const size_t count = static_cast<size_t>(volume.ChunkCount());
    if (chunks_.size() != count) {
        chunks_.assign(count, HullChunkMesh{});
        for (size_t i = 0; i < count; ++i) {
            chunks_[i].chunk = volume.ChunkCoord(static_cast<int>(i));
        }
        meshedStamp_.assign(count, 0);
        level_.assign(count, -1);
        // Values during Update: 0 not taking part, 1 meshed, 2 no surface possible, 3 an unchanged
        // neighbour whose skirts may change.
        queued_.assign(count, 0);
        changed_.assign(count, 0);
        clearSeen_ = 0;
    }
    if (volume.ClearStamp() > clearSeen_) {
        ClearMeshes();
        clearSeen_ = volume.ClearStamp();
        // Raising the stamps to the clear's keeps chunks untouched since then from counting as
        // dirty; they stay empty.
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
    // Fewer than 32 dirty chunks run on the caller alone. The skirt pass never uses more workers
    // than this, so scratch_ has a buffer set for each of its workers too.
    const int workers = dirty < 32 ? 1 : std::max(1, threads);
    if (scratch_.size() < static_cast<size_t>(workers)) {
        scratch_.resize(static_cast<size_t>(workers));
    }

    // Every changed chunk's level and surface, from one gather of its samples. Skirts wait until the
    // levels of all its neighbours are known.
    ParallelFor(dirty, workers, [&](int worker, int k) {
        // Entries of lastMeshed_ are distinct here, so each body writes only its own chunk's
        // elements and needs no lock.
        const int i = lastMeshed_[static_cast<size_t>(k)];
        HullChunkMesh& mesh = chunks_[static_cast<size_t>(i)];
        // Read before the mesh is cleared or replaced, since the change test below compares before
        // with after.
        const bool wasEmpty = mesh.Empty();
        if (!volume.BlockMayHoldSurface(i)) {
            changed_[static_cast<size_t>(i)] = wasEmpty ? 0 : 1;
            hullmesh::ClearMesh(mesh);
            queued_[static_cast<size_t>(i)] = 2;  // its level falls to -1
            return;
        }
        HullMeshScratch& scratch = scratch_[static_cast<size_t>(worker)];
        hullmesh::PrepareScratch(scratch);
        const glm::ivec3 c = volume.ChunkCoord(i);
        hullmesh::Gather(volume, c, scratch.samples.data());
        hullmesh::SolidRows(scratch.samples.data(), scratch.rowMask.data());
        const int level = lod_.maxLevel > 0 ? hullmesh::LevelFromSamples(scratch.samples.data(),
                                                                         scratch.rowMask.data(), lod_)
                                            : 0;
        const bool replaced = hullmesh::MeshSurface(volume, c, level, scratch, mesh);
        // Going from empty to empty is no change, so the version stays put even when MeshSurface
        // reports a replacement.
        changed_[static_cast<size_t>(i)] = replaced && !(wasEmpty && mesh.Empty()) ? 1 : 0;
        queued_[static_cast<size_t>(i)] = 1;
    });
    const int perAxis = volume.ChunksPerAxis();
    auto neighbour = [&](int i, int face) {
        glm::ivec3 c = volume.ChunkCoord(i);
        // Faces count in pairs per axis, near side first: face 3 is axis 1, far side, so y grows
        // by 1; face 4 is axis 2, near side, so z drops by 1.
        c[face / 2] += (face & 1) != 0 ? 1 : -1;
        const bool inside = glm::all(glm::greaterThanEqual(c, glm::ivec3(0))) &&
                            glm::all(glm::lessThan(c, glm::ivec3(perAxis)));
        return inside ? volume.ChunkIndex(c.x, c.y, c.z) : -1;
    };
    // A chunk hangs a skirt on every face it shares with a chunk meshed at another level.
    auto skirtsOf = [&](int i) {
        // Reads level_, so the result holds only once the serial loop below has stored every new
        // level.
        const int level = level_[static_cast<size_t>(i)];
        uint8_t faces = 0;
        for (int face = 0; face < 6; ++face) {
            const int n = neighbour(i, face);
            // A neighbour at -1 has no surface to meet, so it calls for no skirt. Face 5 sets bit
            // 32.
            if (n >= 0 && level_[static_cast<size_t>(n)] >= 0 && level_[static_cast<size_t>(n)] != level) {
                faces |= static_cast<uint8_t>(1u << face);
            }
        }
        return faces;
    };
    // The new levels; a neighbour whose level changed may change an unchanged chunk's skirts.
    std::vector<int>& reskirt = reskirt_;
    reskirt.clear();
    for (int k = 0; k < dirty; ++k) {
        const int i = lastMeshed_[static_cast<size_t>(k)];
        const int level = queued_[static_cast<size_t>(i)] == 2 ? -1 : chunks_[static_cast<size_t>(i)].level;
        if (level != level_[static_cast<size_t>(i)]) {
            for (int face = 0; face < 6; ++face) {
                const int n = neighbour(i, face);
                // Only chunks outside the dirty list qualify, as dirty ones get their skirts
                // anyway. Marking them 3 keeps a chunk with several changed neighbours from being
                // listed twice.
                if (n >= 0 && level_[static_cast<size_t>(n)] >= 0 && queued_[static_cast<size_t>(n)] == 0) {
                    queued_[static_cast<size_t>(n)] = 3;
                    reskirt.push_back(n);
                }
            }
        }
        level_[static_cast<size_t>(i)] = level;
    }
    // The changed chunks with a surface, then the unchanged ones whose skirts must follow a neighbour.
    std::vector<int>& skirted = skirted_;
    skirted.clear();
    for (int k = 0; k < dirty; ++k) {
        const int i = lastMeshed_[static_cast<size_t>(k)];
        // Chunks at -1 were already emptied in the first pass, skirts included.
        if (level_[static_cast<size_t>(i)] >= 0) {
            skirted.push_back(i);
        }
    }
    for (const int n : reskirt) {
        if (skirtsOf(n) != chunks_[static_cast<size_t>(n)].skirtFaces) {
            skirted.push_back(n);
            // Appended past the first `dirty` entries, which lets the last loop tell re-skirted
            // chunks from meshed ones.
            lastMeshed_.push_back(n);
        }
        // Reset here because a neighbour whose skirts turn out the same never reaches the last
        // loop.
        queued_[static_cast<size_t>(n)] = 0;
    }
    const int skirting = static_cast<int>(skirted.size());
    ParallelFor(skirting, skirting < 32 ? 1 : workers, [&](int worker, int k) {
        const int i = skirted[static_cast<size_t>(k)];
        if (hullmesh::SetSkirts(volume, scratch_[static_cast<size_t>(worker)],
                                chunks_[static_cast<size_t>(i)], skirtsOf(i))) {
            // Only ever raised, so a surface change noted in the first pass survives skirts that
            // stay the same.
            changed_[static_cast<size_t>(i)] = 1;
        }
    });
    // Versions grow where a mesh changed: a carve that moved no vertex leaves its chunk's mesh alone.
    for (size_t k = 0; k < lastMeshed_.size(); ++k) {
        const auto i = static_cast<size_t>(lastMeshed_[k]);
        if (changed_[i] != 0) {
            ++chunks_[i].version;
        }
        changed_[i] = 0;
        queued_[i] = 0;
        // Re-skirted chunks kept their surface, so their stamps stand.
        if (k < static_cast<size_t>(dirty)) {
            meshedStamp_[i] = volume.MeshStamp(static_cast<int>(i));
        }
    }
    return static_cast<int>(lastMeshed_.size());
}

// Lowers the stamps to the last clear seen rather than to 0, so chunks unchanged since that clear
// stay empty instead of coming back. The old meshes remain in place until the next Update; equal
// settings return early and cost no re-meshing.
void MarchingCubesHull::SetLod(const HullLodSettings& lod) {
    if (lod == lod_) {
        return;
    }
    lod_ = lod;
    // Everything is meshed again: levels and skirts all change.
    std::fill(meshedStamp_.begin(), meshedStamp_.end(), clearSeen_);
    // With no old level left, the next Update cannot compare new levels with ones chosen under the
    // previous settings.
    std::fill(level_.begin(), level_.end(), -1);
}

// Leaves meshedStamp_ alone, which is why an emptied chunk is not meshed again until its stamp in
// the volume moves on.
void MarchingCubesHull::ClearMeshes() {
    std::fill(level_.begin(), level_.end(), -1);
    for (HullChunkMesh& mesh : chunks_) {
        // Tested before clearing; a mesh that was already empty keeps its version.
        if (!mesh.Empty()) {
            ++mesh.version;
        }
        hullmesh::ClearMesh(mesh);
    }
}

namespace {

// Finds which part of the triangle is nearest by testing corners and edges in turn, reusing the
// dot products; whatever passes every test projects inside the face.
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
    // Not above zero when p lies beyond edge ab. For a (0,0,0), b (4,0,0), c (0,4,0) and p
    // (1,-2,0), d1 = 4, d3 = -12 and vc = -128, so the nearest point is a + ab * 4/16 = (1,0,0),
    // at distance 2.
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
    // va, vb and vc are the unscaled weights of a, b and c. With the same triangle and p (1,1,3)
    // they are 128, 64 and 64, giving (1,1,0) and distance 3.
    const float denom = 1.0f / (va + vb + vc);
    return glm::length(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

}  // namespace

// Tests every triangle of up to 27 chunks, skirts included, so the nearest one may belong to a
// skirt.
float MarchingCubesHull::DistanceTo(const VoxelVolume& volume, Vec3 volumePoint) const {
    float best = std::numeric_limits<float>::infinity();
    // Floor, not truncation, puts a point just below index 0 in chunk -1 rather than chunk 0.
    const glm::ivec3 c = glm::ivec3(
        glm::floor(volume.VoxelIndexOf(volumePoint) / static_cast<float>(VoxelVolume::kChunkSize)));
    const int perAxis = volume.ChunksPerAxis();
    for (int n = 0; n < 27; ++n) {
        // Counts in base 3, x fastest: n = 5 gives (2,1,0) - 1 = (1,0,-1), and n = 13 is the
        // point's own chunk.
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

// Skirt triangles count too, since they share the index list with the surface.
size_t MarchingCubesHull::TriangleCount() const {
    size_t n = 0;
    for (const HullChunkMesh& mesh : chunks_) {
        n += mesh.indices.size() / 3;
    }
    return n;
}

// A vertex on a chunk border counts once in each mesh that holds it, as vertices are shared only
// within a chunk.
size_t MarchingCubesHull::VertexCount() const {
    size_t n = 0;
    for (const HullChunkMesh& mesh : chunks_) {
        n += mesh.positions.size();
    }
    return n;
}

}  // namespace wb
