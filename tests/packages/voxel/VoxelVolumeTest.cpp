#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "engine/core/DebugDraw.h"
#include "engine/core/Random.h"
#include "packages/voxel/MarchingCubesHull.h"
#include "packages/voxel/PlanetGenerator.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {
namespace {

constexpr int N = VoxelVolume::kChunkSize;

// Reads every voxel through the public accessor, x fastest and z slowest, so two volumes compare
// equal by content however their chunks are stored. The cost is n cubed bytes: 262,144 at depth 6,
// 2,097,152 at depth 7. The cast comes first in the product so that the multiplication runs in
// size_t, not int.
std::vector<uint8_t> Snapshot(const VoxelVolume& v) {
    std::vector<uint8_t> out;
    const int n = v.VoxelsPerAxis();
    out.reserve(static_cast<size_t>(n) * n * n);
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                out.push_back(v.Voxel(x, y, z));
            }
        }
    }
    return out;
}

TEST(VoxelVolume, SetIsIdempotentAndSubtractiveLowersAndClamps) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
    volume.Fill(kVoxelSolid);
    const Vec3 centre{0.3f, -0.2f, 0.1f};

    VoxelVolume once({.sizeWorld = 20.0f, .depth = 6});
    once.Fill(kVoxelSolid);
    once.ModifySphere(centre, kIdentity, 2.0f, 6, 15, VoxelModifyMode::Set);
    // Three passes against one in the other volume: Set writes a value that doesn't depend on the
    // old one, so the repeats must leave no trace.
    for (int i = 0; i < 3; ++i) {
        volume.ModifySphere(centre, kIdentity, 2.0f, 6, 15, VoxelModifyMode::Set);
    }
    EXPECT_EQ(Snapshot(volume), Snapshot(once));

    // Subtractive: 255 - 3 * 15 = 210 inside the sphere; 30 - 45 clamps at 0.
    struct Case {
        uint8_t start;
        uint8_t expected;
    };
    // 45 reaches exactly 0 on the third pass, while 30 is already at 0 after two. Without the
    // clamp the third subtraction would wrap 30 to 241 in a uint8_t, turning carved space nearly
    // solid.
    for (const Case c : {Case{255, 210}, Case{30, 0}, Case{45, 0}, Case{100, 55}}) {
        VoxelVolume sub({.sizeWorld = 20.0f, .depth = 6});
        sub.Fill(c.start);
        for (int i = 0; i < 3; ++i) {
            sub.ModifySphere(centre, kIdentity, 2.0f, 6, 15, VoxelModifyMode::Subtractive);
        }
        const int mid = sub.VoxelsPerAxis() / 2;
        EXPECT_EQ(sub.Voxel(mid, mid, mid), c.expected) << "start " << int(c.start);
        EXPECT_EQ(sub.Voxel(0, 0, 0), c.start) << "outside the sphere nothing changes";
    }
}

