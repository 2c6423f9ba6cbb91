#pragma once

#include <memory>
#include <optional>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/Behaviour.h"
#include "packages/paint/Brushes.h"

namespace wb {
class VoxelVolumeComponent;
class PaintableTextureComponent;
}  // namespace wb

namespace wb::sandbox {

struct PlanetHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
};

/// The sandbox's destructible planet: a voxel body (marching-cubes hull, molten where it is cut) under a
/// painted skin. Craters and laser burns carve the body and burn the skin away with a scorched rim.
class SandboxPlanet : public Cloneable<SandboxPlanet, Behaviour> {
  public:
    /// The layer of the body's collider: ray casts and thrown rocks meet it there.
    static constexpr int kLayer = 8;

    struct Settings {
        float radius = 8.0f;
        /// Depth of the voxel tree at which craters (coarser) and laser burns (finer) are carved.
        int craterDepth = 6;
        int burnDepth = 8;
        /// Voxels a side of the body: 2^voxelDepth (8 is the game's 256).
        int voxelDepth = 8;
        /// Skin texels around the equator (half as many from pole to pole).
        int skinWidth = 1024;
        bool operator==(const Settings&) const = default;
    };
    Settings settings;

    SandboxPlanet() = default;
    /// The copy builds its own body and skin when it wakes.
    SandboxPlanet(const SandboxPlanet& other) : Cloneable(other), settings(other.settings) {}

    void Awake() override;

    /// Nearest point of the planet's body along the ray (a physics ray cast on the body's layer).
    std::optional<PlanetHit> Raycast(const Ray& ray, float maxDistance) const;
    /// A crater: empties a sphere of `craterRadius` and burns the skin around it.
    void Crater(Vec3 point, float craterRadius);
    /// One step of the laser: lowers the rock a little in a small sphere and scorches the skin.
    void Burn(Vec3 point, float burnRadius);
    /// Regenerates the body and clears the skin.
    void ResetPlanet();

    /// The voxel value (0 empty … 255 solid) at a world point.
    float BodyValueAt(Vec3 worldPoint) const;
    /// True when the skin over this world point is burnt away.
    bool IsBurnt(Vec3 worldPoint) const;

  private:
    VoxelVolumeComponent* body_ = nullptr;
    PaintableTextureComponent* skin_ = nullptr;
    SphereBrush brush_;
    MaterialPtr skinMaterial_;
    MaterialPtr hullMaterial_;
};

}  // namespace wb::sandbox
