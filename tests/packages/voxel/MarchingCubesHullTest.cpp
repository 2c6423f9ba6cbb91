#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <tuple>
#include <vector>

#include "engine/core/Random.h"
#include "packages/voxel/MarchingCubesHull.h"
#include "packages/voxel/MarchingCubesTables.h"
#include "packages/voxel/PlanetGenerator.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;

struct EdgeReport {
    size_t edges = 0;
    size_t open = 0;     // used by one triangle: a crack
    size_t crowded = 0;  // used by three or more
    size_t flipped = 0;  // a triangle shared edge in the same direction twice: inconsistent winding
};

// Welds every chunk's vertices by exact position (border vertices are computed identically by both
// chunks) and counts how many triangles use each edge.
EdgeReport CheckClosed(const MarchingCubesHull& hull) {
    auto key = [](Vec3 p) {
        uint32_t b[3];
        std::memcpy(b, &p, sizeof b);
        return std::tuple<uint32_t, uint32_t, uint32_t>(b[0], b[1], b[2]);
    };
    std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> ids;
    std::map<std::pair<uint32_t, uint32_t>, int> directed;
    for (const HullChunkMesh& mesh : hull.Chunks()) {
        std::vector<uint32_t> local(mesh.positions.size());
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            local[i] = ids.emplace(key(mesh.positions[i]), static_cast<uint32_t>(ids.size())).first->second;
        }
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            for (int k = 0; k < 3; ++k) {
                const uint32_t a = local[mesh.indices[t + k]];
                const uint32_t b = local[mesh.indices[t + (k + 1) % 3]];
                ++directed[{a, b}];
            }
        }
    }
    EdgeReport report;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    for (const auto& [edge, count] : directed) {
        const auto undirected = std::minmax(edge.first, edge.second);
        if (!seen.insert(undirected).second) {
            continue;
        }
        const auto reverse = directed.find({edge.second, edge.first});
        const int back = reverse == directed.end() ? 0 : reverse->second;
        const int total = count + back;
        ++report.edges;
        report.open += total == 1;
        report.crowded += total > 2;
        report.flipped += total == 2 && back != 1;
    }
    return report;
}

TEST(MarchingCubesTables, EveryCaseIsClosedAndOriented) {
    // Within a cell, a segment between two vertices is either on a cube face (the boundary shared with
    // the neighbour, used once) or inside the cell (used twice, in opposite directions).
    const auto& cases = mc::Cases();
    const auto& edges = mc::Edges();
    auto faces = [&](int e) {
        // Bit f * 2 + side: the cube edge lies on face (axis f, side).
        unsigned bits = 0;
        for (int f = 0; f < 3; ++f) {
            if (f == edges[e].axis) {
                continue;
            }
            bits |= 1u << (f * 2 + ((edges[e].origin >> f) & 1));
        }
        return bits;
    };
    EXPECT_EQ(cases[0].triangleCount, 0);
    EXPECT_EQ(cases[255].triangleCount, 0);
    for (int config = 1; config < 255; ++config) {
        const mc::Case& c = cases[config];
        ASSERT_GT(c.triangleCount, 0) << config;
        std::map<std::pair<int, int>, int> directed;
        for (int t = 0; t < c.triangleCount; ++t) {
            for (int k = 0; k < 3; ++k) {
                ++directed[{c.edges[t * 3 + k], c.edges[t * 3 + (k + 1) % 3]}];
            }
        }
        for (const auto& [edge, count] : directed) {
            const int back =
                directed.count({edge.second, edge.first}) ? directed.at({edge.second, edge.first}) : 0;
            EXPECT_EQ(count, 1) << config;
            if (back == 0) {
                EXPECT_NE(faces(edge.first) & faces(edge.second), 0u)
                    << "an open edge inside cell " << config;
            }
        }
        // Vertices sit on edges whose ends differ.
        for (int k = 0; k < c.triangleCount * 3; ++k) {
            const mc::Edge e = edges[c.edges[k]];
            const bool a = (config >> e.origin) & 1;
            const bool b = (config >> (e.origin | (1 << e.axis))) & 1;
            EXPECT_NE(a, b) << config;
        }
    }
}

