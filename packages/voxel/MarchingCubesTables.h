#pragma once

#include <array>
#include <cstdint>

namespace wb::mc {

// Cube corner i sits at (i & 1, (i >> 1) & 1, (i >> 2) & 1). Edge e runs along axis e / 4 from the
// corner whose bit for that axis is 0; EdgeOrigin gives that corner's offset.
struct Edge {
    uint8_t axis;
    uint8_t origin;  // corner index of the lower end
};

inline constexpr int kMaxTriangles = 12;

struct Case {
    uint8_t triangleCount = 0;
    std::array<uint8_t, kMaxTriangles * 3> edges{};
};

/// The 12 cube edges.
const std::array<Edge, 12>& Edges();
/// Triangles for each of the 256 inside/outside corner patterns (bit i set: corner i is solid). Built
/// once from a rule on each face (an ambiguous face always keeps its two solid corners apart), so two
/// cells sharing a face always cut it the same way and the surface has no holes. Triangles are wound
/// so that (b - a) x (c - a) points out of the solid.
const std::array<Case, 256>& Cases();

}  // namespace wb::mc
