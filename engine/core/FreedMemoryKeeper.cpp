#include "engine/core/FreedMemoryKeeper.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

namespace wb {

FreedMemoryKeeper::FreedMemoryKeeper() : FreedMemoryKeeper(Hooks{&ProcessUsage, &ReleaseProcessMemory}) {}

FreedMemoryKeeper::FreedMemoryKeeper(Hooks hooks) : hooks_(std::move(hooks)) {}

std::optional<size_t> FreedMemoryKeeper::ResidentBytes() {
#if defined(__GLIBC__)
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr) {
        return std::nullopt;
    }
    unsigned long size = 0;
    unsigned long residentPages = 0;
    const int read = std::fscanf(file, "%lu %lu", &size, &residentPages);
    std::fclose(file);
    if (read != 2) {
        return std::nullopt;
    }
    return residentPages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#else
    return std::nullopt;
#endif
}

std::optional<size_t> FreedMemoryKeeper::HeapInUseBytes() {
#if defined(__GLIBC__)
    const struct mallinfo2 heap = mallinfo2();
    const size_t inUse = heap.uordblks + heap.hblkhd;
    // A heap that is not the C library's (a sanitizer's, say) reports nothing here.
    if (inUse == 0) {
        return std::nullopt;
    }
    return inUse;
#else
    return std::nullopt;
#endif
}

std::optional<FreedMemoryKeeper::Usage> FreedMemoryKeeper::ProcessUsage() {
    const auto resident = ResidentBytes();
    const auto inUse = HeapInUseBytes();
    if (!resident || !inUse) {
        return std::nullopt;
    }
    return Usage{.resident = *resident, .heapInUse = *inUse};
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
    const auto before = hooks_.probe ? hooks_.probe() : std::nullopt;
    if (hooks_.release) {
        hooks_.release();
    }
    ++releases_;
    const auto after = hooks_.probe ? hooks_.probe() : std::nullopt;
    if (after) {
        reference_ = Slack(*after);
    }
    lastReleased_ =
        before && after && before->resident > after->resident ? before->resident - after->resident : 0;
    justReleased_ = true;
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
    }
    const size_t above = slack - *reference_;
    if (justReleased_) {
        justReleased_ = false;
        // Most of what the last release gave back came straight back: it is someone's working memory
        // (a GL driver's per-frame buffers), and releasing it again would only cost page faults. Its
        // size wavers from frame to frame, so each such release also raises the bar past the wavering.
        if (lastReleased_ > 0 && above >= lastReleased_ / 2) {
            working_ = std::max(working_, above);
            backoff_ = std::min(backoff_ * 2, kMostBackoff);
        } else {
            backoff_ = std::max(backoff_ / 2, size_t{1});
        }
    }
    if (above < working_) {
        working_ = std::max(above, working_ - working_ / 16);  // a working set that shrank is forgotten
        if (working_ < settings.slackBytes) {
            backoff_ = 1;
        }
    }
    if (above > working_ + settings.slackBytes * backoff_) {
        ReleaseNow();
    }
}

}  // namespace wb