// A sphere edit fades out over a rim half a cell of its depth wide (two voxels at least), lying mostly
// inside the radius, so whatever the depth the surface it leaves is a ball just inside the radius asked
// for: full strength inside the rim, nothing beyond it, values rising with the distance across it.
TEST(VoxelVolume, SphereEditHasASoftRimHalfACellOfItsDepthWide) {
    const Vec3 centre{1.37f, -0.61f, 0.23f};
    const float radius = 1.1f;
    int rimVoxelsAtFinest = 0;
    for (const int depth : {8, 6, 5}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        VoxelVolume volume;  // 20 units, depth 8: 256 voxels a side
        volume.Fill(kVoxelSolid);
        ASSERT_TRUE(volume.ModifySphere(centre, kIdentity, radius, depth, 15, VoxelModifyMode::Set));
        const float cell = volume.CellSize();
        const float halfRim = 0.5f * std::max(0.5f * static_cast<float>(1 << (8 - depth)), 2.0f) * cell;
        std::vector<std::pair<float, int>> rim;
        int wrong = 0;
        for (int z = 100; z < 156; ++z) {
            for (int y = 100; y < 156; ++y) {
                for (int x = 100; x < 156; ++x) {
                    const float d = glm::length(volume.VoxelCentre(Vec3(x, y, z)) - centre);
                    const uint8_t v = volume.Voxel(x, y, z);
                    if (d < radius - 1.5f * halfRim - 1e-3f) {
                        wrong += v != 15;
                    } else if (d > radius + 0.5f * halfRim + 1e-3f) {
                        wrong += v != kVoxelSolid;
                    } else {
                        rim.emplace_back(d, v);
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "the core takes the value, beyond the rim nothing changes";
        std::sort(rim.begin(), rim.end());
        for (size_t i = 1; i < rim.size(); ++i) {
            ASSERT_GE(rim[i].second + 1, rim[i - 1].second) << "values rise across the rim";
        }
        if (depth == 8) {
            rimVoxelsAtFinest = static_cast<int>(rim.size());
        } else if (depth == 5) {
            EXPECT_GT(rim.size(), static_cast<size_t>(rimVoxelsAtFinest) * 3 / 2)
                << "a coarse depth ramps wider";
        }
        // The surface lies on a ball a little inside the radius in every direction, to a small part of a
        // voxel: where the rim (a linear ramp from 15 to 255) crosses the middle.
        const float surface = radius - 1.5f * halfRim + 2.0f * halfRim * (kVoxelIso - 15.0f) / 240.0f;
        RandomGenerator random(11);
        for (int i = 0; i < 24; ++i) {
            const Vec3 dir = random.OnUnitSphere();
            float t = 0.0f;
            while (volume.ValueAt(centre + dir * t) < kVoxelIso) {
                t += cell / 64.0f;
            }
            EXPECT_NEAR(t, surface, 0.3f * cell) << dir.x << " " << dir.y << " " << dir.z;
        }
    }
}

// Across a rim, Subtractive only ever lowers and a Set only carves where the voxel was more solid than the
// rim leaves it: an edit beside an older hole never fills it in; in the core both keep their full effect.
TEST(VoxelVolume, RimsNeverUndoEarlierCarving) {
    VoxelVolume base({.sizeWorld = 20.0f, .depth = 7});
    PlanetGenerator().Generate(base, 2);
    const Vec3 hole{0.0f, 7.6f, 0.4f};
    base.ModifySphere(hole, kIdentity, 0.9f, 7, 0, VoxelModifyMode::Set);
    const std::vector<uint8_t> before = Snapshot(base);
    const Vec3 centre = hole + Vec3(1.0f, 0.3f, 0.0f);
    const float radius = 1.6f;
    for (const VoxelModifyMode mode : {VoxelModifyMode::Subtractive, VoxelModifyMode::Set}) {
        VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
        PlanetGenerator().Generate(volume, 2);
        volume.ModifySphere(hole, kIdentity, 0.9f, 7, 0, VoxelModifyMode::Set);
        ASSERT_TRUE(volume.ModifySphere(centre, kIdentity, radius, 5, 15, mode));
        const std::vector<uint8_t> after = Snapshot(volume);
        const int n = volume.VoxelsPerAxis();
        int raised = 0;
        int weakCore = 0;
        for (size_t i = 0; i < after.size(); ++i) {
            const Vec3 index(static_cast<float>(i % n), static_cast<float>((i / n) % n),
                             static_cast<float>(i / (static_cast<size_t>(n) * n)));
            // Full strength within 1.5 voxels of the radius (this depth's rim is two voxels wide).
            const float d = glm::length(volume.VoxelCentre(index) - centre);
            if (d < radius - 2.0f * volume.CellSize()) {
                const int expected = mode == VoxelModifyMode::Set ? 15 : std::max(0, before[i] - 15);
                weakCore += after[i] != expected;
            } else if (d > radius - 1.25f * volume.CellSize()) {
                raised += after[i] > before[i];
            }
        }
        EXPECT_EQ(raised, 0) << "mode " << static_cast<int>(mode);
        EXPECT_EQ(weakCore, 0) << "mode " << static_cast<int>(mode);
    }
}

// A crater written at a coarse depth still has smooth walls: the hull's normals around it point at the
// crater's centre and change little from one triangle to the next (stair steps would turn them by 90°).
TEST(VoxelVolume, CoarseCraterWallsAreSmooth) {
    VoxelVolume volume;  // depth 8
    volume.Fill(kVoxelSolid);
    const Vec3 centre{0.31f, 0.17f, -0.23f};
    const float radius = 2.5f;
    ASSERT_TRUE(volume.ModifySphere(centre, kIdentity, radius, 6, 15, VoxelModifyMode::Set));
    MarchingCubesHull hull;
    hull.Update(volume, 4);
    std::map<std::tuple<int, int, int>, std::vector<Vec3>> normalsAtVertex;
    float worstToCentre = 1.0f;
    float worstNeighbour = 1.0f;
    int wall = 0;
    for (const HullChunkMesh& mesh : hull.Chunks()) {
        const int surfaceEnd = mesh.parts.empty() ? 0 : mesh.parts.front().indexCount;
        for (int t = 0; t + 2 < surfaceEnd; t += 3) {
            Vec3 p{0.0f};
            Vec3 n{0.0f};
            for (int k = 0; k < 3; ++k) {
                p += mesh.positions[mesh.indices[t + k]] / 3.0f;
                n += mesh.normals[mesh.indices[t + k]];
            }
            if (glm::length(p - centre) > radius + 0.5f) {
                continue;  // the volume's own border
            }
            n = glm::normalize(n);
            ++wall;
            worstToCentre = std::min(worstToCentre, glm::dot(n, glm::normalize(centre - p)));
            for (int k = 0; k < 3; ++k) {
                const glm::ivec3 q(glm::round(mesh.positions[mesh.indices[t + k]] * 1024.0f));
                normalsAtVertex[{q.x, q.y, q.z}].push_back(n);
            }
        }
    }
    for (const auto& [vertex, normals] : normalsAtVertex) {
        for (size_t i = 1; i < normals.size(); ++i) {
            worstNeighbour = std::min(worstNeighbour, glm::dot(normals[0], normals[i]));
        }
    }
    EXPECT_GT(wall, 1000);
    EXPECT_GT(worstToCentre, std::cos(glm::radians(12.0f)));
    EXPECT_GT(worstNeighbour, std::cos(glm::radians(8.0f)));
}

TEST(VoxelVolume, UniformChunksAreStoredAsOneValue) {
    VoxelVolume volume;
    volume.Fill(kVoxelSolid);
    EXPECT_EQ(volume.DenseChunkCount(), 0u);
    // Taken while no chunk is dense, so the growth measured after the small carve is the cost of
    // that one chunk.
    const size_t uniformBytes = volume.MemoryBytes();
    // A sphere well inside one chunk makes that chunk dense, and only that one.
    const Vec3 centre = volume.VoxelCentre(Vec3(8 * N + 8));
    // Voxels are 0.078125 units wide here, so the radius covers about 2.6 of them. Around offset 8
    // of a 16-voxel chunk, that stays clear of the chunk's borders.
    volume.ModifySphere(centre, kIdentity, 0.2f, 8, 15, VoxelModifyMode::Set);
    EXPECT_EQ(volume.DenseChunkCount(), 1u);
    // A dense chunk adds exactly one byte per voxel to the count. Any extra bookkeeping counted in
    // MemoryBytes would have to be allowed for here.
    EXPECT_EQ(volume.MemoryBytes(), uniformBytes + VoxelVolume::kChunkVoxels);
    // Carving a whole chunk to one value folds it back.
    volume.ModifySphere(centre, kIdentity, 3.0f, 8, 15, VoxelModifyMode::Set);
    const int index = volume.ChunkIndex(8, 8, 8);
    // Has to be an ASSERT: the next line dereferences the optional, which is empty for a chunk
    // that is still dense.
    ASSERT_TRUE(volume.ChunkUniformValue(index).has_value());
    EXPECT_EQ(*volume.ChunkUniformValue(index), 15);
}

TEST(VoxelVolume, RestrictionRefusesChangesUntilCleared) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
    volume.Fill(kVoxelSolid);
    volume.AddRestriction(Vec3(-1.0f), Vec3(1.0f));
    const int mid = volume.VoxelsPerAxis() / 2;
    EXPECT_TRUE(volume.ModifySphere(Vec3(0.0f), kIdentity, 3.0f, 6, 15, VoxelModifyMode::Set))
        << "outside the box the sphere still carves";
    EXPECT_EQ(volume.Voxel(mid, mid, mid), kVoxelSolid);
    // This voxel's centre is at x = 38.5 * 0.3125 - 10 = 2.03, past the box's face at 1 but within
    // the sphere's radius of 3. The middle voxel, at 0.16 on each axis, lies in both, and there
    // the restriction wins.
    EXPECT_EQ(volume.Voxel(mid + 6, mid, mid), 15);

    VoxelVolume inside({.sizeWorld = 20.0f, .depth = 6});
    inside.Fill(kVoxelSolid);
    inside.AddRestriction(Vec3(-2.0f), Vec3(2.0f));
    // The sphere of radius 1 fits entirely in the box of half-width 2, so no cell may change and
    // the call reports false. The earlier sphere stuck out of its box and reported true.
    EXPECT_FALSE(inside.ModifySphere(Vec3(0.0f), kIdentity, 1.0f, 6, 15, VoxelModifyMode::Set));
    EXPECT_EQ(inside.DenseChunkCount(), 0u) << "a refused carve leaves no dense chunk behind";
    inside.ClearRestrictions();
    EXPECT_TRUE(inside.ModifySphere(Vec3(0.0f), kIdentity, 1.0f, 6, 15, VoxelModifyMode::Set));
    EXPECT_EQ(inside.Voxel(mid, mid, mid), 15);
}

TEST(VoxelVolume, WorldTransformPlacesModificationsAndQueries) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
    volume.Fill(kVoxelSolid);
    volume.SetTransform(TRS(Vec3(100.0f, 0.0f, 0.0f), AngleAxis(90.0f, kUp), Vec3(2.0f)));
    // World (100, 0, 0) is the volume's centre; a radius of 2 world units is 1 volume unit.
    volume.ModifySphere(Vec3(100.0f, 0.0f, 0.0f), kIdentity, 2.0f, 6, 15, VoxelModifyMode::Set);
    const int mid = volume.VoxelsPerAxis() / 2;
    EXPECT_EQ(volume.Voxel(mid, mid, mid), 15);
    // Catches a radius used without the scale: this voxel's centre is about 1.42 volume units from
    // the sphere's centre, so a radius of 2 volume units would have carved it.
    EXPECT_EQ(volume.Voxel(mid + 4, mid, mid), kVoxelSolid);  // 1.25 volume units away
    // The centre falls midway between eight voxels, 31 and 32 on each axis. Each is about 0.27
    // units away, well inside the carve, so the blend is of eight equal values.
    EXPECT_NEAR(volume.ValueAt(Vec3(100.0f, 0.0f, 0.0f)), 15.0f, 1e-3f);
    EXPECT_NEAR(volume.ValueAt(Vec3(100.0f, 0.0f, 5.0f)), 255.0f, 1e-3f);
}

TEST(VoxelVolume, ValueAtIsTrilinear) {
    VoxelVolume volume({.sizeWorld = 16.0f, .depth = 4});  // one chunk, cells of 1 unit
    volume.Fill(0);
    // Two voxels set by tiny spheres at their centres.
    const Vec3 a = volume.VoxelCentre(Vec3(5, 5, 5));
    const Vec3 b = volume.VoxelCentre(Vec3(6, 5, 5));
    // A radius of 0.1 is far below the spacing of 1 unit between voxel centres, so each call
    // writes a single voxel.
    volume.ModifySphere(a, kIdentity, 0.1f, 4, 200, VoxelModifyMode::Set);
    volume.ModifySphere(b, kIdentity, 0.1f, 4, 100, VoxelModifyMode::Set);
    EXPECT_FLOAT_EQ(volume.ValueAt(a), 200.0f);
    // Three quarters of the way from a to b: 0.25 * 200 + 0.75 * 100 = 125. The next check goes
    // half a cell up toward an empty voxel: 0.5 * 200 + 0.5 * 0 = 100.
    EXPECT_FLOAT_EQ(volume.ValueAt(0.25f * a + 0.75f * b), 125.0f);
    EXPECT_FLOAT_EQ(volume.ValueAt(a + Vec3(0.0f, 0.5f, 0.0f)), 100.0f);
    EXPECT_FLOAT_EQ(volume.ValueAt(Vec3(50.0f)), 0.0f) << "outside the volume is empty";
}

// The normal is the trilinear blend of the central differences at the eight samples around the point (the
// hull's vertex normals use the same gradient), wherever those samples are stored: inside one chunk,
// across chunk borders, in uniform chunks, or beyond the volume's edge.
TEST(VoxelVolume, NormalAtBlendsTheCentralDifferencesAroundThePoint) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});  // 4 chunks a side
    volume.SetTransform(TRS(Vec3(1.0f, 2.0f, -3.0f), Euler(20.0f, 40.0f, 10.0f), Vec3(1.5f)));
    PlanetGenerator().Generate(volume, 2);
    // The centre is given in volume space and carried to world space, as ModifySphere expects. The
    // radius is already in world units: 4 / 1.5 is about 2.7 volume units.
    volume.ModifySphere(Vec3(volume.VolumeToWorld() * Vec4(0.0f, 7.5f, 0.0f, 1.0f)), kIdentity, 4.0f, 6, 0,
                        VoxelModifyMode::Set);
    // Slow, storage-blind version of the normal: it takes a fractional voxel index and reads each
    // sample through Voxel, so chunk borders and uniform chunks make no difference to it.
    auto reference = [&volume](Vec3 index) {
        const glm::ivec3 i0(glm::floor(index));
        const Vec3 f = index - glm::floor(index);
        Vec3 g{0.0f};
        for (int k = 0; k < 8; ++k) {
            // The bits of k pick the corner: k = 5 is (1, 0, 1), weighted by f.x * (1 - f.y) *
            // f.z.
            const glm::ivec3 v = i0 + glm::ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
            // Indices here can run below 0 or past 63, so the reference relies on Voxel answering
            // outside the volume as well.
            auto at = [&volume](glm::ivec3 p) { return static_cast<float>(volume.Voxel(p.x, p.y, p.z)); };
            const Vec3 d{at(v + glm::ivec3(1, 0, 0)) - at(v - glm::ivec3(1, 0, 0)),
                         at(v + glm::ivec3(0, 1, 0)) - at(v - glm::ivec3(0, 1, 0)),
                         at(v + glm::ivec3(0, 0, 1)) - at(v - glm::ivec3(0, 0, 1))};
            g += d * (((k & 1) ? f.x : 1.0f - f.x) * (((k >> 1) & 1) ? f.y : 1.0f - f.y) *
                      (((k >> 2) & 1) ? f.z : 1.0f - f.z));
        }
        // Values rise toward solid, so the gradient is negated to point out of the rock. The w of
        // 0 leaves out the translation, and since the scale is the same on all axes the plain
        // matrix keeps the direction right.
        return SafeNormalize(Vec3(volume.VolumeToWorld() * Vec4(-g, 0.0f)));
    };
    int compared = 0;
    for (int i = 0; i < 4000; ++i) {
        // Points near the surface and on the borders between chunks (and the volume's edge) most of all.
        Vec3 index = Random::InsideUnitSphere() * 34.0f + Vec3(31.5f);
        for (int a = 0; a < 3; ++a) {
            // The remainders 0, 1 and 2 move one axis close to a multiple of 16, where chunks
            // meet. Remainder 3 matches no axis and keeps the point as drawn from the ball.
            if (i % 4 == a) {
                index[a] = static_cast<float>(16 * Random::Range(0, 4)) + Random::Range(-2.0f, 1.0f);
            }
        }
        const Vec3 expected = reference(index);
        if (expected == Vec3(0.0f)) {
            continue;  // no gradient: the query answers straight up
        }
        const Vec3 world = Vec3(volume.VolumeToWorld() * Vec4(volume.VoxelCentre(index), 1.0f));
        const Vec3 normal = volume.NormalAt(world);
        // A dot product of 0.99999 allows an angle of about a quarter of a degree.
        ASSERT_GT(glm::dot(normal, expected), 0.99999f) << index.x << " " << index.y << " " << index.z;
        ++compared;
    }
    // Points without a gradient are skipped above, so this makes sure that enough were really
    // compared.
    EXPECT_GT(compared, 1000);
}

