/*
 * Builds the triangle table that marching cubes looks up by which of a cell's eight corners are
 * solid. The edge list comes first, since faces and cases name crossings by edge number. For each
 * pattern the six faces are walked to link crossed edges into directed segments, the segments are
 * followed into closed loops, and the loops are cut into triangle fans. A last pass settles the
 * winding of the whole table from one simple case. Both tables live in function-local statics, so
 * the first call pays for the build and later calls return the same object.
 */
#include "packages/voxel/MarchingCubesTables.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Assert.h"
#include "engine/core/Math.h"

namespace wb::mc {
namespace {

Vec3 CornerPos(int c) {
    return Vec3(c & 1, (c >> 1) & 1, (c >> 2) & 1);
}

// Going axis by axis and keeping the corners whose bit on that axis is clear yields four edges per
// axis. Axis 1, for instance, gets edges 4 to 7, from corners 0, 1, 4 and 5.
std::array<Edge, 12> BuildEdges() {
    std::array<Edge, 12> edges{};
    int e = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (int c = 0; c < 8; ++c) {
            if ((c >> axis) & 1) {
                continue;
            }
            edges[e++] = Edge{static_cast<uint8_t>(axis), static_cast<uint8_t>(c)};
        }
    }
    return edges;
}

// Neighbouring corners differ in one bit, which names the axis, and the smaller index is the end
// with that bit clear. Corners 3 and 1 give diff 2 and lo 1, hence edge 5. A diagonal pair matches
// nothing and gives -1, so callers must pass the two ends of one edge.
int EdgeBetween(const std::array<Edge, 12>& edges, int a, int b) {
    const int lo = std::min(a, b);
    const int diff = a ^ b;
    for (int e = 0; e < 12; ++e) {
        if (edges[e].origin == lo && (1 << edges[e].axis) == diff) {
            return e;
        }
    }
    return -1;
}

struct Face {
    std::array<int, 4> corners;  // counter-clockwise seen from outside the cube
};

std::array<Face, 6> BuildFaces() {
    std::array<Face, 6> faces{};
    int f = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            Vec3 normal(0.0f);
            normal[axis] = side ? 1.0f : -1.0f;
            std::vector<int> cs;
            for (int c = 0; c < 8; ++c) {
                if (((c >> axis) & 1) == side) {
                    cs.push_back(c);
                }
            }
            const Vec3 centre =
                0.25f * (CornerPos(cs[0]) + CornerPos(cs[1]) + CornerPos(cs[2]) + CornerPos(cs[3]));
            const Vec3 u = CornerPos(cs[0]) - centre;
            const Vec3 v = glm::cross(normal, u);  // u, v, normal right-handed: angle grows counter-clockwise
            // Only the cyclic order counts: the corner opposite cs[0] may sort first or last, at
            // -pi or pi, and the walk around the face stays the same.
            std::sort(cs.begin(), cs.end(), [&](int a, int b) {
                const Vec3 pa = CornerPos(a) - centre;
                const Vec3 pb = CornerPos(b) - centre;
                return std::atan2(glm::dot(pa, v), glm::dot(pa, u)) <
                       std::atan2(glm::dot(pb, v), glm::dot(pb, u));
            });
            faces[f++] = Face{{cs[0], cs[1], cs[2], cs[3]}};
        }
    }
    return faces;
}

