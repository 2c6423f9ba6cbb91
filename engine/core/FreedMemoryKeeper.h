#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace wb {

/// Gives memory the heap holds freed but still resident back to the system once enough of it has piled up.
/// The C library keeps freed pages for reuse: after a planet is made anew or carved deep, or a screen's
/// pictures are dropped, megabytes stay resident that nothing uses. Polled once a frame; it looks at the
/// process counters once a check interval, and releases only when the resident memory beyond what the heap
/// has in use ("slack") has grown by more than a threshold since the last release. Slack that a release
/// cannot give back (a driver's own mappings) becomes the new reference, and slack that comes straight back
/// after a release (a driver's per-frame buffers) is taken for working memory: neither is released again
/// and again.
class FreedMemoryKeeper {
  public:
    struct Usage {
        size_t resident = 0;   ///< bytes of the process in memory
        size_t heapInUse = 0;  ///< bytes the heap has handed out and not had back
    };
    /// How the keeper reads the process and releases memory; the defaults use the C library and /proc.
    struct Hooks {
        /// No value where the figures are not known: the keeper then does nothing.
        std::function<std::optional<Usage>()> probe;
        std::function<void()> release;
    };
    struct Settings {
        double checkInterval = 1.0;  ///< seconds between looks at the counters
        size_t slackBytes = size_t{1} << 20;
        bool enabled = true;
    };

    FreedMemoryKeeper();
    explicit FreedMemoryKeeper(Hooks hooks);

    Settings settings;

    /// `now` is any clock in seconds that moves on with the frames.
    void Poll(double now);
    /// Releases at once (and takes the slack left as the new reference).
    void ReleaseNow();
    int Releases() const { return releases_; }

    /// The process's own figures, where the system tells them.
    static std::optional<Usage> ProcessUsage();
    static std::optional<size_t> ResidentBytes();
    static std::optional<size_t> HeapInUseBytes();
    /// Hands the heap's unused pages back to the system, where the C library can.
    static void ReleaseProcessMemory();

  private:
    static size_t Slack(const Usage& usage);

    Hooks hooks_;
    std::optional<size_t> reference_;  // the slack left by the last release, or the lowest since
    size_t working_ = 0;               // slack above the reference that comes straight back after a release
    size_t lastReleased_ = 0;
    static constexpr size_t kMostBackoff = 16;
    size_t backoff_ = 1;  // the threshold's multiple: doubles with each release that came straight back
    bool justReleased_ = false;
    double nextCheck_ = 0.0;
    int releases_ = 0;
};

}  // namespace wb