TEST(MarchingCubesHull, PlanetHullIsClosedWithOutwardNormals) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
    PlanetGenerator().Generate(volume, 2);
    MarchingCubesHull hull;
    hull.Update(volume, 2);
    ASSERT_GT(hull.TriangleCount(), 1000u);
    const EdgeReport r = CheckClosed(hull);
    EXPECT_EQ(r.open, 0u);
    EXPECT_EQ(r.crowded, 0u);
    EXPECT_EQ(r.flipped, 0u);
    size_t inward = 0;
    size_t badWinding = 0;
    for (const HullChunkMesh& mesh : hull.Chunks()) {
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            EXPECT_NEAR(glm::length(mesh.normals[i]), 1.0f, 1e-4f);
            inward += glm::dot(mesh.normals[i], glm::normalize(mesh.positions[i])) < 0.9f;
        }
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const Vec3 a = mesh.positions[mesh.indices[t]];
            const Vec3 n =
                glm::cross(mesh.positions[mesh.indices[t + 1]] - a, mesh.positions[mesh.indices[t + 2]] - a);
            badWinding += glm::dot(n, a) < 0.0f;
        }
    }
    EXPECT_EQ(inward, 0u);
    EXPECT_EQ(badWinding, 0u);
}

TEST(MarchingCubesHull, CarveAcrossChunkCornerStaysClosed) {
    struct Case {
        int depth;
        VoxelModifyMode mode;
        float radius;
    };
    for (const Case c : {Case{6, VoxelModifyMode::Set, 2.0f}, Case{8, VoxelModifyMode::Set, 1.6f},
                         Case{6, VoxelModifyMode::Subtractive, 2.5f}}) {
        VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
        PlanetGenerator().Generate(volume, 2);
        MarchingCubesHull hull;
        hull.Update(volume, 2);
        // A corner shared by eight chunks, just under the surface.
        const Vec3 corner = volume.VoxelCentre(Vec3(48.0f, 48.0f, 32.0f) - 0.5f);
        for (int i = 0; i < 12; ++i) {  // several subtractive passes dig right through
            volume.ModifySphere(corner, kIdentity, c.radius, c.depth, 15, c.mode);
        }
        EXPECT_GE(hull.Update(volume, 1), 8);
        const EdgeReport r = CheckClosed(hull);
        EXPECT_EQ(r.open, 0u) << "depth " << c.depth;
        EXPECT_EQ(r.crowded, 0u) << "depth " << c.depth;
        EXPECT_EQ(r.flipped, 0u) << "depth " << c.depth;
    }
}