TEST(VoxelVolume, RaysFindLoneSolidVoxelsOnChunkAndSubBlockBorders) {
    // Ray walks skip 4x4x4 groups of cells by what the voxels around them hold; a lone solid voxel on a
    // border (read by the cells on both sides) must stop every ray aimed at it where the field first
    // reaches the surface, as a fine march of ValueAt finds it.
    VoxelVolume volume({.sizeWorld = 32.0f, .depth = 5});  // cells of one unit, 2 chunks a side
    const glm::ivec3 voxels[] = {
        {16, 16, 16},                            // chunk corner
        {16, 5, 7},                              // chunk faces
        {3, 16, 9},   {9, 10, 16}, {16, 16, 3},  // chunk edge
        {15, 15, 15},                            // last voxel of the chunk below the corner
        {4, 8, 12},                              // sub-block corner inside a chunk
        {7, 4, 19},
    };
    const Vec3 directions[] = {kRight,
                               -kRight,
                               kUp,
                               -kUp,
                               kForward,
                               -kForward,
                               glm::normalize(Vec3(1.0f, 1.0f, 1.0f)),
                               glm::normalize(Vec3(-1.0f, 1.0f, -1.0f)),
                               glm::normalize(Vec3(1.0f, -1.0f, 0.5f)),
                               glm::normalize(Vec3(0.3f, -0.2f, -1.0f))};
    for (const glm::ivec3 v : voxels) {
        // Clears the voxel of the previous round; otherwise a ray could stop at that one instead.
        volume.Fill(kVoxelEmpty);
        const Vec3 centre = volume.VoxelCentre(Vec3(v));
        ASSERT_TRUE(volume.ModifySphere(centre, kIdentity, 0.1f, 5, kVoxelSolid, VoxelModifyMode::Set));
        for (const Vec3 dir : directions) {
            // A voxel influences the field less than one cell away on each axis. Even along a
            // diagonal, 3.3 units is 1.9 cells per axis, so every ray starts in empty space.
            const Vec3 origin = centre - dir * 3.3f;
            float reference = 0.0f;
            // The loop has no limit of its own. It ends because the ray runs through the voxel's
            // centre, where the field peaks at kVoxelSolid.
            while (volume.ValueAt(origin + dir * reference) < kVoxelIso) {
                reference += 1.0f / 512.0f;
            }
            const auto hit = volume.Raycast(origin, dir, 10.0f);
            ASSERT_TRUE(hit.has_value())
                << v.x << " " << v.y << " " << v.z << " toward " << dir.x << " " << dir.y << " " << dir.z;
            // The march overshoots the surface by at most one step of about 0.002, which the
            // tolerance covers.
            EXPECT_NEAR(hit->distance, reference, 0.01f) << v.x << " " << v.y << " " << v.z;
        }
    }
}

