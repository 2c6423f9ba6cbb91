#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "engine/core/Math.h"

namespace wb::test {

/// FNV-1a 64 over integers, for golden hashes that pin what a run produces. Floats go in quantised
/// (rounded to a fixed fraction of a unit) so that a hash means the same in every build; feed values in a
/// fixed order (chunk by chunk, body by body), never in the order worker threads finish.
class GoldenHash {
  public:
    /// The eight bytes of `value`, lowest first.
    void Add(int64_t value) {
        auto bits = static_cast<uint64_t>(value);
        for (int i = 0; i < 8; ++i) {
            AddByte(static_cast<uint8_t>(bits & 0xffu));
            bits >>= 8;
        }
    }
    void Add(std::span<const uint8_t> bytes) {
        for (const uint8_t b : bytes) {
            AddByte(b);
        }
    }
    /// `value` rounded to the nearest 1/`stepsPerUnit`.
    void Add(float value, float stepsPerUnit) {
        Add(std::llround(static_cast<double>(value) * stepsPerUnit));
    }
    void Add(Vec3 value, float stepsPerUnit) {
        for (int i = 0; i < 3; ++i) {
            Add(value[i], stepsPerUnit);
        }
    }
    void Add(Quat value, float stepsPerUnit) {
        for (int i = 0; i < 4; ++i) {
            Add(value[i], stepsPerUnit);
        }
    }

    uint64_t Value() const { return hash_; }

  private:
    void AddByte(uint8_t b) {
        hash_ ^= b;
        hash_ *= 0x100000001b3ull;
    }
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

/// Positions to 1/1024 of a unit, directions (normals, rotations) to 1/256.
inline constexpr float kPositionSteps = 1024.0f;
inline constexpr float kDirectionSteps = 256.0f;

/// A hash as sixteen hex digits, so that a failed expectation prints the value to pin.
inline std::string HexHash(uint64_t value) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace wb::test