// A carved planet's chunks hold crater walls and tunnels that face every way, and with coarse levels
// skirts that face along the axes: a part the renderer would skip for facing away from an eye must
// have no triangle facing it, from eyes all around.
TEST(MarchingCubesHull, PartBoundsAndNormalConesHoldEveryTriangle) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
    PlanetGenerator(PlanetGeneratorSettings{.reliefAmplitude = 0.12f}).Generate(volume, 2);
    volume.ModifySphere(Vec3(0.0f, 0.0f, -8.0f), kIdentity, 2.5f, 6, 15, VoxelModifyMode::Set);
    for (float x = -9.0f; x <= 9.0f; x += 0.5f) {  // a tunnel right through
        volume.ModifySphere(Vec3(x, 2.0f, 1.0f), kIdentity, 0.8f, 7, 15, VoxelModifyMode::Set);
    }
    for (const int maxLevel : {0, kMaxHullLevel}) {
        MarchingCubesHull hull;
        hull.SetLod({.maxLevel = maxLevel});
        hull.Update(volume, 2);
        int skipped = 0;
        int tested = 0;
        for (const HullChunkMesh& mesh : hull.Chunks()) {
            int next = 0;  // the parts cover the indices in order
            for (const HullMeshPart& part : mesh.parts) {
                ASSERT_EQ(part.indexFirst, next);
                next += part.indexCount;
                // Exactly the bounds of the part's corners and the engine's cone of its triangles.
                const std::span<const uint32_t> indices(mesh.indices.data() + part.indexFirst,
                                                        static_cast<size_t>(part.indexCount));
                Vec3 lo(std::numeric_limits<float>::max());
                Vec3 hi(std::numeric_limits<float>::lowest());
                for (const uint32_t i : indices) {
                    lo = glm::min(lo, mesh.positions[i]);
                    hi = glm::max(hi, mesh.positions[i]);
                }
                ASSERT_EQ(part.boundsMin, lo);
                ASSERT_EQ(part.boundsMax, hi);
                const NormalCone cone = TriangleNormalCone(mesh.positions, indices);
                ASSERT_EQ(part.normals.axis, cone.axis);
                ASSERT_EQ(part.normals.sinHalfAngle, cone.sinHalfAngle);
                const Vec3 centre = 0.5f * (part.boundsMin + part.boundsMax);
                const float radius = 0.5f * glm::length(part.boundsMax - part.boundsMin);
                for (int e = 0; e < 16; ++e) {
                    // Eyes on a ring around the planet at the game's distance and close in.
                    const float angle = 0.3927f * static_cast<float>(e);
                    const Vec3 eye =
                        Vec3(std::sin(angle), 0.3f, std::cos(angle)) * (e % 2 == 0 ? 41.0f : 12.0f);
                    ++tested;
                    if (!FacesAwayFrom(part.normals, centre, radius, eye)) {
                        continue;
                    }
                    ++skipped;
                    for (int t = part.indexFirst; t < part.indexFirst + part.indexCount; t += 3) {
                        const Vec3 a = mesh.positions[mesh.indices[t]];
                        ASSERT_TRUE(glm::all(glm::lessThanEqual(part.boundsMin, a)) &&
                                    glm::all(glm::lessThanEqual(a, part.boundsMax)));
                        const Vec3 n = glm::cross(mesh.positions[mesh.indices[t + 1]] - a,
                                                  mesh.positions[mesh.indices[t + 2]] - a);
                        ASSERT_LT(glm::dot(n, eye - a), 0.0f) << "a skipped part shows a front face";
                    }
                }
            }
            ASSERT_EQ(next, static_cast<int>(mesh.indices.size()));
        }
        // About half of a sphere faces away from any eye; the carved chunks keep a share visible.
        EXPECT_GT(skipped, tested / 3) << "levels up to " << maxLevel;
    }
}

// Ray against triangle (Moller and Trumbore): distance along the unit direction, or a negative value.
float RayTriangle(Vec3 origin, Vec3 direction, Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    const Vec3 p = glm::cross(direction, ac);
    const float det = glm::dot(ab, p);
    if (std::abs(det) < 1e-12f) {
        return -1.0f;
    }
    const Vec3 s = origin - a;
    const float u = glm::dot(s, p) / det;
    const Vec3 q = glm::cross(s, ab);
    const float v = glm::dot(direction, q) / det;
    if (u < 0.0f || v < 0.0f || u + v > 1.0f) {
        return -1.0f;
    }
    return glm::dot(ac, q) / det;
}

// Smooth ground goes coarse: far fewer triangles, close to the full-detail surface; a crater and a
// tunnel keep full detail where they are, and the full-detail hull is what level 0 always gave.
TEST(MarchingCubesHull, SmoothGroundIsCoarseAndCarvesKeepFullDetail) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
    PlanetGenerator(PlanetGeneratorSettings{.reliefAmplitude = 0.12f}).Generate(volume, 4);
    MarchingCubesHull full;
    full.Update(volume, 4);
    MarchingCubesHull coarse;
    coarse.SetLod({.maxLevel = kMaxHullLevel});
    coarse.Update(volume, 4);
    EXPECT_LT(coarse.TriangleCount() * 3, full.TriangleCount());
    float worst = 0.0f;
    for (const HullChunkMesh& mesh : coarse.Chunks()) {
        if (mesh.Empty()) {
            continue;
        }
        EXPECT_GE(mesh.level, 1) << "a smooth chunk kept full detail";
        // The surface's own vertices (skirts hang below it on purpose).
        for (int i = 0; i < mesh.parts.front().indexCount; i += 97) {
            worst = std::max(worst, full.DistanceTo(volume, mesh.positions[mesh.indices[i]]));
        }
    }
    EXPECT_LT(worst, 0.2f * volume.CellSize());

    const Vec3 crater(0.0f, 0.0f, -8.0f);
    volume.ModifySphere(crater, kIdentity, 1.5f, 6, 15, VoxelModifyMode::Set);
    const int meshed = coarse.Update(volume, 4);
    const glm::ivec3 c = glm::ivec3(glm::floor(volume.VoxelIndexOf(crater) / static_cast<float>(N)));
    EXPECT_EQ(coarse.Chunk(volume.ChunkIndex(c.x, c.y, c.z)).level, 0);
    EXPECT_LT(meshed, 40) << "the crater's chunks and their neighbours, not the planet";
    MarchingCubesHull reference;
    reference.Update(volume, 4);
    for (size_t i = 0; i < coarse.Chunks().size(); ++i) {
        if (coarse.Chunks()[i].level == 0 && !coarse.Chunks()[i].Empty()) {
            ASSERT_GE(coarse.Chunks()[i].positions.size(), reference.Chunks()[i].positions.size());
            ASSERT_TRUE(std::equal(reference.Chunks()[i].indices.begin(), reference.Chunks()[i].indices.end(),
                                   coarse.Chunks()[i].indices.begin()))
                << "full detail differs from the hull without levels";
        }
    }
}

