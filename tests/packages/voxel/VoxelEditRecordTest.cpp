#include <gtest/gtest.h>

#include "packages/voxel/VoxelEditRecord.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {
namespace {

TEST(VoxelEditRecord, KeepsTheNewestEditsFirstAndForgetsTheOldest) {
    VoxelEditRecord record;
    EXPECT_TRUE(record.Empty());
    for (int i = 0; i < 20; ++i) {
        record.Push({.centre = Vec3(static_cast<float>(i) * 5.0f, 0.0f, 0.0f),
                     .radius = 1.0f,
                     .time = static_cast<double>(i)});
    }
    ASSERT_EQ(record.Size(), VoxelEditRecord::kCapacity);
    for (size_t i = 0; i < record.Size(); ++i) {
        EXPECT_EQ(record[i].time, 19.0 - static_cast<double>(i));
    }
    const size_t version = record.Version();
    record.Clear();
    EXPECT_TRUE(record.Empty());
    EXPECT_NE(record.Version(), version) << "a reader sees the record changed";
}

// A held beam or a crater that digs on adds an edit every frame at nearly the same spot: those join the
// newest entry (a ball around both, refreshed in time) until it would grow past half as big again.
TEST(VoxelEditRecord, EditsBesideTheNewestJoinIt) {
    VoxelEditRecord record;
    record.Push({.centre = Vec3(50.0f, 0.0f, 0.0f), .radius = 2.0f, .time = 0.5});  // an older crater
    for (int i = 0; i < 30; ++i) {
        record.Push({.centre = Vec3(0.02f * static_cast<float>(i), 0.0f, 0.0f),
                     .radius = 1.0f,
                     .time = static_cast<double>(i)});
    }
    ASSERT_EQ(record.Size(), 2u) << "a beam held still is one entry";
    EXPECT_EQ(record[0].time, 29.0);
    EXPECT_LE(record[0].radius, VoxelEditRecord::kJoinGrowth * 1.0f);
    EXPECT_LE(glm::length(record[0].centre - Vec3(0.58f, 0.0f, 0.0f)) + 1.0f, record[0].radius + 1e-4f)
        << "the joined ball holds the last edit";
    EXPECT_EQ(record[1].time, 0.5);

    // Dragged across the ground the beam leaves a chain of entries about a radius apart.
    for (int i = 1; i <= 40; ++i) {
        record.Push(
            {.centre = Vec3(0.58f, 0.1f * static_cast<float>(i), 0.0f), .radius = 1.0f, .time = 30.0 + i});
    }
    EXPECT_GE(record.Size(), 4u);
    EXPECT_LE(record.Size(), 6u);
}

TEST(VoxelEditRecord, TheVolumeRecordsTheEditsThatChangedItUntilReset) {
    VoxelVolume volume({.sizeWorld = 20.0f, .depth = 6});
    volume.Fill(kVoxelSolid);
    volume.SetTransform(TRS(Vec3(10.0f, 0.0f, 0.0f), kIdentity, Vec3(2.0f)));
    volume.SetEditClock(3.25);
    ASSERT_TRUE(volume.ModifySphere(Vec3(10.0f, 4.0f, 0.0f), kIdentity, 3.0f, 6, 15, VoxelModifyMode::Set));
    ASSERT_EQ(volume.Edits().Size(), 1u);
    EXPECT_NEAR(glm::length(volume.Edits()[0].centre - Vec3(0.0f, 2.0f, 0.0f)), 0.0f, 1e-5f)
        << "in the volume's frame";
    EXPECT_FLOAT_EQ(volume.Edits()[0].radius, 1.5f);
    EXPECT_EQ(volume.Edits()[0].time, 3.25);

    EXPECT_FALSE(volume.ModifySphere(Vec3(10.0f, 4.0f, 0.0f), kIdentity, 3.0f, 6, 15, VoxelModifyMode::Set));
    EXPECT_FALSE(volume.ModifySphere(Vec3(100.0f, 0.0f, 0.0f), kIdentity, 1.0f, 6, 15, VoxelModifyMode::Set));
    EXPECT_EQ(volume.Edits().Size(), 1u) << "edits that change nothing are not recorded";

    volume.ResetData();
    EXPECT_TRUE(volume.Edits().Empty()) << "a reset planet has no fresh craters";
}

}  // namespace
}  // namespace wb
