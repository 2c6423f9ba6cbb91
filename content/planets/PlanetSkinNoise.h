#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/Math.h"

/// Noise for the skin painters: gradient noise over 3D space, sampled on the unit sphere so that a skin
/// has no seam and no pinch at its poles.
namespace wb::planets::noise {

inline uint32_t Hash(int x, int y, int z, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343U ^ static_cast<uint32_t>(y) * 0xd8163841U ^
                 static_cast<uint32_t>(z) * 0xcb1ab31fU ^ seed * 0x165667b1U;
    h ^= h >> 15;
    h *= 0x2c1b3c6dU;
    h ^= h >> 12;
    h *= 0x297a2d39U;
    h ^= h >> 15;
    return h;
}

/// A number in [0, 1) from a hash.
inline float Unit(uint32_t h) {
    return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

/// Perlin's improved gradient noise (2002): twelve edge gradients, a quintic fade. About [-1, 1].
inline float Gradient(float x, float y, float z, uint32_t seed) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float fz = std::floor(z);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const int iz = static_cast<int>(fz);
    const float tx = x - fx;
    const float ty = y - fy;
    const float tz = z - fz;
    const auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };
    const auto grad = [seed](int cx, int cy, int cz, float dx, float dy, float dz) {
        switch (Hash(cx, cy, cz, seed) % 12U) {
            case 0:
                return dx + dy;
            case 1:
                return -dx + dy;
            case 2:
                return dx - dy;
            case 3:
                return -dx - dy;
            case 4:
                return dx + dz;
            case 5:
                return -dx + dz;
            case 6:
                return dx - dz;
            case 7:
                return -dx - dz;
            case 8:
                return dy + dz;
            case 9:
                return -dy + dz;
            case 10:
                return dy - dz;
            default:
                return -dy - dz;
        }
    };
    const float u = fade(tx);
    const float v = fade(ty);
    const float w = fade(tz);
    const float x00 = std::lerp(grad(ix, iy, iz, tx, ty, tz), grad(ix + 1, iy, iz, tx - 1, ty, tz), u);
    const float x10 =
        std::lerp(grad(ix, iy + 1, iz, tx, ty - 1, tz), grad(ix + 1, iy + 1, iz, tx - 1, ty - 1, tz), u);
    const float x01 =
        std::lerp(grad(ix, iy, iz + 1, tx, ty, tz - 1), grad(ix + 1, iy, iz + 1, tx - 1, ty, tz - 1), u);
    const float x11 = std::lerp(grad(ix, iy + 1, iz + 1, tx, ty - 1, tz - 1),
                                grad(ix + 1, iy + 1, iz + 1, tx - 1, ty - 1, tz - 1), u);
    return std::lerp(std::lerp(x00, x10, v), std::lerp(x01, x11, v), w);
}

inline float Gradient(Vec3 p, uint32_t seed) {
    return Gradient(p.x, p.y, p.z, seed);
}

/// Fractal sum of `octaves` gradient noises, each at about twice the frequency and half the amplitude of
/// the last; about [-1, 1], mostly within [-0.5, 0.5].
inline float Fbm(Vec3 p, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Gradient(p, seed + static_cast<uint32_t>(i) * 101U);
        // A turn between octaves keeps the lattices of the octaves from lining up.
        p = Vec3(p.y * 2.03f + 1.7f, p.z * 2.03f - 4.1f, p.x * 2.03f + 2.9f);
        amplitude *= gain;
    }
    return sum;
}

/// Fbm whose octaves keep their axes: a stretched input stays stretched (streaks, bands).
inline float FbmAligned(Vec3 p, int octaves, uint32_t seed, float gain = 0.5f) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * Gradient(p, seed + static_cast<uint32_t>(i) * 101U);
        p = p * 2.03f + Vec3(1.7f, -4.1f, 2.9f);
        amplitude *= gain;
    }
    return sum;
}

}  // namespace wb::planets::noise