// Where levels meet, the skirts leave no gap: rays from outside aimed at the seams always meet a face
// that looks back at them before anything else (through a gap they would meet the far side's inner
// faces, or nothing).
TEST(MarchingCubesHull, SeamsBetweenLevelsLetNoRayThrough) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
    PlanetGenerator(PlanetGeneratorSettings{.reliefAmplitude = 0.12f}).Generate(volume, 2);
    for (const Vec3 centre : {Vec3(0.0f, 0.0f, -8.0f), Vec3(5.7f, 5.7f, 0.0f), Vec3(0.0f, -8.0f, 0.5f)}) {
        volume.ModifySphere(centre, kIdentity, 1.2f, 6, 15, VoxelModifyMode::Set);
    }
    MarchingCubesHull hull;
    hull.SetLod({.maxLevel = 1});
    hull.Update(volume, 2);
    RandomGenerator random(3);
    int rays = 0;
    for (const HullChunkMesh& mesh : hull.Chunks()) {
        for (size_t p = 1; p < mesh.parts.size(); ++p) {  // the skirts: their first corners are on a seam
            const HullMeshPart& skirt = mesh.parts[p];
            for (int t = skirt.indexFirst; t < skirt.indexFirst + skirt.indexCount; t += 6 * 3) {
                const Vec3 seam = mesh.positions[mesh.indices[t]];
                const Vec3 up = glm::normalize(seam);
                for (int r = 0; r < 4; ++r) {
                    const Vec3 target = seam + random.InsideUnitSphere() * (0.3f * volume.CellSize());
                    Vec3 direction = random.OnUnitSphere();
                    while (glm::dot(direction, up) < 0.3f) {  // from above, as far as 70 degrees aside
                        direction = random.OnUnitSphere();
                    }
                    const Vec3 eye = target + direction * 30.0f;
                    const Vec3 ray = -direction;
                    // The nearest face among the chunks around the seam.
                    float nearest = std::numeric_limits<float>::infinity();
                    bool facesEye = false;
                    const glm::ivec3 c =
                        glm::ivec3(glm::floor(volume.VoxelIndexOf(seam) / static_cast<float>(N)));
                    for (int n = 0; n < 27; ++n) {
                        const glm::ivec3 k = c + glm::ivec3(n % 3, (n / 3) % 3, n / 9) - 1;
                        if (glm::any(glm::lessThan(k, glm::ivec3(0))) ||
                            glm::any(glm::greaterThanEqual(k, glm::ivec3(volume.ChunksPerAxis())))) {
                            continue;
                        }
                        const HullChunkMesh& other = hull.Chunk(volume.ChunkIndex(k.x, k.y, k.z));
                        for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
                            const Vec3 a = other.positions[other.indices[i]];
                            const Vec3 b = other.positions[other.indices[i + 1]];
                            const Vec3 cc = other.positions[other.indices[i + 2]];
                            const float d = RayTriangle(eye, ray, a, b, cc);
                            if (d > 0.0f && d < nearest) {
                                nearest = d;
                                facesEye = glm::dot(glm::cross(b - a, cc - a), eye - a) > 0.0f;
                            }
                        }
                    }
                    ++rays;
                    ASSERT_TRUE(std::isfinite(nearest) && facesEye)
                        << "a ray slipped through a seam at " << seam.x << " " << seam.y << " " << seam.z;
                }
            }
        }
    }
    EXPECT_GT(rays, 100) << "no seams between levels to test";
}

