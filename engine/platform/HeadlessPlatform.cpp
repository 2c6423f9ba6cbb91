/*
 * Replays input from callbacks instead of a real device. Each poll counts one frame, runs the
 * queued callbacks, then those scheduled for that frame number, and returns false after a quit.
 */
#include "engine/platform/HeadlessPlatform.h"

#include "engine/platform/NetworkReachability.h"

namespace wb {

bool HeadlessPlatform::PollEvents(InputState& input) {
    ++frames_;
    // Taken out before running, so a callback that queues another leaves it for the next poll.
    auto events = std::move(queued_);
    queued_.clear();
    for (auto& event : events) {
        event(input);
    }
    auto [begin, end] = scheduled_.equal_range(frames_);
    for (auto it = begin; it != end; ++it) {
        it->second(input);
    }
    scheduled_.erase(begin, end);
    return !quit_;
}

void HeadlessPlatform::Schedule(int64_t frame, std::function<void(InputState&)> event) {
    scheduled_.emplace(frame, std::move(event));
}

void HeadlessPlatform::Queue(std::function<void(InputState&)> event) {
    queued_.push_back(std::move(event));
}

bool HeadlessPlatform::InternetReachable() const {
    return settings_.internetReachable.value_or(AnyNetworkInterfaceUp());
}

}  // namespace wb
