#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "../../engine/prefs/TempDataFolder.h"
#include "EngineFixture.h"
#include "engine/core/Math.h"
#include "game/core/GameTypes.h"

namespace wb {
class Node;
class PlanetMgr;
class VoxelVolume;
}  // namespace wb

namespace wb::test {

/// A phone-shaped headless screen.
HeadlessSettings PlanetScreen(PlatformId platform = PlatformId::Desktop);

/// The real game on the home scene, with the planet's voxel body built at `voxelDepth` (8 is the game's;
/// coarser is quicker where a case needs no fine voxels). Input helpers send the primary pointer through
/// the platform and step one frame.
class PlanetScene : public EngineFixture {
  protected:
    explicit PlanetScene(HeadlessSettings settings = PlanetScreen(), int voxelDepth = 8);

    /// Loads Home and runs its first frame: the game manager's start-up, then the planet's home mode.
    void StartHome();
    /// Steps until the start-up panel, which takes every press over the first frames of Home, is away.
    void PassStartUpPanel();
    /// Home, then gameplay on `planet` the way the play button enters it, and one more frame.
    void StartGameplay(PlanetType planet = PlanetType::Earth);

    PlanetMgr& planet();
    Node& surface(int index);
    Node& rig();
    Node& pitch();
    Node& cameraNode();
    VoxelVolume& volume();

    /// Pixel position of a world point on the game camera's screen.
    Vec2 ScreenOf(Vec3 world);
    /// A pixel well on the planet, and one beside it (where the aim ray meets nothing).
    Vec2 OnPlanet();
    Vec2 BesidePlanet();

    void Press(Vec2 pixel);
    void Move(Vec2 pixel);
    void Release(Vec2 pixel);
    /// The fingers down from this frame on (an empty list lifts them all), as a phone reports them.
    void Touches(std::initializer_list<std::pair<int, Vec2>> fingers);

    /// The voxel value at the cell nearest a world point.
    uint8_t VoxelAt(Vec3 world);
    /// A hash of every voxel value of the body.
    uint64_t VolumeHash();
    /// Whether the skin texel under a world point (seen from the surface's centre) differs from its
    /// unpainted original.
    bool IsPainted(Node& skin, Vec3 world);

    /// Yaw and pitch of the rig, in degrees (pitch in [-90, 270), yaw in [0, 360)).
    float Yaw();
    float Pitch();

    TempDataFolder data;
};

}  // namespace wb::test
