#pragma once

#include <algorithm>
#include <type_traits>

namespace wb {

/// A loop body without its type: calls body(worker, index).
struct ParallelBody {
    void* context = nullptr;
    void (*call)(void* context, int worker, int index) = nullptr;
};

/// Runs `body` for every index in [0, count) on the calling thread (worker 0) and up to `threads` - 1
/// helpers of the package's worker pool, numbered 1 and up, and returns when every index is done. The
/// pool's helpers are started once, on the first call that wants them, and wait between calls; a call
/// made while another is running (from a body, or from a second thread) runs on its caller alone. The
/// first exception a body throws is rethrown here once all workers have stopped.
void RunParallel(int count, int threads, ParallelBody body);

/// Helpers the worker pool holds: WorkerThreads() less the caller's own thread (none on one core).
int WorkerPoolHelpers();

/// Runs body(worker, index) for every index in [0, count) on up to `threads` threads (the caller's
/// thread is worker 0, every worker number is below `threads`) and returns when all are done. Indices
/// are handed out one at a time, so uneven work balances itself.
template <class Body>
void ParallelFor(int count, int threads, Body&& body) {
    threads = std::clamp(threads, 1, std::max(1, count));
    if (threads == 1) {
        for (int i = 0; i < count; ++i) {
            body(0, i);
        }
        return;
    }
    using Stored = std::remove_reference_t<Body>;
    RunParallel(
        count, threads,
        {const_cast<void*>(static_cast<const void*>(&body)),
         [](void* context, int worker, int index) { (*static_cast<Stored*>(context))(worker, index); }});
}

/// Threads a package call may use for bulk work: the cores this process may run on, at most `cap`.
int WorkerThreads(int cap = 8);

}  // namespace wb
