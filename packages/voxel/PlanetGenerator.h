#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Math.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

struct PlanetGeneratorSettings {
    float radius = 8.0f;           ///< mean surface radius, in volume units, around the volume's centre
    float reliefAmplitude = 0.3f;  ///< largest height of the hills above (and depth below) the mean radius
    float reliefFrequency = 4.0f;  ///< about how many hills fit around the planet
    float rampCells = 4.0f;        ///< values climb from empty to solid across this many cells
    uint32_t seed = 1;
    bool operator==(const PlanetGeneratorSettings&) const = default;
};

/// Fills a volume with a planet: a sphere with gentle rolling relief whose values ramp across a few
/// cells, so the hull and its gradient normals are smooth rather than terraced. The result depends only
/// on the settings and the volume's size and depth, never on the thread count.
class PlanetGenerator {
  public:
    explicit PlanetGenerator(PlanetGeneratorSettings settings = {});

    const PlanetGeneratorSettings& Settings() const { return settings_; }
    /// Height of the surface above the mean radius in a (unit) direction from the centre.
    float Relief(Vec3 direction) const;
    /// Radius of the surface minus the distance of the volume-frame point from the centre: positive
    /// inside the planet.
    float SurfaceDistance(Vec3 volumePoint) const;

    /// Overwrites every voxel of the volume with the planet. Uses up to `threads` worker threads inside
    /// the call.
    void Generate(VoxelVolume& volume, int threads = 1) const;

  private:
    static constexpr int kWaves = 6;
    PlanetGeneratorSettings settings_;
    std::array<Vec3, kWaves> waveAxis_{};
    std::array<float, kWaves> waveFrequency_{};
    std::array<float, kWaves> wavePhase_{};
    std::array<float, kWaves> waveAmplitude_{};
    float reliefBound_ = 0.0f;  // largest |Relief|
};

}  // namespace wb
