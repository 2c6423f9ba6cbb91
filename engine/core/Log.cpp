/*
 * Counts each message by level, prints it to stderr unless quiet, then copies it into every live
 * LogCapture, which attaches its own line buffer on construction and detaches it on destruction.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace wb {
namespace {

struct LogState {
    bool quiet = false;
    // Indexed by the numeric value of LogLevel (Error is 2), so a new level needs a larger array.
    std::array<uint64_t, 3> counts{};
};

// Built on first call, so static initialisers elsewhere can already log.
LogState& State() {
    static LogState state;
    return state;
}

std::vector<std::vector<std::string>*>& Sinks() {
    static std::vector<std::vector<std::string>*> sinks;
    return sinks;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    ++State().counts[static_cast<size_t>(level)];
    if (!State().quiet) {
        const char* prefix = level == LogLevel::Error     ? "error: "
                             : level == LogLevel::Warning ? "warning: "
                                                          : "";
        // The explicit length is needed because a string_view need not end in a null.
        std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    }
    for (auto* sink : Sinks()) {
        sink->emplace_back(message);
    }
}

uint64_t Log::Count(LogLevel level) {
    return State().counts[static_cast<size_t>(level)];
}

void Log::SetQuiet(bool quiet) {
    State().quiet = quiet;
}

LogCapture::LogCapture() {
    Sinks().push_back(&lines_);
}

LogCapture::~LogCapture() {
    // Removal is by address, so captures may end in any order.
    std::erase(Sinks(), &lines_);
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace wb