std::array<Case, 256> BuildCases() {
    const auto& edges = Edges();
    const auto faces = BuildFaces();
    // Faces each edge lies on, to keep fan diagonals off the cube's faces (a diagonal on a face could be
    // repeated by the neighbouring cell and give an edge four triangles).
    std::array<unsigned, 12> edgeFaces{};
    for (int f = 0; f < 6; ++f) {
        for (int k = 0; k < 4; ++k) {
            const int e = EdgeBetween(edges, faces[f].corners[k], faces[f].corners[(k + 1) % 4]);
            edgeFaces[e] |= 1u << f;
        }
    }

    std::array<Case, 256> cases{};
    std::vector<std::array<int, 3>> tris;
    for (int config = 0; config < 256; ++config) {
        auto solid = [&](int c) { return ((config >> c) & 1) != 0; };
        // next[e] is the crossed edge that follows e on the surface's outline, or -1. The two
        // faces sharing an edge walk it in opposite directions, so it is entering on one and
        // leaving on the other. That gives it one successor and one predecessor, which is what
        // closes the loops.
        std::array<int, 12> next;
        next.fill(-1);
        for (const Face& face : faces) {
            // Crossings in counter-clockwise order; an entering one (empty → solid) pairs with the next
            // crossing, which leaves the solid again. The segment runs from that leaving crossing back to
            // the entering one, so the solid lies to its left.
            std::array<int, 4> crossEdge{};
            std::array<bool, 4> entering{};
            int n = 0;
            for (int k = 0; k < 4; ++k) {
                const int a = face.corners[k];
                const int b = face.corners[(k + 1) % 4];
                if (solid(a) != solid(b)) {
                    crossEdge[n] = EdgeBetween(edges, a, b);
                    entering[n] = solid(b);
                    ++n;
                }
            }
            for (int i = 0; i < n; ++i) {
                if (entering[i]) {
                    // Crossings alternate between entering and leaving, so n is 0, 2 or 4 and the
                    // one after an entering crossing always leaves.
                    const int leave = crossEdge[(i + 1) % n];
                    Expect(next[leave] == -1, "marching cubes table: an edge starts two segments");
                    next[leave] = crossEdge[i];
                }
            }
        }
        tris.clear();
        std::array<bool, 12> used{};
        // A pattern can hold several loops: with only corners 0 and 7 solid there are two separate
        // triangles.
        for (int start = 0; start < 12; ++start) {
            if (next[start] < 0 || used[start]) {
                continue;
            }
            std::vector<int> loop;
            for (int e = start; !used[e]; e = next[e]) {
                used[e] = true;
                loop.push_back(e);
                Expect(next[e] >= 0, "marching cubes table: an open loop");
            }
            const int n = static_cast<int>(loop.size());
            int fanStart = 0;
            for (int s = 0; s < n; ++s) {
                bool ok = true;
                // Offsets 2 to n - 2 are the far ends of the diagonals of a fan from s; offsets 1
                // and n - 1 are sides of the loop, which lie on faces anyway. A loop of three has
                // no diagonals, so its first start passes.
                for (int j = 2; j <= n - 2; ++j) {
                    if (edgeFaces[loop[s]] & edgeFaces[loop[(s + j) % n]]) {
                        ok = false;
                    }
                }
                if (ok) {
                    fanStart = s;
                    break;
                }
            }
            for (int j = 1; j + 1 < n; ++j) {
                tris.push_back({loop[fanStart], loop[(fanStart + j) % n], loop[(fanStart + j + 1) % n]});
            }
        }
        Expect(tris.size() <= kMaxTriangles, "marching cubes table: too many triangles");
        Case& out = cases[config];
        out.triangleCount = static_cast<uint8_t>(tris.size());
        for (size_t t = 0; t < tris.size(); ++t) {
            for (int k = 0; k < 3; ++k) {
                out.edges[t * 3 + k] = static_cast<uint8_t>(tris[t][k]);
            }
        }
    }

    // Orient: with only corner 0 solid, the triangle must face away from it.
    auto mid = [&](int e) {
        return CornerPos(edges[e].origin) +
               0.5f * Vec3(edges[e].axis == 0, edges[e].axis == 1, edges[e].axis == 2);
    };
    const Case& one = cases[1];
    const Vec3 a = mid(one.edges[0]);
    const Vec3 b = mid(one.edges[1]);
    const Vec3 c = mid(one.edges[2]);
    // The same rule linked every loop, so one triangle decides for all 256 cases. Case 1 comes out
    // as edges 0, 8, 4, whose midpoints give the cross product (-0.25, -0.25, -0.25) and a dot
    // product of -0.75, so the swap runs and leaves 0, 4, 8.
    if (glm::dot(glm::cross(b - a, c - a), Vec3(1.0f)) < 0.0f) {
        for (Case& cs : cases) {
            for (int t = 0; t < cs.triangleCount; ++t) {
                std::swap(cs.edges[t * 3 + 1], cs.edges[t * 3 + 2]);
            }
        }
    }
    return cases;
}

}  // namespace

const std::array<Edge, 12>& Edges() {
    static const std::array<Edge, 12> edges = BuildEdges();
    return edges;
}

const std::array<Case, 256>& Cases() {
    static const std::array<Case, 256> cases = BuildCases();
    return cases;
}

}  // namespace wb::mc