TEST(MarchingCubesHull, OnlyTouchedChunksAreRemeshed) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
    PlanetGenerator().Generate(volume, 2);
    MarchingCubesHull hull;
    EXPECT_EQ(hull.Update(volume, 2), volume.ChunkCount()) << "the first update meshes everything";
    EXPECT_EQ(hull.Update(volume, 2), 0) << "nothing changed, nothing meshed";

    std::vector<uint64_t> before;
    for (const HullChunkMesh& m : hull.Chunks()) {
        before.push_back(m.version);
    }
    // A small crater in the middle of one chunk on the surface touches only that chunk.
    const glm::ivec3 chunk{7, 3, 4};
    const Vec3 centre = volume.VoxelCentre(Vec3(chunk * N) + Vec3(7.5f));
    // Put the centre on the surface along its direction.
    const Vec3 onSurface = glm::normalize(centre) * 8.0f;
    const glm::ivec3 surfaceChunk =
        glm::ivec3(glm::floor(volume.VoxelIndexOf(onSurface) / static_cast<float>(N)));
    const Vec3 middle = volume.VoxelCentre(Vec3(surfaceChunk * N) + Vec3(7.5f));
    ASSERT_TRUE(volume.ModifySphere(middle, kIdentity, 0.3f, 8, 15, VoxelModifyMode::Set));
    ASSERT_EQ(hull.Update(volume, 2), 1);
    EXPECT_EQ(hull.LastMeshed()[0], volume.ChunkIndex(surfaceChunk.x, surfaceChunk.y, surfaceChunk.z));

    // A crater on a chunk border re-meshes the chunks on both sides, and nothing farther.
    const Vec3 border = volume.VoxelCentre(Vec3(surfaceChunk * N) + Vec3(-0.5f, 7.5f, 7.5f));
    ASSERT_TRUE(volume.ModifySphere(border, kIdentity, 0.4f, 8, 15, VoxelModifyMode::Set));
    hull.Update(volume, 2);
    std::set<int> meshed(hull.LastMeshed().begin(), hull.LastMeshed().end());
    EXPECT_TRUE(meshed.count(volume.ChunkIndex(surfaceChunk.x, surfaceChunk.y, surfaceChunk.z)));
    EXPECT_TRUE(meshed.count(volume.ChunkIndex(surfaceChunk.x - 1, surfaceChunk.y, surfaceChunk.z)));
    for (int i : meshed) {
        const glm::ivec3 c = volume.ChunkCoord(i);
        EXPECT_LE(std::abs(c.y - surfaceChunk.y) + std::abs(c.z - surfaceChunk.z), 0);
    }
    // Versions moved only where meshes changed.
    for (size_t i = 0; i < before.size(); ++i) {
        if (!meshed.count(static_cast<int>(i)) &&
            static_cast<int>(i) != volume.ChunkIndex(surfaceChunk.x, surfaceChunk.y, surfaceChunk.z)) {
            EXPECT_EQ(hull.Chunks()[i].version, before[i]) << i;
        }
    }
}

TEST(MarchingCubesHull, ClearHullMeshesEmptiesUntilDataChanges) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
    const PlanetGenerator generator;
    generator.Generate(volume, 1);
    MarchingCubesHull hull;
    hull.Update(volume, 1);
    const size_t triangles = hull.TriangleCount();
    ASSERT_GT(triangles, 0u);

    volume.ClearHullMeshes();
    hull.Update(volume, 1);
    EXPECT_EQ(hull.TriangleCount(), 0u);

    // The reset sequence of a planet: clear, reset, generate; the next update builds the same hull.
    volume.ClearRestrictions();
    volume.ClearHullMeshes();
    volume.ResetData();
    generator.Generate(volume, 1);
    hull.Update(volume, 1);
    EXPECT_EQ(hull.TriangleCount(), triangles);
}

