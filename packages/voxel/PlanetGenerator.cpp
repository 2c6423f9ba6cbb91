#include "packages/voxel/PlanetGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "packages/voxel/ParallelFor.h"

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
    // Keeping the top 24 bits makes the integer exact in a float, so the largest result is (2^24 -
    // 1) / 2^24 and rounding can't reach 1.
    float Unit() { return static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24); }  // [0, 1)
};

// Lattice spacing in voxels for the relief, which is evaluated there and interpolated between (it
// bends so slowly that the interpolated hull's normals turn by under a degree at lattice planes).
constexpr int kCoarse = 8;
constexpr int N = VoxelVolume::kChunkSize;
// One more point than there are intervals: 16 voxels give 3 points, at 0, 8 and 16. The last is
// the next chunk's first voxel, so both chunks interpolate towards the same height and the relief
// has no step at the border.
constexpr int kLattice = N / kCoarse + 1;

// Sine by range reduction to [-pi/2, pi/2] and an odd polynomial (error below 1e-6). Our own, so the
// planet is bit-identical whatever the C library, and several times faster than sinf.
float FastSin(float x) {
    constexpr float kInvPi = 0.318309886f;
    constexpr float kPi = 3.14159265f;
    const float q = x * kInvPi;
    // Adding half with the sign of q before truncating rounds to the nearest multiple of pi. Sine
    // changes sign with each odd multiple, hence the negation below: x = 3 gives ki = 1 and r =
    // -0.1416, flipped to 0.1416, whose sine of about 0.1411 is that of 3.
    const int ki = static_cast<int>(q + (q >= 0.0f ? 0.5f : -0.5f));
    const float k = static_cast<float>(ki);
    float r = x - k * kPi;  // in [-pi/2, pi/2]
    if (ki & 1) {
        r = -r;
    }
    const float r2 = r * r;
    return r *
           (1.0f + r2 * (-0.166666546f + r2 * (0.00833216087f + r2 * (-0.000195152956f + r2 * 2.59552e-6f))));
}

// One row of 16 voxels: value = iso + (radius + relief - distance from the centre) * k, clamped.
void WriteRow(uint8_t* dst, const float* h, const float* px, float yz2, float radius, float k) {
#if defined(__SSE2__)
    static_assert(N == 16);
    const __m128 vRadius = _mm_set1_ps(radius);
    const __m128 vK = _mm_set1_ps(k);
    const __m128 vIso = _mm_set1_ps(kVoxelIso);
    const __m128 vYz = _mm_set1_ps(yz2);
    const __m128 vMax = _mm_set1_ps(255.0f);
    const __m128 vHalf = _mm_set1_ps(0.5f);
    __m128i q[4];
    for (int i = 0; i < 4; ++i) {
        const __m128 x = _mm_loadu_ps(px + 4 * i);
        const __m128 d = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(x, x), vYz));
        const __m128 s = _mm_sub_ps(_mm_add_ps(vRadius, _mm_loadu_ps(h + 4 * i)), d);
        __m128 v = _mm_add_ps(vIso, _mm_mul_ps(s, vK));
        // The clamp comes before the added half, so the truncating conversion rounds to nearest
        // and the top value, 255.5, still becomes 255. Both branches use this order and the same
        // sequence of sums; keep them in step so that they agree.
        v = _mm_add_ps(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), vMax), vHalf);
        q[i] = _mm_cvttps_epi32(v);
    }
    // The values already lie in 0 to 255, so the saturating packs only narrow them and keep their
    // order.
    const __m128i lo = _mm_packs_epi32(q[0], q[1]);
    const __m128i hi = _mm_packs_epi32(q[2], q[3]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(lo, hi));
#else
    for (int x = 0; x < N; ++x) {
        const float s = (radius + h[x]) - std::sqrt(px[x] * px[x] + yz2);
        const float v = kVoxelIso + s * k;
        dst[x] = static_cast<uint8_t>(std::min(std::max(v, 0.0f), 255.0f) + 0.5f);
    }
#endif
}

}  // namespace

