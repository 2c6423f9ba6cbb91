// Golden hashes of the planet's body: the generated hull, and a scripted run of craters, laser burns and
// skin strokes. They pin what the voxel and paint code produce, bit for bit after quantising, in every
// build and on any number of threads. A change that moves one of these hashes must say so, and why, in
// its commit message; never update a hash to make a test pass without knowing what moved it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "EngineFixture.h"
#include "GoldenHash.h"
#include "packages/paint/Brushes.h"
#include "packages/paint/PaintableTexture.h"
#include "packages/voxel/MarchingCubesHull.h"
#include "packages/voxel/PlanetGenerator.h"
#include "packages/voxel/VoxelComponents.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb::test {
namespace {

/// Every chunk's mesh, in chunk order (whatever thread meshed it): vertices, normals and triangles.
uint64_t HullHash(const MarchingCubesHull& hull) {
    GoldenHash h;
    for (const HullChunkMesh& mesh : hull.Chunks()) {
        if (mesh.Empty()) {
            continue;
        }
        h.Add(mesh.chunk.x);
        h.Add(mesh.chunk.y);
        h.Add(mesh.chunk.z);
        h.Add(static_cast<int64_t>(mesh.positions.size()));
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            h.Add(mesh.positions[i], kPositionSteps);
            h.Add(mesh.normals[i], kDirectionSteps);
        }
        h.Add(static_cast<int64_t>(mesh.indices.size()));
        for (const uint32_t index : mesh.indices) {
            h.Add(index);
        }
    }
    return h.Value();
}

/// Every voxel value, chunk by chunk (x fastest inside a chunk); a uniform chunk counts as its value in
/// every voxel, so the hash does not depend on how a chunk is stored.
uint64_t ValueHash(const VoxelVolume& volume) {
    GoldenHash h;
    std::vector<uint8_t> filled(VoxelVolume::kChunkVoxels);
    for (int c = 0; c < volume.ChunkCount(); ++c) {
        if (const auto value = volume.ChunkUniformValue(c)) {
            filled.assign(filled.size(), *value);
            h.Add(filled);
        } else {
            h.Add(volume.ChunkData(c));
        }
    }
    return h.Value();
}

struct HullCase {
    int depth;
    uint64_t values;
    uint64_t hull;
};

TEST(GoldenHash, GeneratedPlanetHull) {
    const HullCase cases[] = {
        {6, 0x2aa52c0a4e1de824, 0x8f579ce24dd811a5},
        {8, 0xe044e184a0f6c481, 0xc4c1ed54eefe37e8},
    };
    for (const HullCase& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        VoxelVolume volume({.sizeWorld = 20.0f, .depth = c.depth});
        PlanetGenerator().Generate(volume, 4);
        MarchingCubesHull hull;
        hull.Update(volume, 4);
        EXPECT_EQ(HexHash(ValueHash(volume)), HexHash(c.values));
        EXPECT_EQ(HexHash(HullHash(hull)), HexHash(c.hull));
        // One thread makes the same planet and hull as several.
        VoxelVolume again({.sizeWorld = 20.0f, .depth = c.depth});
        PlanetGenerator().Generate(again, 1);
        EXPECT_EQ(HexHash(ValueHash(again)), HexHash(c.values));
        MarchingCubesHull single;
        single.Update(again, 1);
        EXPECT_EQ(HexHash(HullHash(single)), HexHash(c.hull));
    }
}

// The sandbox's planet under a scripted run: craters (set to empty at depth 6), laser burns (lowered by
// 15 at depth 8), a bump raised back, and the skin scorched at each, one edit a frame with the hull
// re-meshing only what changed in each frame's flush.
class GoldenCarveRun : public EngineFixture {};

