#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace wb {

/// Runs body(worker, index) for every index in [0, count) on up to `threads` threads (the caller's
/// thread is worker 0) and returns when all are done. Indices are handed out one at a time, so uneven
/// work balances itself. No thread outlives the call.
template <class Body>
void ParallelFor(int count, int threads, Body&& body) {
    threads = std::clamp(threads, 1, std::max(1, count));
    if (threads == 1) {
        for (int i = 0; i < count; ++i) {
            body(0, i);
        }
        return;
    }
    std::atomic<int> next{0};
    auto run = [&](int worker) {
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            body(worker, i);
        }
    };
    std::vector<std::jthread> pool;
    pool.reserve(static_cast<size_t>(threads - 1));
    for (int w = 1; w < threads; ++w) {
        pool.emplace_back(run, w);
    }
    run(0);
}

/// Threads a package call may use for bulk work: the machine's cores, at most `cap`.
inline int WorkerThreads(int cap = 8) {
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(static_cast<int>(hw == 0 ? 1 : hw), 1, cap);
}

}  // namespace wb
