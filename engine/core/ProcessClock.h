#pragma once

#include <chrono>

namespace wb {

namespace process_clock_detail {
// Taken during static initialisation, before main: the nearest the process can see of its own start.
inline const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
}  // namespace process_clock_detail

/// Monotonic seconds since the process started (measured from static initialisation).
inline double SecondsSinceProcessStart() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - process_clock_detail::start)
        .count();
}

inline long MillisecondsSinceProcessStart() {
    return static_cast<long>(SecondsSinceProcessStart() * 1000.0 + 0.5);
}

}  // namespace wb