PlanetGenerator::PlanetGenerator(PlanetGeneratorSettings settings) : settings_(settings) {
    SplitMix rng{settings_.seed * 0x2545F4914F6CDD1Dull + 1};
    float amplitude = 1.0f;
    float total = 0.0f;
    // The order of the draws (z, angle, frequency, phase) is part of what a seed means: adding,
    // removing or moving one changes the planets that existing seeds give.
    for (int i = 0; i < kWaves; ++i) {
        // Uniform random axis on the sphere.
        const float z = 2.0f * rng.Unit() - 1.0f;
        const float phi = 6.2831853f * rng.Unit();
        // With z uniform in [-1, 1), a circle of this radius makes the axis uniform over the
        // sphere. The max keeps rounding from passing a negative number to the root.
        const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        waveAxis_[i] = Vec3(r * std::cos(phi), r * std::sin(phi), z);
        waveFrequency_[i] =
            settings_.reliefFrequency * (0.6f + 0.35f * static_cast<float>(i)) * (0.8f + 0.4f * rng.Unit());
        wavePhase_[i] = 6.2831853f * rng.Unit();
        waveAmplitude_[i] = amplitude;
        total += amplitude;
        amplitude *= 0.7f;
    }
    // Scales the amplitudes to add up to reliefAmplitude, so the sum of sines can't exceed it and
    // reliefBound_ holds. The raw ones, 1, 0.7, 0.49 and so on, total about 2.94, so a setting of
    // 0.3 gives the first wave about 0.102.
    for (float& a : waveAmplitude_) {
        a *= settings_.reliefAmplitude / total;
    }
    reliefBound_ = settings_.reliefAmplitude;
}

float PlanetGenerator::Relief(Vec3 direction) const {
    float h = 0.0f;
    for (int i = 0; i < kWaves; ++i) {
        h += waveAmplitude_[i] *
             FastSin(waveFrequency_[i] * glm::dot(direction, waveAxis_[i]) + wavePhase_[i]);
    }
    return h;
}

