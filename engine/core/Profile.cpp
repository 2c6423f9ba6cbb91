/*
 * Collects how long named scopes took and prints the sums as a table. Each ProfileScope adds its
 * lifetime, on destruction, to the slot of its name in one process-wide table guarded by a mutex.
 * ProfileTotals copies the slots out under that lock, and ProfileReport formats the copy without
 * holding it.
 */
#include "engine/core/Profile.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace wb {
namespace {

struct Slot {
    std::string name;
    int64_t calls = 0;
    std::chrono::steady_clock::duration total{};
    std::chrono::steady_clock::duration max{};
};

struct Table {
    std::mutex mutex;
    std::vector<Slot> slots;  // a handful of names: a linear search beats a map
};

Table& Totals() {
    static Table table;
    return table;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

#ifdef WB_PROFILE
ProfileScope::~ProfileScope() {
    // Read before taking the lock, so waiting for other threads is not counted in this scope.
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    Table& table = Totals();
    const std::lock_guard lock(table.mutex);
    auto it = std::find_if(table.slots.begin(), table.slots.end(),
                           [this](const Slot& s) { return s.name == name_; });
    if (it == table.slots.end()) {
        // The name is copied because name_ is only a view; insert returns a fresh iterator, as
        // growth may have invalidated the old one.
        it = table.slots.insert(table.slots.end(), Slot{std::string(name_)});
    }
    ++it->calls;
    it->total += elapsed;
    it->max = std::max(it->max, elapsed);
}
#endif

std::vector<ProfileTotal> ProfileTotals() {
    Table& table = Totals();
    const std::lock_guard lock(table.mutex);
    std::vector<ProfileTotal> out;
    out.reserve(table.slots.size());
    for (const Slot& s : table.slots) {
        out.push_back({s.name, s.calls, Seconds(s.total), Seconds(s.max)});
    }
    return out;
}

std::string ProfileReport() {
    const std::vector<ProfileTotal> totals = ProfileTotals();
    if (totals.empty()) {
        return kProfileEnabled ? "Profile: nothing timed yet\n"
                               : "Profile: compiled out (configure with -DWB_PROFILE=ON)\n";
    }
    size_t width = 8;
    for (const ProfileTotal& t : totals) {
        width = std::max(width, t.name.size());
    }
    std::string report;
    char line[256];
    std::snprintf(line, sizeof line, "%-*s %10s %12s %10s %10s\n", static_cast<int>(width), "Profile",
                  "calls", "total ms", "mean ms", "max ms");
    report += line;
    for (const ProfileTotal& t : totals) {
        // Four calls totalling 0.010 s print as 10.000 total ms and 2.5000 mean ms.
        const double mean = t.calls > 0 ? t.totalSeconds / static_cast<double>(t.calls) : 0.0;
        std::snprintf(line, sizeof line, "%-*s %10lld %12.3f %10.4f %10.4f\n", static_cast<int>(width),
                      t.name.c_str(), static_cast<long long>(t.calls), t.totalSeconds * 1e3, mean * 1e3,
                      t.maxSeconds * 1e3);
        report += line;
    }
    return report;
}

void ResetProfile() {
    Table& table = Totals();
    const std::lock_guard lock(table.mutex);
    // A scope still open now adds its whole lifetime when it ends, including the part before the
    // reset.
    table.slots.clear();
}

}  // namespace wb
