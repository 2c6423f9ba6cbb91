#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

/// True in builds configured with -DWB_PROFILE=ON; otherwise every ProfileScope is an empty type that
/// the optimiser removes and the totals stay empty.
#ifdef WB_PROFILE
inline constexpr bool kProfileEnabled = true;
#else
inline constexpr bool kProfileEnabled = false;
#endif

/// What the scopes of one name measured so far (inclusive of the scopes inside them).
struct ProfileTotal {
    std::string name;
    int64_t calls = 0;
    double totalSeconds = 0.0;
    double maxSeconds = 0.0;
};

/// Totals by name, in the order the names were first timed; empty when profiling is compiled out.
std::vector<ProfileTotal> ProfileTotals();
/// The totals as a table (calls, total, mean and worst milliseconds), one line per name.
std::string ProfileReport();
/// Forgets every total (a benchmark calls it after warming up).
void ResetProfile();

#ifdef WB_PROFILE
/// Times its own lifetime and adds it to the totals of `name`:
/// `[[maybe_unused]] ProfileScope scope{"Physics.Step"};`. The name must outlive the scope. Safe from any
/// thread; a lock per scope, so time whole phases, not inner loops.
class ProfileScope {
  public:
    explicit ProfileScope(std::string_view name) : name_(name), start_(std::chrono::steady_clock::now()) {}
    ~ProfileScope();
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

  private:
    std::string_view name_;
    std::chrono::steady_clock::time_point start_;
};
#else
/// Profiling is compiled out: nothing is timed.
class ProfileScope {
  public:
    explicit constexpr ProfileScope(std::string_view) {}
};
#endif

}  // namespace wb
