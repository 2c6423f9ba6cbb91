#pragma once

// How the volume's source files read samples: the solid bits of a row, the eight corners of a cell and the
// trilinear value inside it. Shared by those files only; not part of the package's interface.

#include <array>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/Math.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

/// One bit per sample of a row of kChunkSize (bit x): set when the sample is solid, which is exactly when
/// its top bit is set.
inline uint32_t SolidBits(const uint8_t* row) {
#if defined(__SSE2__)
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))));
#else
    uint32_t bits = 0;
    for (int x = 0; x < VoxelVolume::kChunkSize; ++x) {
        bits |= static_cast<uint32_t>(row[x] >> 7) << x;
    }
    return bits;
#endif
}

/// The corners of the cell whose first corner is at `b` in a chunk's dense data (x fastest: corner k sits
/// at (k & 1, (k >> 1) & 1, (k >> 2) & 1)); the other seven must lie in the same chunk.
inline std::array<float, 8> CellCornerValues(const uint8_t* b) {
    constexpr int N = VoxelVolume::kChunkSize;
    return {static_cast<float>(b[0]),         static_cast<float>(b[1]),
            static_cast<float>(b[N]),         static_cast<float>(b[N + 1]),
            static_cast<float>(b[N * N]),     static_cast<float>(b[N * N + 1]),
            static_cast<float>(b[N * N + N]), static_cast<float>(b[N * N + N + 1])};
}

/// The trilinear value at `f` in [0, 1]^3 inside a cell with corners `c` (ordered as above).
inline float Trilinear(const std::array<float, 8>& c, Vec3 f) {
    const float x00 = c[0] + (c[1] - c[0]) * f.x;
    const float x10 = c[2] + (c[3] - c[2]) * f.x;
    const float x01 = c[4] + (c[5] - c[4]) * f.x;
    const float x11 = c[6] + (c[7] - c[6]) * f.x;
    const float y0 = x00 + (x10 - x00) * f.y;
    const float y1 = x01 + (x11 - x01) * f.y;
    return y0 + (y1 - y0) * f.z;
}

}  // namespace wb
