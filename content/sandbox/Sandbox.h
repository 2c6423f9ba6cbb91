#pragma once

namespace wb {

class Engine;

struct SandboxOptions {
    /// The planet body has 2^voxelDepth voxels a side (8: the game's 256; tests use less to be quick).
    int voxelDepth = 8;
    /// Width of the planet's skin in texels (the height is half).
    int skinWidth = 1024;
};

/// Registers the developer sandbox scene ("Sandbox") and loads it: a voxel planet with a painted skin
/// under a nebula sky, a camera that orbits on drag, click to carve, Space for the laser, B to throw a
/// rock, R to reset, F3 for the debug view of rays, sweeps and contacts, P to log the profile.
void BuildSandbox(Engine& engine, SandboxOptions options = {});

}  // namespace wb