// Over a long run every chunk would otherwise hold the largest mesh it ever had: one that shrank gives
// its buffers back, and one left without surface holds none.
TEST(MarchingCubesHull, AChunkMeshThatShrinksGivesItsMemoryBack) {
    // A chunk of noise holds surface everywhere; the same chunk of a planet's smooth ground, little.
    VoxelVolume noise({.sizeWorld = 20.0f, .depth = 6});
    noise.FillChunks([](glm::ivec3, std::span<uint8_t> out) -> std::optional<uint8_t> {
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = ((i * 2654435761u) >> 7) % 3 == 0 ? 255 : 0;
        }
        return std::nullopt;
    });
    VoxelVolume planet({.sizeWorld = 20.0f, .depth = 6});
    PlanetGenerator().Generate(planet, 1);
    const glm::ivec3 chunk =
        glm::ivec3(glm::floor(planet.VoxelIndexOf(Vec3(0.0f, 7.9f, 0.0f)) / static_cast<float>(N)));
    const int index = planet.ChunkIndex(chunk.x, chunk.y, chunk.z);

    HullMeshScratch scratch;
    HullChunkMesh mesh;
    MeshChunk(noise, index, scratch, mesh);
    const size_t busy = mesh.positions.size();
    MeshChunk(planet, index, scratch, mesh);
    const size_t smooth = mesh.positions.size();
    ASSERT_GT(busy, 4 * smooth + 256) << "the noise has far more surface";
    EXPECT_LE(mesh.positions.capacity(), 2 * smooth + 64);
    EXPECT_LE(mesh.normals.capacity(), 2 * smooth + 64);
    EXPECT_LE(mesh.indices.capacity(), 2 * mesh.indices.size() + 64);

    // Cleared, and left without surface, a hull's meshes hold nothing.
    MarchingCubesHull hull;
    hull.Update(planet, 1);
    ASSERT_FALSE(hull.Chunk(index).Empty());
    planet.ClearHullMeshes();
    hull.Update(planet, 1);
    EXPECT_EQ(hull.Chunk(index).positions.capacity(), 0u);
    EXPECT_EQ(hull.Chunk(index).indices.capacity(), 0u);
}

TEST(MarchingCubesHull, ThreadedMeshingMatchesSingleThread) {
    // Coarse ground and carved full detail side by side, so that skirts are hung too, on a fresh hull and
    // on one patched after the carve.
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
    PlanetGenerator().Generate(volume, 4);
    MarchingCubesHull one;
    MarchingCubesHull many;
    for (MarchingCubesHull* hull : {&one, &many}) {
        hull->SetLod({.maxLevel = 1});
    }
    one.Update(volume, 1);
    many.Update(volume, 8);
    for (float x = -6.0f; x <= 6.0f; x += 1.5f) {
        volume.ModifySphere(Vec3(x, 1.0f, -7.5f), kIdentity, 1.2f, 6, 15, VoxelModifyMode::Set);
    }
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "fresh" : "patched");
        ASSERT_EQ(one.Chunks().size(), many.Chunks().size());
        for (size_t i = 0; i < one.Chunks().size(); ++i) {
            const HullChunkMesh& a = one.Chunks()[i];
            const HullChunkMesh& b = many.Chunks()[i];
            ASSERT_EQ(a.positions, b.positions);
            ASSERT_EQ(a.normals, b.normals);
            ASSERT_EQ(a.indices, b.indices);
            ASSERT_EQ(a.parts.size(), b.parts.size());
            for (size_t p = 0; p < a.parts.size(); ++p) {
                EXPECT_EQ(a.parts[p].indexCount, b.parts[p].indexCount);
                EXPECT_EQ(a.parts[p].boundsMin, b.parts[p].boundsMin);
                EXPECT_EQ(a.parts[p].normals.axis, b.parts[p].normals.axis);
            }
        }
        one.Update(volume, 1);
        many.Update(volume, 8);
    }
}