// Records what the queries draw, installed for its lifetime.
struct RecordedDraw final : DebugDraw {
    enum class Kind { Line, Point, Box };
    // The meaning of a and b depends on the kind: the ends of a line, the min and max corners of a
    // box, or for a point its position and its size repeated on all three axes.
    struct Shape {
        Kind kind;
        Vec3 a;
        Vec3 b;
        Color color;
    };
    std::vector<Shape> shapes;

    // The sink is a global raw pointer, and the destructor sets it to null instead of restoring an
    // earlier one. Two recorders must therefore not overlap in time.
    RecordedDraw() { SetDebugDraw(this); }
    ~RecordedDraw() override { SetDebugDraw(nullptr); }
    void Line(Vec3 from, Vec3 to, Color color) override { shapes.push_back({Kind::Line, from, to, color}); }
    void Point(Vec3 at, float sizeWorld, Color color) override {
        shapes.push_back({Kind::Point, at, Vec3(sizeWorld), color});
    }
    void Box(Vec3 min, Vec3 max, Color color) override { shapes.push_back({Kind::Box, min, max, color}); }
    // Returns copies in the order they were drawn, so back() is the last shape of its kind, and
    // the result stays valid after shapes is cleared.
    std::vector<Shape> Of(Kind kind, Color color) const {
        std::vector<Shape> out;
        for (const Shape& s : shapes) {
            if (s.kind == kind && s.color == color) {
                out.push_back(s);
            }
        }
        return out;
    }
};

