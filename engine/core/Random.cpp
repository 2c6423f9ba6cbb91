/*
 * Generates repeatable pseudo-random numbers and shapes them into ranges and points in or on a
 * unit circle or sphere. Seed expands one 32-bit value into the four state words. The other
 * results are drawn through NextU32, so the order and number of calls decide what follows.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace wb {
namespace {

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

uint32_t SplitMix(uint32_t& state) {
    uint32_t z = (state += 0x9E3779B9u);
    z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
    z = (z ^ (z >> 13)) * 0xC2B2AE35u;
    return z ^ (z >> 16);
}

}  // namespace

void RandomGenerator::Seed(uint32_t seed) {
    uint32_t state = seed;
    // SplitMix maps different states to different words, so at most one of the four is zero; an
    // all-zero state would yield zeros for ever.
    for (auto& s : s_) {
        s = SplitMix(state);
    }
}

uint32_t RandomGenerator::NextU32() {
    const uint32_t result = Rotl(s_[1] * 5u, 7) * 9u;
    const uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 11);
    return result;
}

int RandomGenerator::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    // Widened to 64 bits so that INT_MIN to INT_MAX does not overflow. The multiply and shift
    // scale the draw: for Range(0, 10), 0x80000000 gives 5.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive +
                            static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

float RandomGenerator::Range(float minInclusive, float maxInclusive) {
    // 24 random bits over [0, 1] inclusive of both ends.
    const float t = static_cast<float>(NextU32() >> 8) * (1.0f / 16777215.0f);
    return minInclusive + (maxInclusive - minInclusive) * t;
}

Vec3 RandomGenerator::InsideUnitSphere() {
    // Points of the cube outside the sphere are redrawn, which keeps the density even; about 52%
    // are accepted, so the number of draws varies.
    for (;;) {
        const Vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) {
            return p;
        }
    }
}

Vec2 RandomGenerator::InsideUnitCircle() {
    for (;;) {
        const Vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) {
            return p;
        }
    }
}

Vec3 RandomGenerator::OnUnitSphere() {
    for (;;) {
        const Vec3 p = InsideUnitSphere();
        const float length = glm::length(p);
        if (length > 1e-4f) {
            return p / length;
        }
    }
}

RandomGenerator& Random::Generator() {
    static RandomGenerator generator;
    return generator;
}

}  // namespace wb
