/*
 * Keeps callbacks in a heap by due time, then posting order, and pops each before calling it, so a
 * callback may post others.
 */
#include "engine/time/TimerQueue.h"

namespace wb {

void TimerQueue::Post(double dueRealtime, std::function<void()> callback) {
    queue_.push(Entry{dueRealtime, nextOrder_++, std::move(callback)});
}

void TimerQueue::RunDue(double nowRealtime) {
    while (!queue_.empty() && queue_.top().due <= nowRealtime + 1e-9) {
        std::function<void()> callback = queue_.top().callback;
        queue_.pop();
        if (callback) {
            callback();
        }
    }
}

}  // namespace wb