// Compares exactly, with no tolerance, because drawing must not alter the computation at all. A
// failed ASSERT leaves just this helper, before an empty optional could be dereferenced; the
// calling test goes on.
void ExpectSameHit(const std::optional<VoxelHit>& a, const std::optional<VoxelHit>& b) {
    ASSERT_EQ(a.has_value(), b.has_value());
    if (a) {
        EXPECT_EQ(a->point, b->point);
        EXPECT_EQ(a->normal, b->normal);
        EXPECT_EQ(a->distance, b->distance);
    }
}

TEST(VoxelVolume, RaysDrawTheCellsTheyVisitAndTheirHitWithoutChangingIt) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
    PlanetGenerator().Generate(volume, 2);
    const Vec3 origin{14.0f, 3.0f, -2.0f};
    const Vec3 dir = glm::normalize(Vec3(0.5f, 0.2f, 0.1f) - origin);
    const std::optional<VoxelHit> plain = volume.Raycast(origin, dir, 40.0f);
    ASSERT_TRUE(plain.has_value());

    RecordedDraw draw;
    ExpectSameHit(volume.Raycast(origin, dir, 40.0f), plain);
    const auto cells = draw.Of(RecordedDraw::Kind::Box, debug_colors::kVoxelCell);
    ASSERT_FALSE(cells.empty());
    for (const auto& box : cells) {
        // The box and the ray's length are both widened by 0.001, so a cell touched at a face or
        // ending at the hit isn't lost to rounding.
        EXPECT_TRUE(ClipRayToBox(origin, dir, box.a - 1e-3f, box.b + 1e-3f, 0.0f, plain->distance + 1e-3f))
            << "every cell drawn lies on the ray before the hit";
    }
    const Vec3 hitPoint = plain->point;
    EXPECT_TRUE(glm::all(glm::greaterThanEqual(hitPoint, cells.back().a - 1e-3f)) &&
                glm::all(glm::lessThanEqual(hitPoint, cells.back().b + 1e-3f)))
        << "the last cell holds the hit";
    const auto points = draw.Of(RecordedDraw::Kind::Point, debug_colors::kRayHit);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].a, plain->point);
    const auto normals = draw.Of(RecordedDraw::Kind::Line, debug_colors::kNormal);
    ASSERT_EQ(normals.size(), 1u);
    EXPECT_EQ(normals[0].a, plain->point);
    EXPECT_GT(glm::dot(glm::normalize(normals[0].b - normals[0].a), plain->normal), 0.999f);

    // A ray that misses draws no hit; in a turned volume a cell is drawn as its twelve edges.
    draw.shapes.clear();
    // The origin is at x = 14, outside the volume's half-width of 10, and the reversed ray leads
    // further away, so it can neither hit nor enter a cell.
    EXPECT_FALSE(volume.Raycast(origin, -dir, 40.0f).has_value());
    EXPECT_TRUE(draw.Of(RecordedDraw::Kind::Point, debug_colors::kRayHit).empty());
    volume.SetTransform(TRS(Vec3(0.0f), Euler(0.0f, 30.0f, 0.0f), Vec3(1.0f)));
    ASSERT_TRUE(volume.Raycast(origin, dir, 40.0f).has_value());
    const auto edges = draw.Of(RecordedDraw::Kind::Line, debug_colors::kVoxelCell);
    EXPECT_FALSE(edges.empty());
    // The colour filter keeps the hit's normal, also a line, out of this count; a stray line would
    // break the multiple of twelve.
    EXPECT_EQ(edges.size() % 12, 0u);
    EXPECT_TRUE(draw.Of(RecordedDraw::Kind::Box, debug_colors::kVoxelCell).empty());
}

