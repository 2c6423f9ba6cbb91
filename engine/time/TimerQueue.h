#pragma once

#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

namespace wb {

/// Callbacks due at a real time (seconds since start-up), run on the main thread by the frame loop,
/// whatever the time scale. Callbacks due at the same time run in the order they were posted.
class TimerQueue {
  public:
    void Post(double dueRealtime, std::function<void()> callback);
    /// Runs every callback due at `nowRealtime`, including ones that callbacks post for now.
    void RunDue(double nowRealtime);
    size_t Pending() const { return queue_.size(); }

  private:
    struct Entry {
        double due;
        uint64_t order;
        std::function<void()> callback;
        bool operator>(const Entry& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue_;
    uint64_t nextOrder_ = 0;
};

}  // namespace wb
