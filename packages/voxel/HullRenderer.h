#pragma once

#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "packages/voxel/VoxelComponents.h"

namespace wb {

/// Draws a marching-cubes hull with the engine's renderer. Chunk meshes are merged into regions of
/// regionChunks chunks (a planet is several dozen draws rather than hundreds); a region whose chunks were
/// re-meshed is rebuilt just before the frame is drawn, after every flush, so a carve is on screen in
/// the frame it happened. Each part of a chunk (its surface, each skirt) is a cluster of its region's
/// mesh, so the renderer leaves out the parts outside the view or facing away. Region meshes are upload
/// only: their vertices live on the GPU, not twice on the CPU, and only counts and clusters stay. The hull's
/// replaceable material, when set, must be a wb::Material. The material learns the volume's latest edits, so
/// that fresh craters can glow: "_Edits[i]" (centre in the volume's frame, radius) and "_EditTimes[i]" (game
/// time), newest first, radius 0 where there is none; the volume's edits are stamped with the game time.
class HullRenderer : public Cloneable<HullRenderer> {
  public:
    struct Settings {
        ComponentRef<MarchingCubesHullComponent> hull;
        /// Used while the hull has no material of its own.
        MaterialPtr material;
        /// Chunks per region along x, y, z: bigger regions mean fewer draws but more to rebuild per carve.
        glm::ivec3 regionChunks{4, 2, 4};
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    HullRenderer() = default;
    /// A copy from a template keeps the settings and builds its own region meshes.
    HullRenderer(const HullRenderer& other) : Cloneable(other), settings(other.settings) {}

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// Brings the region meshes up to date with the hull (the renderer calls it before drawing).
    void Sync();
    int RegionCount() const { return static_cast<int>(regions_.size()); }
    const Mesh* RegionMesh(int index) const { return regions_[static_cast<size_t>(index)].mesh.get(); }
    /// Regions rebuilt by the last Sync.
    int LastRebuilt() const { return lastRebuilt_; }

  private:
    struct Region {
        std::shared_ptr<Mesh> mesh;
        NodeRef node;
        std::vector<int> chunks;
    };
    void Build(const MarchingCubesHullComponent& component, int chunksPerAxis);
    void Rebuild(const MarchingCubesHull& source, Region& region);
    /// Hands the volume's edit record to the material when either changed since the last time.
    void PassEdits(VoxelVolume& volume, Material& material);
    MaterialPtr CurrentMaterial(const MarchingCubesHullComponent& source) const;

    std::vector<Region> regions_;
    std::vector<uint64_t> seenVersion_;
    std::vector<int> regionOfChunk_;
    int hook_ = 0;
    int lastRebuilt_ = 0;
    size_t passedVersion_ = 0;
    const Material* passedTo_ = nullptr;
};

}  // namespace wb