TEST(VoxelVolume, SphereCastsDrawTheirPathWithoutChangingIt) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
    PlanetGenerator().Generate(volume, 2);
    struct Case {
        Vec3 origin;
        Vec3 direction;
        float radius;
    };
    const Case cases[] = {
        {{0.0f, 15.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0.5f},  // falls onto the planet
        {{0.0f, 15.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.5f},   // passes it by
        {{0.0f, 8.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1.0f},    // touching where it starts, outside solid
    };
    for (const Case& c : cases) {
        const std::optional<VoxelHit> plain = volume.SphereCast(c.origin, c.radius, c.direction, 20.0f);
        // The radius serves as the mark of the third case. Its centre at 8.5 is in empty space,
        // but the sphere reaches down to 7.5, into a planet of radius about 8, so the sweep must
        // report a hit at distance 0.
        if (c.radius == 1.0f) {
            ASSERT_LT(volume.ValueAt(c.origin), kVoxelIso);
            ASSERT_TRUE(plain && plain->distance == 0.0f) << "the sweep probes for the nearest surface";
        }
        // Lives for one round, so the next round's plain cast again runs with no sink installed.
        RecordedDraw draw;
        ExpectSameHit(volume.SphereCast(c.origin, c.radius, c.direction, 20.0f), plain);
        const auto path = draw.Of(RecordedDraw::Kind::Line, debug_colors::kSweep);
        ASSERT_EQ(path.size(), 1u);
        EXPECT_EQ(path[0].a, c.origin);
        // A miss is drawn over the full length asked for, a hit up to where the sphere stopped.
        const float travelled = plain ? plain->distance : 20.0f;
        EXPECT_TRUE(ApproxEqual(path[0].b, c.origin + c.direction * travelled));
        EXPECT_TRUE(draw.Of(RecordedDraw::Kind::Box, debug_colors::kVoxelCell).empty())
            << "the sweep's own probes draw nothing";
    }
}

TEST(PlanetGenerator, DeterministicAndIdenticalAfterResetAndAcrossThreads) {
    const PlanetGenerator generator({.seed = 7});
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 7});
    generator.Generate(volume, 1);
    const std::vector<uint8_t> first = Snapshot(volume);

    volume.ModifySphere(Vec3(0.0f, 8.0f, 0.0f), kIdentity, 2.0f, 6, 15, VoxelModifyMode::Set);
    // Proves that the carve changed something; otherwise the equality after the reset would say
    // nothing about the reset.
    ASSERT_NE(Snapshot(volume), first);
    volume.ClearRestrictions();
    volume.ClearHullMeshes();
    volume.ResetData();
    EXPECT_EQ(volume.DenseChunkCount(), 0u);
    generator.Generate(volume, 4);
    EXPECT_EQ(Snapshot(volume), first);

    VoxelVolume other({.sizeWorld = 20.0f, .depth = 7});
    PlanetGenerator({.seed = 8}).Generate(other, 1);
    EXPECT_NE(Snapshot(other), first) << "another seed gives another planet";
}

