// The worker pool behind ParallelFor: helper threads started once and kept, so that a call pays a wake-up
// rather than a thread start for each helper.
#include "packages/voxel/ParallelFor.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>
#if defined(__linux__)
#include <sched.h>
#endif

namespace wb {
namespace {

// Set on the pool's helpers for good and on a caller while its loop runs: a ParallelFor from there runs
// on that thread alone, so a body may itself loop in parallel without waiting on the workers it holds.
thread_local bool insideLoop = false;
// Set once the pool shuts down at exit; calls made after that (from other objects' destructors) run
// serially. Constant-initialised and trivially destructible, so it outlives the pool.
constinit std::atomic<bool> poolClosed{false};

class WorkerPool {
  public:
    explicit WorkerPool(int helpers) {
        threads_.reserve(static_cast<size_t>(helpers));
        for (int i = 0; i < helpers; ++i) {
            threads_.emplace_back([this] { HelperLoop(); });
        }
    }
    ~WorkerPool() {
        poolClosed.store(true);
        {
            const std::scoped_lock lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) {
            t.join();
        }
    }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int Helpers() const { return static_cast<int>(threads_.size()); }

    /// False when another loop holds the pool: the caller then runs its loop alone.
    bool Run(int count, int threads, ParallelBody body) {
        std::unique_lock submit(submit_, std::try_to_lock);
        if (!submit.owns_lock()) {
            return false;
        }
        Job job{body, count, std::min(threads - 1, Helpers())};
        {
            const std::scoped_lock lock(mutex_);
            job_ = &job;
            ++generation_;
        }
        wake_.notify_all();
        job.Work(0, *this);
        {
            // Closed to latecomers first, so a helper that wakes only now never holds the caller up.
            std::unique_lock lock(mutex_);
            job_ = nullptr;
            done_.wait(lock, [&job] { return job.active == 0; });
        }
        if (job.error) {
            std::rethrow_exception(job.error);
        }
        return true;
    }

  private:
    struct Job {
        ParallelBody body;
        int count;
        int helperLimit;
        std::atomic<int> next{0};
        int joined = 0;  // helpers that took part (under the pool's mutex), also their worker numbers
        int active = 0;  // helpers still working (likewise)
        std::exception_ptr error;

        void Work(int worker, WorkerPool& pool) {
            try {
                for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
                     i = next.fetch_add(1, std::memory_order_relaxed)) {
                    body.call(body.context, worker, i);
                }
            } catch (...) {
                next.store(count, std::memory_order_relaxed);  // the others stop at their next index
                const std::scoped_lock lock(pool.mutex_);
                if (!error) {
                    error = std::current_exception();
                }
            }
        }
    };

    void HelperLoop() {
        insideLoop = true;
        uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stop_ || (job_ != nullptr && generation_ != seen); });
            if (stop_) {
                return;
            }
            seen = generation_;
            Job& job = *job_;
            if (job.joined >= job.helperLimit) {
                continue;  // the loop asked for fewer threads than the pool has
            }
            const int worker = ++job.joined;
            ++job.active;
            lock.unlock();
            job.Work(worker, *this);
            lock.lock();
            if (--job.active == 0) {
                done_.notify_one();
            }
        }
    }

    std::mutex submit_;  // held by the one caller whose loop the pool runs
    std::mutex mutex_;   // guards everything below and the jobs' counts
    std::condition_variable wake_;
    std::condition_variable done_;
    Job* job_ = nullptr;
    uint64_t generation_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

WorkerPool& Pool() {
    // Started on first use; shut down (every helper joined) when the program exits.
    static WorkerPool pool(WorkerPoolHelpers());
    return pool;
}

}  // namespace

int WorkerThreads(int cap) {
    // The cores the process may use (a CPU set or affinity mask can hold fewer than the machine has).
    static const int cores = [] {
#if defined(__linux__)
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) {
            return CPU_COUNT(&set);
        }
#endif
        const unsigned hw = std::thread::hardware_concurrency();
        return hw == 0 ? 1 : static_cast<int>(hw);
    }();
    return std::clamp(cores, 1, std::max(1, cap));
}

int WorkerPoolHelpers() {
    return WorkerThreads(8) - 1;
}

void RunParallel(int count, int threads, ParallelBody body) {
    const auto serial = [&] {
        for (int i = 0; i < count; ++i) {
            body.call(body.context, 0, i);
        }
    };
    if (threads <= 1 || count <= 1 || insideLoop || poolClosed.load() || WorkerPoolHelpers() == 0) {
        serial();
        return;
    }
    insideLoop = true;
    struct Leave {
        ~Leave() { insideLoop = false; }
    } leave;
    if (!Pool().Run(count, threads, body)) {
        serial();
    }
}

}  // namespace wb
