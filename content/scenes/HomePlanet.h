#pragma once

namespace wb {

class World;

/// How finely the home planet's voxel body is built: 2^voxelDepth voxels a side (8, the game's, is 256).
/// Tests that need no fine detail build it coarser.
struct HomePlanetSettings {
    int voxelDepth = 8;
};

/// The planet of the home scene: the planet manager, the voxel body with its hull, collider and fake
/// core, the nine surfaces, the camera rig with the game camera and the launch point, the laser beam and
/// the two brushes; and the sky the gameplay screen starts with.
void BuildHomePlanet(World& world, const HomePlanetSettings& settings = {});

}  // namespace wb