TEST(PlanetGenerator, SurfaceIsAPlanetOfRadiusAboutEightWithARamp) {
    const PlanetGenerator generator;  // defaults: radius 8, gentle relief
    VoxelVolume volume;
    generator.Generate(volume, 4);
    // 16 MiB is exactly 256 cubed, the cost of one byte for every voxel, so staying below it
    // requires chunks stored as a single value.
    EXPECT_LT(volume.MemoryBytes(), 16u * 1024 * 1024);
    const int mid = volume.VoxelsPerAxis() / 2;
    EXPECT_EQ(volume.Voxel(mid, mid, mid), kVoxelSolid);
    EXPECT_EQ(volume.Voxel(0, 0, 0), kVoxelEmpty);
    // Along each axis the value falls through the middle values over a few cells (no single step) and
    // crosses the surface within the relief of radius 8.
    for (const Vec3 dir : {kRight, kUp, kForward, -kRight, Vec3(0.6f, 0.0f, -0.8f)}) {
        int ramp = 0;
        // Keeps the first crossing outward from radius 6. If none is found, the -1 stays and fails
        // the check against 8.
        float crossing = -1.0f;
        for (float r = 6.0f; r < 10.0f; r += 0.01f) {
            const float v = volume.ValueAt(dir * r);
            if (v > 20.0f && v < 235.0f) {
                ++ramp;
            }
            if (crossing < 0.0f && v < kVoxelIso) {
                crossing = r;
            }
        }
        EXPECT_NEAR(crossing, 8.0f, 0.45f);
        // ramp counts samples 0.01 units apart, so the product is a width. At a cell size of
        // 0.078125 the bound is about 0.117 units, which takes at least 12 samples.
        EXPECT_GT(ramp * 0.01f, 1.5f * volume.CellSize()) << "values ramp across more than a cell";
    }
}

}  // namespace
}  // namespace wb
