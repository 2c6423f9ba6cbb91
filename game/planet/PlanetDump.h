#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace wb {

class PaintableTexture;
class VoxelVolume;

/// The planet's part of the state dump: the mode, the planet and weapon chosen, the camera rig, the
/// beam, the launch times, and how much of the body and the skin is left.
class PlanetDump {
  public:
    /// The "planet" section (null while there is no planet manager).
    static nlohmann::json Capture();

    /// Voxels of the volume that are solid (128 or more).
    static int64_t SolidVoxelCount(const VoxelVolume& volume);
    /// Share of the skin's texels that were opaque and are burnt through now (alpha below half).
    static double BurntShare(const PaintableTexture& texture);
};

}  // namespace wb
