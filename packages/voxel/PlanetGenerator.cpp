#include "packages/voxel/PlanetGenerator.h"

#include <algorithm>
#include <cmath>

namespace wb {
namespace {

// splitmix64: a small generator of our own so that a planet depends only on its seed.
struct SplitMix {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24); }  // [0, 1)
};

// Coarse lattice spacing in voxels: the surface distance is evaluated there and interpolated between,
// which keeps generation cheap; over 4 voxels the distance is all but linear.
constexpr int kCoarse = 4;
constexpr int N = VoxelVolume::kChunkSize;
constexpr int kLattice = N / kCoarse + 1;

}  // namespace

PlanetGenerator::PlanetGenerator(PlanetGeneratorSettings settings) : settings_(settings) {
    SplitMix rng{settings_.seed * 0x2545F4914F6CDD1Dull + 1};
    float amplitude = 1.0f;
    float total = 0.0f;
    for (int i = 0; i < kWaves; ++i) {
        // Uniform random axis on the sphere.
        const float z = 2.0f * rng.Unit() - 1.0f;
        const float phi = 6.2831853f * rng.Unit();
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        waveAxis_[i] = Vec3(r * std::cos(phi), r * std::sin(phi), z);
        waveFrequency_[i] =
            settings_.reliefFrequency * (0.6f + 0.35f * static_cast<float>(i)) * (0.8f + 0.4f * rng.Unit());
        wavePhase_[i] = 6.2831853f * rng.Unit();
        waveAmplitude_[i] = amplitude;
        total += amplitude;
        amplitude *= 0.7f;
    }
    for (float& a : waveAmplitude_) {
        a *= settings_.reliefAmplitude / total;
    }
    reliefBound_ = settings_.reliefAmplitude;
}

float PlanetGenerator::Relief(Vec3 direction) const {
    float h = 0.0f;
    for (int i = 0; i < kWaves; ++i) {
        h += waveAmplitude_[i] *
             std::sin(waveFrequency_[i] * glm::dot(direction, waveAxis_[i]) + wavePhase_[i]);
    }
    return h;
}

float PlanetGenerator::SurfaceDistance(Vec3 p) const {
    const float r = glm::length(p);
    if (r < 1e-6f) {
        return settings_.radius;
    }
    return settings_.radius + Relief(p / r) - r;
}

void PlanetGenerator::Generate(VoxelVolume& volume, int threads) const {
    const float cell = volume.CellSize();
    const float ramp = std::max(0.5f, settings_.rampCells) * cell;
    const float k = 255.0f / ramp;  // value per unit of surface distance
    const float halfRamp = 0.5f * ramp;
    const float bound = reliefBound_;
    const float radius = settings_.radius;

    volume.FillChunks(
        [&](glm::ivec3 chunk, std::span<uint8_t> out) -> std::optional<uint8_t> {
            // The chunk's voxel centres plus the lattice row reaching into the next chunk.
            const Vec3 lo = volume.VoxelCentre(Vec3(chunk * N));
            const Vec3 hi = volume.VoxelCentre(Vec3(chunk * N + N));
            const Vec3 nearest = glm::clamp(Vec3(0.0f), lo, hi);
            const float rMin = glm::length(nearest);
            const Vec3 far = glm::max(glm::abs(lo), glm::abs(hi));
            const float rMax = glm::length(far);
            if (radius + bound - rMin < -halfRamp) {
                return kVoxelEmpty;
            }
            if (radius - bound - rMax > halfRamp) {
                return kVoxelSolid;
            }
            float lattice[kLattice][kLattice][kLattice];  // [z][y][x], as values before clamping
            float vMin = 1e30f;
            float vMax = -1e30f;
            for (int z = 0; z < kLattice; ++z) {
                for (int y = 0; y < kLattice; ++y) {
                    for (int x = 0; x < kLattice; ++x) {
                        const Vec3 p = volume.VoxelCentre(Vec3(chunk * N + glm::ivec3(x, y, z) * kCoarse));
                        const float v = kVoxelIso + SurfaceDistance(p) * k;
                        lattice[z][y][x] = v;
                        vMin = std::min(vMin, v);
                        vMax = std::max(vMax, v);
                    }
                }
            }
            // Interpolation stays between the lattice values, so these bounds hold for every voxel.
            if (vMax < 0.5f) {
                return kVoxelEmpty;
            }
            if (vMin >= 254.5f) {
                return kVoxelSolid;
            }
            constexpr float kStep = 1.0f / kCoarse;
            for (int z = 0; z < N; ++z) {
                const int az = z / kCoarse;
                const float fz = static_cast<float>(z % kCoarse) * kStep;
                for (int y = 0; y < N; ++y) {
                    const int ay = y / kCoarse;
                    const float fy = static_cast<float>(y % kCoarse) * kStep;
                    float row[kLattice];
                    for (int x = 0; x < kLattice; ++x) {
                        const float a =
                            lattice[az][ay][x] + (lattice[az][ay + 1][x] - lattice[az][ay][x]) * fy;
                        const float b = lattice[az + 1][ay][x] +
                                        (lattice[az + 1][ay + 1][x] - lattice[az + 1][ay][x]) * fy;
                        row[x] = a + (b - a) * fz;
                    }
                    uint8_t* dst = out.data() + (z * N + y) * N;
                    for (int x = 0; x < N; ++x) {
                        const int ax = x / kCoarse;
                        const float fx = static_cast<float>(x % kCoarse) * kStep;
                        const float v = row[ax] + (row[ax + 1] - row[ax]) * fx;
                        dst[x] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
                    }
                }
            }
            return std::nullopt;
        },
        threads);
}

}  // namespace wb
