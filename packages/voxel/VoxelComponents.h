#pragma once

#include <memory>
#include <optional>

#include "engine/Engine.h"
#include "engine/physics/NodePoseCache.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "packages/voxel/MarchingCubesHull.h"
#include "packages/voxel/PlanetGenerator.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

/// Lets the voxel components' settings default their comparison.
inline bool operator==(const VoxelVolumeSettings& a, const VoxelVolumeSettings& b) {
    return a.sizeWorld == b.sizeWorld && a.depth == b.depth;
}

/// The planet's voxel body on its node, with its planet generator. Every call takes the node's current
/// world transform, so world-space arguments and results are right even after the node moved.
class VoxelVolumeComponent : public Cloneable<VoxelVolumeComponent> {
  public:
    struct Settings {
        VoxelVolumeSettings volume;
        PlanetGeneratorSettings generator;
        bool generateOnAwake = false;
        int generateThreads = WorkerThreadsForGenerate();
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    VoxelVolumeComponent() = default;
    /// A copy from a template keeps the settings and starts with a fresh, empty volume.
    VoxelVolumeComponent(const VoxelVolumeComponent& other) : Cloneable(other), settings(other.settings) {}

    void Awake() override;

    /// The volume, placed at the node's current world transform.
    VoxelVolume& Volume();
    PlanetGenerator& Generator();

    bool ModifySphere(Vec3 centreWorld, Quat rotation, float radiusWorld, int depth, uint8_t value,
                      VoxelModifyMode mode, int layer = 0) {
        return Volume().ModifySphere(centreWorld, rotation, radiusWorld, depth, value, mode, layer);
    }
    void ClearRestrictions() { Volume().ClearRestrictions(); }
    void ClearHullMeshes() { Volume().ClearHullMeshes(); }
    void ResetData() { Volume().ResetData(); }
    /// Lets the planet generator fill the whole volume; the hull rebuilds it at the next flush.
    void Generate() { Generator().Generate(Volume(), settings.generateThreads); }

    float ValueAt(Vec3 worldPoint) { return Volume().ValueAt(worldPoint); }
    std::optional<VoxelHit> Raycast(Vec3 origin, Vec3 direction, float maxDistance) {
        return Volume().Raycast(origin, direction, maxDistance);
    }
    std::optional<VoxelHit> SphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance) {
        return Volume().SphereCast(origin, radius, direction, maxDistance);
    }

  private:
    static int WorkerThreadsForGenerate();
    void Ensure();
    std::unique_ptr<VoxelVolume> volume_;
    std::unique_ptr<PlanetGenerator> generator_;
    NodePoseCache pose_;  // the node's world matrix, composed again only after it or a parent moved
};

/// The marching-cubes hull of a volume. While enabled it takes part in the frame as an engine system
/// and re-meshes the chunks changed during the frame in the flush phase.
class MarchingCubesHullComponent : public Cloneable<MarchingCubesHullComponent>, public EngineSystem {
  public:
    struct Settings {
        ComponentRef<VoxelVolumeComponent> volume;
        int meshThreads = 8;
        /// The hull's replaceable material (the hull takes it at every flush).
        MarchingCubesHull::Material material;
        /// Smooth ground is meshed with cells of 2³ voxels where the eye cannot tell (level 2's cells
        /// span the planet generator's whole climb from empty to solid, so they seldom fit).
        HullLodSettings lod{.maxLevel = 1};
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    MarchingCubesHullComponent() = default;
    /// A copy from a template keeps the settings and meshes its own volume afresh.
    MarchingCubesHullComponent(const MarchingCubesHullComponent& other)
        : Cloneable(other), EngineSystem(), settings(other.settings) {}

    /// Detaches when the component goes without OnDisable (a world torn down with the engine).
    ~MarchingCubesHullComponent() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    /// Re-meshes what changed (the frame's flush phase).
    void Flush() override;

    /// Where the renderer draws the chunk meshes: they are in the volume's frame, so this is the volume
    /// node's model matrix (identity while no volume is set).
    Mat4 MeshToWorld() const;

    MarchingCubesHull& Hull() { return hull_; }
    const MarchingCubesHull& Hull() const { return hull_; }

  private:
    MarchingCubesHull hull_;
    bool attached_ = false;
};

}  // namespace wb