// Measured along the ray from the centre, so on a slope it is larger than the distance to the
// nearest surface point. The centre has no direction to normalise and returns the plain radius.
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

    // A chunk whose distances from the centre keep it clear of the surface whatever the relief is uniform.
    const auto clearOf = [&](glm::ivec3 chunk) -> std::optional<uint8_t> {
        const Vec3 lo = volume.VoxelCentre(Vec3(chunk * N));
        const Vec3 hi = volume.VoxelCentre(Vec3(chunk * N + (N - 1)));
        const float rMin = glm::length(glm::clamp(Vec3(0.0f), lo, hi));
        const float rMax = glm::length(glm::max(glm::abs(lo), glm::abs(hi)));
        if (radius + bound - rMin < -halfRamp) {
            return kVoxelEmpty;
        }
        if (radius - bound - rMax > halfRamp) {
            return kVoxelSolid;
        }
        return std::nullopt;
    };
    // The relief on a coarse lattice (it changes slowly), worked out once for each lattice point that a
    // chunk near the surface uses: neighbouring chunks share their border points.
    const int chunks = volume.ChunksPerAxis();
    const int points = chunks * (kLattice - 1) + 1;
    const auto pointIndex = [points](glm::ivec3 q) {
        return (static_cast<size_t>(q.z) * points + q.y) * points + q.x;
    };
    std::vector<float> lattice(static_cast<size_t>(points) * points * points, 0.0f);
    ParallelFor(points, threads, [&](int, int qz) {
        // The points of this plane that a chunk near the surface has as corners: the chunks of the one
        // or two slices the plane bounds.
        std::vector<uint8_t> wanted(static_cast<size_t>(points) * points, 0);
        for (int cz = std::max(0, (qz - 1) / (kLattice - 1)); cz <= std::min(chunks - 1, qz / (kLattice - 1));
             ++cz) {
            for (int cy = 0; cy < chunks; ++cy) {
                for (int cx = 0; cx < chunks; ++cx) {
                    if (clearOf(glm::ivec3(cx, cy, cz))) {
                        continue;
                    }
                    for (int y = 0; y < kLattice; ++y) {
                        for (int x = 0; x < kLattice; ++x) {
                            const int qy = cy * (kLattice - 1) + y;
                            const int qx = cx * (kLattice - 1) + x;
                            wanted[static_cast<size_t>(qy * points + qx)] = 1;
                        }
                    }
                }
            }
        }
        for (int qy = 0; qy < points; ++qy) {
            for (int qx = 0; qx < points; ++qx) {
                if (wanted[static_cast<size_t>(qy * points + qx)] != 0) {
                    const glm::ivec3 q(qx, qy, qz);
                    const Vec3 p = volume.VoxelCentre(Vec3(q * kCoarse));
                    const float len = glm::length(p);
                    lattice[pointIndex(q)] = len > 1e-6f ? Relief(p / len) : 0.0f;
                }
            }
        }
    });

    volume.FillChunks(
        [&](glm::ivec3 chunk, std::span<uint8_t> out) -> std::optional<uint8_t> {
            if (const std::optional<uint8_t> uniform = clearOf(chunk)) {
                return uniform;
            }
            const Vec3 lo = volume.VoxelCentre(Vec3(chunk * N));
            const Vec3 hi = volume.VoxelCentre(Vec3(chunk * N + (N - 1)));
            const float rMin = glm::length(glm::clamp(Vec3(0.0f), lo, hi));
            const float rMax = glm::length(glm::max(glm::abs(lo), glm::abs(hi)));
            float relief[kLattice][kLattice][kLattice];  // [z][y][x]
            float hMin = 1e30f;
            float hMax = -1e30f;
            for (int z = 0; z < kLattice; ++z) {
                for (int y = 0; y < kLattice; ++y) {
                    for (int x = 0; x < kLattice; ++x) {
                        const float h = lattice[pointIndex(chunk * (kLattice - 1) + glm::ivec3(x, y, z))];
                        relief[z][y][x] = h;
                        hMin = std::min(hMin, h);
                        hMax = std::max(hMax, h);
                    }
                }
            }
            // Interpolation stays between the lattice values, so these bounds hold for every voxel.
            if (radius + hMax - rMin < -halfRamp) {
                return kVoxelEmpty;
            }
            if (radius + hMin - rMax > halfRamp) {
                return kVoxelSolid;
            }
            constexpr float kStep = 1.0f / kCoarse;
            float px[N];
            for (int x = 0; x < N; ++x) {
                px[x] = lo.x + static_cast<float>(x) * cell;
            }
            for (int z = 0; z < N; ++z) {
                const int az = z / kCoarse;
                const float fz = static_cast<float>(z % kCoarse) * kStep;
                const float pz = lo.z + static_cast<float>(z) * cell;
                for (int y = 0; y < N; ++y) {
                    const int ay = y / kCoarse;
                    const float fy = static_cast<float>(y % kCoarse) * kStep;
                    const float py = lo.y + static_cast<float>(y) * cell;
                    float row[kLattice];
                    for (int x = 0; x < kLattice; ++x) {
                        const float a = relief[az][ay][x] + (relief[az][ay + 1][x] - relief[az][ay][x]) * fy;
                        const float b =
                            relief[az + 1][ay][x] + (relief[az + 1][ay + 1][x] - relief[az + 1][ay][x]) * fy;
                        row[x] = a + (b - a) * fz;
                    }
                    uint8_t* dst = out.data() + (z * N + y) * N;
                    // The row's distance range from the centre, and its relief range: skip uniform rows.
                    const float yz2 = py * py + pz * pz;
                    const float nearX = std::clamp(0.0f, lo.x, hi.x);
                    const float rowRMin = std::sqrt(yz2 + nearX * nearX);
                    const float rowRMax = std::sqrt(yz2 + std::max(lo.x * lo.x, hi.x * hi.x));
                    const float rowHMin = *std::min_element(row, row + kLattice);
                    const float rowHMax = *std::max_element(row, row + kLattice);
                    if (radius + rowHMax - rowRMin < -halfRamp) {
                        std::memset(dst, kVoxelEmpty, N);
                        continue;
                    }
                    if (radius + rowHMin - rowRMax > halfRamp) {
                        std::memset(dst, kVoxelSolid, N);
                        continue;
                    }
                    float h[N];
                    for (int ax = 0; ax < kLattice - 1; ++ax) {
                        const float dh = (row[ax + 1] - row[ax]) * kStep;
                        for (int i = 0; i < kCoarse; ++i) {
                            h[ax * kCoarse + i] = row[ax] + dh * static_cast<float>(i);
                        }
                    }
                    WriteRow(dst, h, px, yz2, radius, k);
                }
            }
            return std::nullopt;
        },
        threads);
}

}  // namespace wb
