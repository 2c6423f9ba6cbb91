// The worker pool behind ParallelFor: every index once, worker numbers that are safe to index scratch by,
// nested and concurrent calls, and exceptions, over many calls so that the helpers kept between calls
// are reused in every state they can be left in.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "packages/voxel/ParallelFor.h"

namespace wb::test {
namespace {

TEST(ParallelFor, EveryIndexOnceOnWorkersThatNeverShareANumber) {
    struct Case {
        int count;
        int threads;
    };
    const Case cases[] = {{0, 8}, {1, 8}, {2, 2}, {5, 3}, {7, 64}, {300, 8}, {300, 1}, {1000, 2}};
    for (int round = 0; round < 50; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE("count " + std::to_string(c.count) + ", threads " + std::to_string(c.threads));
            std::vector<std::atomic<int>> hits(static_cast<size_t>(c.count));
            std::vector<std::atomic<int>> busy(static_cast<size_t>(std::max(1, c.threads)));
            std::atomic<int> badWorker{0};
            std::atomic<int> shared{0};
            ParallelFor(c.count, c.threads, [&](int worker, int index) {
                if (worker < 0 || worker >= std::max(1, c.threads)) {
                    badWorker.fetch_add(1);
                    return;
                }
                // A worker number belongs to one thread at a time: scratch indexed by it is never shared.
                if (busy[static_cast<size_t>(worker)].exchange(1) != 0) {
                    shared.fetch_add(1);
                }
                hits[static_cast<size_t>(index)].fetch_add(1);
                busy[static_cast<size_t>(worker)].store(0);
            });
            EXPECT_EQ(badWorker.load(), 0);
            EXPECT_EQ(shared.load(), 0);
            for (int i = 0; i < c.count; ++i) {
                ASSERT_EQ(hits[static_cast<size_t>(i)].load(), 1) << "index " << i;
            }
        }
    }
}

TEST(ParallelFor, WritesOfEveryWorkerAreSeenWhenItReturns) {
    // Plain (not atomic) writes: the call must hand them over to the caller on its return.
    std::vector<int> out(4096, 0);
    for (int round = 1; round <= 20; ++round) {
        ParallelFor(static_cast<int>(out.size()), 8,
                    [&](int, int index) { out[static_cast<size_t>(index)] = index * round; });
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(out[i], static_cast<int>(i) * round);
        }
    }
}

TEST(ParallelFor, NestedAndConcurrentCallsFinishAllTheirWork) {
    std::atomic<int> inner{0};
    ParallelFor(16, 8, [&](int, int) { ParallelFor(10, 8, [&](int, int) { inner.fetch_add(1); }); });
    EXPECT_EQ(inner.load(), 160);

    // Two callers at once: one loop gets the pool, the other runs on its own thread; both complete.
    std::array<std::atomic<int>, 2> done{};
    std::vector<std::thread> callers;
    for (int t = 0; t < 2; ++t) {
        callers.emplace_back([&done, t] {
            for (int round = 0; round < 30; ++round) {
                ParallelFor(200, 8, [&](int, int) { done[static_cast<size_t>(t)].fetch_add(1); });
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(done[0].load(), 6000);
    EXPECT_EQ(done[1].load(), 6000);
}

TEST(ParallelFor, AThrowingBodyReachesTheCallerAndThePoolCarriesOn) {
    for (int round = 0; round < 10; ++round) {
        std::atomic<int> ran{0};
        EXPECT_THROW(ParallelFor(500, 8,
                                 [&](int, int index) {
                                     ran.fetch_add(1);
                                     if (index == 37) {
                                         throw std::runtime_error("chunk 37");
                                     }
                                 }),
                     std::runtime_error);
        EXPECT_GE(ran.load(), 1);
        std::atomic<int> after{0};
        ParallelFor(500, 8, [&](int, int) { after.fetch_add(1); });
        EXPECT_EQ(after.load(), 500);
    }
}

}  // namespace
}  // namespace wb::test