TEST(VoxelQueries, RaysHitTheHullOnTheGameVolume) {
    VoxelVolume volume;  // the game's volume: 20 units, 256 voxels a side
    volume.SetTransform(TRS(Vec3(3.0f, -1.0f, 2.0f), Euler(10.0f, 20.0f, 30.0f), Vec3(1.0f)));
    PlanetGenerator().Generate(volume, 4);
    MarchingCubesHull hull;
    hull.Update(volume, 4);
    const Vec3 centre{3.0f, -1.0f, 2.0f};
    int hits = 0;
    for (int i = 0; i < 40; ++i) {
        const float a = 0.7f * static_cast<float>(i);
        const Vec3 dir =
            glm::normalize(Vec3(std::cos(a) * std::sin(1.3f * a), std::cos(0.9f * a), std::sin(a)));
        const Vec3 origin = centre + dir * 41.0f;
        const auto hit = volume.Raycast(origin, -dir + 0.01f * Vec3(std::sin(a), 0.0f, 0.0f), 100.0f);
        ASSERT_TRUE(hit.has_value()) << i;
        ++hits;
        const Vec3 local = Vec3(volume.WorldToVolume() * Vec4(hit->point, 1.0f));
        EXPECT_LT(hull.DistanceTo(volume, local), 0.05f) << i;
        EXPECT_GT(glm::dot(hit->normal, glm::normalize(hit->point - centre)), 0.9f) << i;
        EXPECT_NEAR(glm::length(hit->point - centre), 8.0f, 0.45f);
        EXPECT_NEAR(hit->distance, glm::length(hit->point - origin), 1e-3f);
    }
    EXPECT_EQ(hits, 40);

    // Misses, short rays, and rays that start inside.
    EXPECT_FALSE(volume.Raycast(centre + Vec3(0.0f, 30.0f, 0.0f), kRight, 100.0f).has_value());
    EXPECT_FALSE(volume.Raycast(centre + Vec3(0.0f, 30.0f, 0.0f), -kUp, 15.0f).has_value());
    const auto inside = volume.Raycast(centre, kRight, 5.0f);
    ASSERT_TRUE(inside.has_value());
    EXPECT_FLOAT_EQ(inside->distance, 0.0f);

    // The data is live: a tunnel carved straight down is seen by the next ray.
    const Vec3 top = centre + Vec3(volume.VolumeToWorld() * Vec4(kUp, 0.0f)) * 30.0f;
    const auto before = volume.Raycast(top, centre - top, 100.0f);
    ASSERT_TRUE(before.has_value());
    volume.ModifySphere(before->point, kIdentity, 1.5f, 8, 15, VoxelModifyMode::Set);
    const auto after = volume.Raycast(top, centre - top, 100.0f);
    ASSERT_TRUE(after.has_value());
    EXPECT_NEAR(after->distance - before->distance, 1.5f, 0.1f);
}

TEST(VoxelQueries, SphereCastStopsAtFirstContact) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
    PlanetGenerator({.reliefAmplitude = 0.0f}).Generate(volume, 4);  // a plain sphere of radius 8
    struct Case {
        Vec3 origin;
        float radius;
    };
    for (const Case c : {Case{Vec3(0.0f, 20.0f, 0.0f), 0.5f}, Case{Vec3(15.0f, 1.0f, -3.0f), 1.0f},
                         Case{Vec3(0.0f, 0.0f, -12.0f), 0.2f}}) {
        const Vec3 dir = -glm::normalize(c.origin);
        const auto hit = volume.SphereCast(c.origin, c.radius, dir, 50.0f);
        ASSERT_TRUE(hit.has_value());
        const float expected = glm::length(c.origin) - 8.0f - c.radius;
        EXPECT_NEAR(hit->distance, expected, 0.1f);
        EXPECT_NEAR(glm::length(hit->point), 8.0f, 0.1f);
        EXPECT_GT(glm::dot(hit->normal, -dir), 0.95f);
    }
    // A sphere passing beside the planet, closer than its radius to the surface only at the side, grazes.
    const auto graze = volume.SphereCast(Vec3(-20.0f, 8.6f, 0.0f), 1.0f, kRight, 40.0f);
    ASSERT_TRUE(graze.has_value());
    EXPECT_LT(graze->point.y, 8.6f);
    EXPECT_FALSE(volume.SphereCast(Vec3(-20.0f, 9.3f, 0.0f), 1.0f, kRight, 40.0f).has_value());
    const auto touching = volume.SphereCast(Vec3(0.0f, 8.3f, 0.0f), 0.5f, kRight, 5.0f);
    ASSERT_TRUE(touching.has_value());
    EXPECT_FLOAT_EQ(touching->distance, 0.0f);
}

