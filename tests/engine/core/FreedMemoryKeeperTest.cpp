#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/core/FreedMemoryKeeper.h"

namespace wb::test {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

// A process whose figures the test sets: freed pages stay resident until a release hands them back, and
// the heap takes freed pages again before new ones.
struct FakeProcess {
    size_t resident = 100 * kMiB;
    size_t heapInUse = 80 * kMiB;
    size_t freedResident = 0;  // of the slack: what a release gives back
    bool known = true;
    int releases = 0;

    FreedMemoryKeeper Keeper() {
        return FreedMemoryKeeper({.probe = [this]() -> std::optional<FreedMemoryKeeper::Usage> {
                                      if (!known) {
                                          return std::nullopt;
                                      }
                                      return FreedMemoryKeeper::Usage{resident, heapInUse};
                                  },
                                  .release =
                                      [this] {
                                          ++releases;
                                          resident -= freedResident;
                                          freedResident = 0;
                                      }});
    }
    void Free(size_t bytes) {
        heapInUse -= bytes;
        freedResident += bytes;
    }
    void Take(size_t bytes) {
        heapInUse += bytes;
        const size_t reused = std::min(freedResident, bytes);
        freedResident -= reused;
        resident += bytes - reused;
    }
};

// Slack past the threshold is handed back at the next check, not before it and not below the threshold.
TEST(FreedMemoryKeeper, ReleasesOnceTheFreedSlackPassesTheThreshold) {
    FakeProcess process;
    FreedMemoryKeeper keeper = process.Keeper();
    keeper.settings.checkInterval = 1.0;
    keeper.settings.slackBytes = 2 * kMiB;
    keeper.Poll(0.0);  // takes the reference
    process.Free(kMiB);
    keeper.Poll(1.0);
    EXPECT_EQ(process.releases, 0);  // under the threshold
    process.Free(2 * kMiB);
    keeper.Poll(1.5);
    EXPECT_EQ(process.releases, 0);  // not yet time to look
    keeper.Poll(2.0);
    EXPECT_EQ(process.releases, 1);
    EXPECT_EQ(process.resident, 97 * kMiB);
    keeper.Poll(3.0);
    EXPECT_EQ(process.releases, 1);  // nothing new
}

// Resident memory outside the heap that a release cannot give back (a driver's mappings) becomes the new
// reference instead of a release at every check; a lower slack lowers the reference.
TEST(FreedMemoryKeeper, SlackThatStaysIsNotReleasedAgainAndAgain) {
    FakeProcess process;
    FreedMemoryKeeper keeper = process.Keeper();
    keeper.settings.slackBytes = kMiB;
    keeper.Poll(0.0);
    process.resident += 8 * kMiB;
    for (int second = 1; second <= 5; ++second) {
        keeper.Poll(second);
    }
    EXPECT_EQ(process.releases, 1);
    process.resident -= 8 * kMiB;  // the mappings went away
    keeper.Poll(6.0);
    process.Free(2 * kMiB);
    keeper.Poll(7.0);
    EXPECT_EQ(process.releases, 2);
}

// Memory that is back within a check of its release (a driver's buffers, freed and taken again every
// frame) is working memory: the keeper stops releasing it, yet still releases what is freed beyond it, and
// forgets the working set once it has shrunk.
TEST(FreedMemoryKeeper, SlackThatComesStraightBackIsLeftAlone) {
    FakeProcess process;
    FreedMemoryKeeper keeper = process.Keeper();
    keeper.settings.slackBytes = kMiB;
    keeper.Poll(0.0);
    const auto frames = [&](double from, double to, size_t working) {
        for (double t = from; t <= to; t += 1.0) {
            process.Free(working);  // freed at the end of a frame ...
            keeper.Poll(t);
            process.Take(working);  // ... and taken again by the next
        }
    };
    frames(1.0, 20.0, 30 * kMiB);
    EXPECT_LE(process.releases, 2);
    const int settled = process.releases;
    process.Free(3 * kMiB);  // freed for good, beyond the working set
    frames(21.0, 22.0, 30 * kMiB);
    EXPECT_EQ(process.releases, settled + 1);
    frames(23.0, 90.0, 0);  // the working set is gone: freed memory is released again
    const int later = process.releases;
    process.Free(2 * kMiB);
    frames(91.0, 92.0, 0);
    EXPECT_EQ(process.releases, later + 1);
}

TEST(FreedMemoryKeeper, DoesNothingWhereTheFiguresAreUnknownOrWhenSwitchedOff) {
    for (const bool known : {false, true}) {
        FakeProcess process;
        process.known = known;
        FreedMemoryKeeper keeper = process.Keeper();
        keeper.settings.enabled = !known;  // the known process has the keeper switched off
        keeper.Poll(0.0);
        process.Free(64 * kMiB);
        keeper.Poll(10.0);
        EXPECT_EQ(process.releases, 0) << known;
    }
}

}  // namespace
}  // namespace wb::test
