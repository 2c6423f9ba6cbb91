/*
 * Mirrors a marching-cubes hull as a set of engine meshes, one child node per block of chunks, and
 * refreshes them from a callback that runs before each render. Sync drives everything: it lays the
 * regions out through Build when the chunk count changes, finds stale regions by comparing chunk
 * versions, merges those through Rebuild, hands the edit record to the material and finally
 * updates the region nodes. Build must come before Rebuild, because it sizes the version and
 * region tables that Rebuild and Sync index by chunk.
 */
#include "packages/voxel/HullRenderer.h"

#include <array>
#include <string>

#include "engine/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderWorld.h"
#include "packages/voxel/ParallelFor.h"

namespace wb {

void HullRenderer::OnEnable() {
    // A hook_ of 0 means not registered, so enabling twice still leaves a single callback.
    if (hook_ == 0) {
        hook_ = RenderWorld::Get().AddBeforeRender([this] { Sync(); });
    }
}

void HullRenderer::OnDisable() {
    if (hook_ != 0) {
        RenderWorld::Get().RemoveBeforeRender(hook_);
        hook_ = 0;
    }
}

void HullRenderer::OnDestroy() {
    // The callback captures this, so it has to be gone before the component is.
    OnDisable();
}

MaterialPtr HullRenderer::CurrentMaterial(const MarchingCubesHullComponent& source) const {
    if (const auto& replaced = source.settings.material) {
        return std::static_pointer_cast<Material>(replaced);
    }
    return settings.material;
}

void HullRenderer::Build(const MarchingCubesHullComponent& component, int chunksPerAxis) {
    const MarchingCubesHull& source = component.Hull();
    // At least one chunk per axis, since both divisions by per below would otherwise divide by
    // zero.
    const glm::ivec3 per = glm::max(settings.regionChunks, glm::ivec3(1));
    // Rounds up, so leftover chunks get a region of their own: 10 chunks at 4 per region give (10
    // + 3) / 4 = 3 regions, the last one 2 chunks wide.
    const glm::ivec3 regionsPerAxis = (glm::ivec3(chunksPerAxis) + per - 1) / per;
    regions_.assign(static_cast<size_t>(regionsPerAxis.x * regionsPerAxis.y * regionsPerAxis.z), Region{});
    regionOfChunk_.assign(source.Chunks().size(), 0);
    // With 0 as the seen version, every chunk whose version is not 0 counts as changed in the Sync
    // that called Build.
    seenVersion_.assign(source.Chunks().size(), 0);
    Node& owner = GetNode();
    for (size_t c = 0; c < source.Chunks().size(); ++c) {
        const glm::ivec3 r = source.Chunks()[c].chunk / per;
        // x runs fastest, then y, then z. With 2 x 4 x 2 regions, region (1, 1, 1) gets index (1 *
        // 4 + 1) * 2 + 1 = 11.
        const int index = (r.z * regionsPerAxis.y + r.y) * regionsPerAxis.x + r.x;
        regionOfChunk_[c] = index;
        regions_[static_cast<size_t>(index)].chunks.push_back(static_cast<int>(c));
    }
    for (size_t i = 0; i < regions_.size(); ++i) {
        Region& region = regions_[i];
        region.mesh = std::make_shared<Mesh>("HullRegion");
        region.mesh->MarkDynamic();
        // The chunk meshes hold the data; the region's copy is only for the GPU.
        region.mesh->MarkUploadOnly();
        // The chunk meshes are in the volume's frame, which is the owner's local frame.
        Node& node = owner.CreateChild("HullRegion" + std::to_string(i));
        node.AddComponent<MeshRenderer>(CurrentMaterial(component)).settings.mesh = region.mesh;
        region.node = node.Ref();
    }
}

void HullRenderer::Rebuild(const MarchingCubesHull& source, Region& region) {
    // Sized once: a region of a whole planet holds tens of thousands of vertices.
    size_t vertexCount = 0;
    size_t indexCount = 0;
    for (int c : region.chunks) {
        vertexCount += source.Chunks()[static_cast<size_t>(c)].positions.size();
        indexCount += source.Chunks()[static_cast<size_t>(c)].indices.size();
    }
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> indices;
    positions.reserve(vertexCount);
    normals.reserve(vertexCount);
    indices.reserve(indexCount);
    std::vector<MeshCluster> clusters;
    for (int c : region.chunks) {
        const HullChunkMesh& chunk = source.Chunks()[static_cast<size_t>(c)];
        // Each part of a chunk is a cluster, so the renderer skips those out of view or facing away.
        for (const HullMeshPart& part : chunk.parts) {
            // Part ranges count from the start of their chunk's indices, so they are shifted by
            // what the region holds so far. This has to happen before the chunk's own indices are
            // appended below. The radius is half the box diagonal: a 2 x 2 x 1 box gives 1.5.
            clusters.push_back(MeshCluster{
                .indexFirst = static_cast<int>(indices.size()) + part.indexFirst,
                .indexCount = part.indexCount,
                .boundsCenter = 0.5f * (part.boundsMin + part.boundsMax),
                .boundsRadius = 0.5f * glm::length(part.boundsMax - part.boundsMin),
                .normals = part.normals,
            });
        }
        // Taken before the chunk's vertices go in: after 300 earlier vertices, the chunk's index 5
        // becomes 305.
        const auto base = static_cast<uint32_t>(positions.size());
        positions.insert(positions.end(), chunk.positions.begin(), chunk.positions.end());
        normals.insert(normals.end(), chunk.normals.begin(), chunk.normals.end());
        for (uint32_t i : chunk.indices) {
            indices.push_back(base + i);
        }
        // Each chunk belongs to one region, so merges running side by side write different
        // elements here.
        seenVersion_[static_cast<size_t>(c)] = chunk.version;
    }
    // The old indices go first, so they never point past the end of a shorter new vertex list.
    region.mesh->SetIndices({});
    region.mesh->SetVertices(std::move(positions));
    region.mesh->SetNormals(std::move(normals));
    region.mesh->SetIndices(std::move(indices));
    region.mesh->SetClusters(std::move(clusters));
}

void HullRenderer::PassEdits(VoxelVolume& volume, Material& material) {
    // Edits made from now until the next frame carry this frame's time; the glow lasts seconds.
    volume.SetEditClock(Time().time);
    const VoxelEditRecord& edits = volume.Edits();
    // Both must match: a material swapped in later needs the whole record even when no edit was
    // made. passedTo_ starts null, so the first call always passes the record on.
    if (edits.Version() == passedVersion_ && &material == passedTo_) {
        return;
    }
    passedVersion_ = edits.Version();
    passedTo_ = &material;
    // Built once, so that passing edits does not assemble the strings again each time.
    static const auto kNames = [] {
        std::array<std::pair<std::string, std::string>, VoxelEditRecord::kCapacity> names;
        for (size_t i = 0; i < names.size(); ++i) {
            names[i] = {"_Edits[" + std::to_string(i) + "]", "_EditTimes[" + std::to_string(i) + "]"};
        }
        return names;
    }();
    // Unused slots are written too, or values from an earlier record would linger in the material.
    for (size_t i = 0; i < VoxelEditRecord::kCapacity; ++i) {
        const bool used = i < edits.Size();
        const VoxelEdit edit = used ? edits[i] : VoxelEdit{};
        material.SetColor(kNames[i].first, Color(edit.centre, used ? edit.radius : 0.0f));
        material.SetFloat(kNames[i].second, static_cast<float>(edit.time));
    }
}

void HullRenderer::Sync() {
    // Reset before the early returns, so a Sync that does nothing reports 0.
    lastRebuilt_ = 0;
    MarchingCubesHullComponent* component = settings.hull.Get();
    if (component == nullptr || !component->settings.volume) {
        return;
    }
    const MarchingCubesHull& source = component->Hull();
    if (source.Chunks().empty()) {
        return;
    }
    // Also true on the first call, when the table is still empty and the hull has chunks.
    if (regionOfChunk_.size() != source.Chunks().size()) {
        for (Region& region : regions_) {
            if (Node* node = region.node.Get()) {
                Destroy(*node);
            }
        }
        Build(*component, component->settings.volume->Volume().ChunksPerAxis());
    }
    // Sized after Build, which may change the number of regions. One flag per region means several
    // changed chunks cost a single merge.
    std::vector<bool> dirty(regions_.size(), false);
    for (size_t c = 0; c < source.Chunks().size(); ++c) {
        if (source.Chunks()[c].version != seenVersion_[c]) {
            dirty[static_cast<size_t>(regionOfChunk_[c])] = true;
        }
    }
    // Regions own their meshes, so the dirty ones are merged side by side (a new planet dirties them all).
    std::vector<int> rebuild;
    // A region the renderer asks for again (a new GL context) is merged again too.
    for (size_t i = 0; i < regions_.size(); ++i) {
        if (dirty[i] || regions_[i].mesh->StreamsWanted()) {
            rebuild.push_back(static_cast<int>(i));
        }
    }
    // A carve dirties a few regions only: not worth waking threads for.
    constexpr size_t kRegionsForThreads = 32;
    // 31 stale regions are merged on one thread, 32 use the component's meshThreads.
    const int threads = rebuild.size() >= kRegionsForThreads ? component->settings.meshThreads : 1;
    ParallelFor(static_cast<int>(rebuild.size()), threads, [&](int, int k) {
        Rebuild(source, regions_[static_cast<size_t>(rebuild[static_cast<size_t>(k)])]);
    });
    lastRebuilt_ = static_cast<int>(rebuild.size());
    const MaterialPtr current = CurrentMaterial(*component);
    if (current) {
        PassEdits(component->settings.volume->Volume(), *current);
    }
    for (size_t i = 0; i < regions_.size(); ++i) {
        Region& region = regions_[i];
        if (Node* node = region.node.Get()) {
            auto* renderer = node->GetComponent<MeshRenderer>();
            // Compared on every Sync, so a material replaced on the hull reaches regions that were
            // not rebuilt.
            if (renderer->settings.material != current) {
                renderer->settings.material = current;
            }
            // Empty regions stay out of the draw lists.
            const bool visible = region.mesh->IndexCount() > 0;
            // Depends on the merges above, which set the index count; a region carved empty is
            // switched off and comes back once it has triangles again.
            if (node->ActiveSelf() != visible) {
                node->SetActive(visible);
            }
        }
    }
}

}  // namespace wb
