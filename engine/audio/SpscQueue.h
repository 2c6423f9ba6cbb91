#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace wb {

/// A bounded queue between exactly one producer thread and one consumer thread, without locks.
template <class T, size_t Capacity>
class SpscQueue {
    static_assert((Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");

  public:
    /// False when full (the item is left untouched).
    bool Push(T&& item) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= Capacity) {
            return false;
        }
        slots_[tail & (Capacity - 1)] = std::move(item);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool Pop(T& out) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) {
            return false;
        }
        out = std::move(slots_[head & (Capacity - 1)]);
        slots_[head & (Capacity - 1)] = T{};
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

  private:
    std::array<T, Capacity> slots_{};
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace wb