TEST_F(GoldenCarveRun, CratersBurnsAndStrokes) {
    Node& planet = world().CreateNode("Planet");
    planet.SetActive(false);
    auto& volume = planet.AddComponent<VoxelVolumeComponent>();
    volume.settings.volume.depth = 8;
    volume.settings.generator = {.radius = 8.0f, .reliefAmplitude = 0.12f, .seed = 7};
    volume.settings.generateOnAwake = true;
    volume.settings.generateThreads = 4;
    auto& hull = planet.AddComponent<MarchingCubesHullComponent>();
    hull.settings.volume = &volume;
    hull.settings.meshThreads = 4;
    planet.SetActive(true);
    Step(1);

    PaintableTexture skin =
        PaintableTexture::UvSphere(256, 128, 8.16f, std::vector<uint8_t>(256 * 128 * 4, 200));
    const PaintTarget targets[] = {{&skin, Mat4(1.0f)}};
    SphereBrush brush;
    brush.settings.blendMode = PaintBlendMode::EraseScorched;
    brush.settings.color = Color(0.2f, 0.13f, 0.09f, 1.0f);
    brush.settings.hardness = 0.6f;

    struct Edit {
        Vec3 point;
        float radius;
        int depth;
        uint8_t value;
        VoxelModifyMode mode;
    };
    const Edit edits[] = {
        {{0.0f, 0.0f, -8.0f}, 1.1f, 6, 15, VoxelModifyMode::Set},
        {{5.2f, 4.1f, -4.3f}, 1.6f, 6, 15, VoxelModifyMode::Set},
        {{-3.0f, -7.1f, 2.0f}, 0.8f, 6, 15, VoxelModifyMode::Set},
        {{0.3f, 0.2f, -7.9f}, 0.45f, 8, 15, VoxelModifyMode::Subtractive},
        {{0.5f, 0.2f, -7.85f}, 0.45f, 8, 15, VoxelModifyMode::Subtractive},
        {{0.7f, 0.25f, -7.8f}, 0.45f, 8, 15, VoxelModifyMode::Subtractive},
        {{7.9f, 0.5f, 1.0f}, 0.45f, 8, 15, VoxelModifyMode::Subtractive},
        {{7.9f, 0.5f, 1.0f}, 0.45f, 8, 15, VoxelModifyMode::Subtractive},
        {{-2.0f, 7.5f, -1.5f}, 0.7f, 7, 60, VoxelModifyMode::Additive},
        {{5.0f, 4.0f, -4.2f}, 0.9f, 8, 255, VoxelModifyMode::Set},  // a plug in the second crater
        {{0.0f, 0.0f, -8.0f}, 2.4f, 5, 0, VoxelModifyMode::Set},    // the first crater widened, coarser
    };
    for (const Edit& e : edits) {
        EXPECT_TRUE(volume.ModifySphere(e.point, kIdentity, e.radius, e.depth, e.value, e.mode));
        brush.settings.radius = e.radius * 1.8f;
        brush.settings.scorchWidth = e.depth < 8 ? 1.0f - 0.95f / 1.8f : 1.0f - 0.9f / 1.8f;
        brush.Paint(targets, e.point);
        Step(1);
    }

    EXPECT_EQ(HexHash(ValueHash(volume.Volume())), HexHash(0xd1c113bf0a4c7610));
    EXPECT_EQ(HexHash(HullHash(hull.Hull())), HexHash(0x6ffa53003be45bf1));
    GoldenHash strokes;
    strokes.Add(skin.Pixels());
    EXPECT_EQ(HexHash(strokes.Value()), HexHash(0x41a696dc20fd16bd));

    // The hull patched frame by frame is the hull meshed afresh from the final values (at the same
    // levels: the skirts that follow a neighbour's level too).
    MarchingCubesHull fresh;
    fresh.SetLod(hull.settings.lod);
    fresh.Update(volume.Volume(), 4);
    EXPECT_EQ(HexHash(HullHash(hull.Hull())), HexHash(HullHash(fresh)));
}

}  // namespace
}  // namespace wb::test
