#include "engine/core/FreedMemoryKeeper.h"

#include <cstdio>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace wb {

FreedMemoryKeeper::FreedMemoryKeeper() : FreedMemoryKeeper(Hooks{&ProcessUsage, &ReleaseProcessMemory}) {}

FreedMemoryKeeper::FreedMemoryKeeper(Hooks hooks) : hooks_(std::move(hooks)) {}

std::optional<FreedMemoryKeeper::Usage> FreedMemoryKeeper::ProcessUsage() {
#if defined(__GLIBC__)
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) {
        return std::nullopt;
    }
    unsigned long size = 0;
    unsigned long residentPages = 0;
    const int read = std::fscanf(file, "%lu %lu", &size, &residentPages);
    std::fclose(file);
    const struct mallinfo2 heap = mallinfo2();
    const size_t inUse = heap.uordblks + heap.hblkhd;
    // A heap that is not the C library's (a sanitizer's, say) reports nothing here.
    if (read != 2 || inUse == 0) {
        return std::nullopt;
    }
    return Usage{.resident = residentPages * static_cast<size_t>(sysconf(_SC_PAGESIZE)), .heapInUse = inUse};
#else
    return std::nullopt;
#endif
}

void FreedMemoryKeeper::ReleaseProcessMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

size_t FreedMemoryKeeper::Slack(const Usage& usage) {
    return usage.resident > usage.heapInUse ? usage.resident - usage.heapInUse : 0;
}

void FreedMemoryKeeper::ReleaseNow() {
    if (hooks_.release) {
        hooks_.release();
    }
    ++releases_;
    if (hooks_.probe) {
        if (const auto usage = hooks_.probe()) {
            reference_ = Slack(*usage);
        }
    }
}

void FreedMemoryKeeper::Poll(double now) {
    if (!settings.enabled || !hooks_.probe || now < nextCheck_) {
        return;
    }
    nextCheck_ = now + settings.checkInterval;
    const auto usage = hooks_.probe();
    if (!usage) {
        return;
    }
    const size_t slack = Slack(*usage);
    if (!reference_ || slack < *reference_) {
        reference_ = slack;
    } else if (slack > *reference_ + settings.slackBytes) {
        ReleaseNow();
    }
}

}  // namespace wb
