#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wb {

enum class LogLevel { Info, Warning, Error };

/// The development log: lines go to stderr and to every attached sink (tests read them there).
class Log {
  public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);
    /// Lines written at `level` since the process started (quiet or not): the autoplay fails on errors.
    static uint64_t Count(LogLevel level);

    /// Silences stderr (sinks still receive every line); the benchmarks use it.
    static void SetQuiet(bool quiet);
};

/// Collects every log line written while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;
    void Clear() { lines_.clear(); }

  private:
    std::vector<std::string> lines_;
};

}  // namespace wb
