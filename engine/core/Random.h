#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace wb {

/// A small, fast, seedable generator (xoshiro128**).
class RandomGenerator {
  public:
    explicit RandomGenerator(uint32_t seed = 0x5EED1234u) { Seed(seed); }
    void Seed(uint32_t seed);
    uint32_t NextU32();
    /// Uniform in [0, 1).
    float NextFloat01() { return static_cast<float>(NextU32() >> 8) * (1.0f / 16777216.0f); }
    /// Uniform in [min, max) for ints; [min, max] for floats. Equal (or reversed) int bounds give min.
    int Range(int minInclusive, int maxExclusive);
    float Range(float minInclusive, float maxInclusive);
    Vec3 InsideUnitSphere();
    Vec2 InsideUnitCircle();
    Vec3 OnUnitSphere();

  private:
    uint32_t s_[4]{};
};

/// The engine-wide generator; tests set its seed.
class Random {
  public:
    static void InitState(uint32_t seed) { Generator().Seed(seed); }
    static int Range(int minInclusive, int maxExclusive) {
        return Generator().Range(minInclusive, maxExclusive);
    }
    static float Range(float minInclusive, float maxInclusive) {
        return Generator().Range(minInclusive, maxInclusive);
    }
    static float Value() { return Generator().Range(0.0f, 1.0f); }
    static Vec3 InsideUnitSphere() { return Generator().InsideUnitSphere(); }
    static Vec2 InsideUnitCircle() { return Generator().InsideUnitCircle(); }
    static Vec3 OnUnitSphere() { return Generator().OnUnitSphere(); }
    static RandomGenerator& Generator();
};

}  // namespace wb