// A pin one voxel thin, far thinner than the spacing of any fan of rays over a sphere of radius 1: the sweep
// still stops where the sphere's side first meets it, wherever the pin crosses the sphere's path.
TEST(VoxelQueries, SphereCastMeetsAPinThinnerThanTheSphere) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
    const float pin = volume.VoxelCentre(Vec3(64.0f)).x;  // the column of voxels x = z = 64
    for (int j = 52; j <= 76; ++j) {
        const Vec3 centre = volume.VoxelCentre(Vec3(64.0f, static_cast<float>(j), 64.0f));
        volume.ModifySphere(centre, kIdentity, 0.02f, 7, kVoxelSolid, VoxelModifyMode::Set);
    }
    ASSERT_GE(volume.ValueAt(Vec3(pin, 0.0f, pin)), kVoxelIso);
    ASSERT_LT(volume.ValueAt(Vec3(pin + 0.1f, 0.0f, pin)), kVoxelIso);

    const float radius = 1.0f;
    const float reach = radius + 0.06f;  // the solid reaches about 0.05 to 0.08 past the column's centre
    for (const float offset : {0.0f, 0.37f, 0.61f, 0.83f}) {
        const Vec3 origin(pin - 5.0f, 0.1f, pin + offset);
        const auto hit = volume.SphereCast(origin, radius, kRight, 10.0f);
        ASSERT_TRUE(hit.has_value()) << offset;
        const float expected = 5.0f - std::sqrt(reach * reach - offset * offset);
        EXPECT_NEAR(hit->distance, expected, 0.05f) << offset;
        EXPECT_LT(glm::length(Vec2(hit->point.x - pin, hit->point.z - pin)), 0.12f) << offset;
        // The sphere at the reported distance touches but does not hold the pin inside.
        const Vec3 centre = origin + kRight * hit->distance;
        EXPECT_NEAR(glm::length(Vec2(centre.x - pin, centre.z - pin)), reach, 0.05f) << offset;
    }
    // Passing farther from the pin than the radius misses it.
    EXPECT_FALSE(volume.SphereCast(Vec3(pin - 5.0f, 0.1f, pin + 1.15f), radius, kRight, 10.0f).has_value());
    // Starting across it touches at once.
    const auto across = volume.SphereCast(Vec3(pin + 0.3f, 0.1f, pin), radius, kRight, 10.0f);
    ASSERT_TRUE(across.has_value());
    EXPECT_FLOAT_EQ(across->distance, 0.0f);
}

}  // namespace
}  // namespace wb

namespace wb {
namespace {

// A single solid voxel at every kind of place in its chunk (first, middle and last sample along each
// axis), in chunks that are dense or uniform around it: a sphere swept at it from each side stops half a
// cell short of the voxel's centre, wherever the cells around it are stored.
TEST(VoxelQueries, SphereCastFindsASingleVoxelAnywhereInItsChunk) {
    const float radius = 0.3f;
    const Vec3 directions[] = {kRight, -kRight, kUp, -kUp, kForward, -kForward};
    for (const bool denseNeighbours : {false, true}) {
        VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
        const float cell = volume.CellSize();
        if (denseNeighbours) {
            // A faint voxel far from any probe makes every chunk dense.
            volume.FillChunks([](glm::ivec3, std::span<uint8_t> out) -> std::optional<uint8_t> {
                std::fill(out.begin(), out.end(), uint8_t{0});
                out[(3 * N + 11) * N + 3] = 10;
                return std::nullopt;
            });
        }
        for (const int lx : {0, 7, 15}) {
            for (const int ly : {0, 7, 15}) {
                for (const int lz : {0, 7, 15}) {
                    const glm::ivec3 voxel = glm::ivec3(64) + glm::ivec3(lx, ly, lz);
                    const Vec3 centre = volume.VoxelCentre(Vec3(voxel));
                    volume.ModifySphere(centre, kIdentity, 0.1f * cell, 7, kVoxelSolid, VoxelModifyMode::Set);
                    for (const Vec3 dir : directions) {
                        const auto hit = volume.SphereCast(centre - dir * 3.0f, radius, dir, 10.0f);
                        ASSERT_TRUE(hit.has_value()) << denseNeighbours << " " << lx << ly << lz;
                        EXPECT_NEAR(hit->distance, 3.0f - radius - 0.5f * cell, 0.2f * cell)
                            << denseNeighbours << " " << lx << ly << lz;
                    }
                    volume.ModifySphere(centre, kIdentity, 0.1f * cell, 7, kVoxelEmpty, VoxelModifyMode::Set);
                }
            }
        }
    }
}

}  // namespace
}  // namespace wb
