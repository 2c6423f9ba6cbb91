#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wb {

class Engine;
class FreedMemoryKeeper;

/// What an autoplay run did and what it cost, watched frame by frame: launches and picks per weapon,
/// craters, error lines, pools, resident memory. Prints a progress line a minute of game time and one
/// summary line at the end:
///
///     autoplay seed=1 seconds=1800 frames=108000 launches=Laser:40,... picks=Laser:30,... craters=9120
///     errors=0 pools=BaseEffectExplosion:0/64,... rss_kb=start:X,at60s:Y,end:Z rss_growth_pct=0.4
///     pools_grown_after_60s=none rss_before_release_kb=at60s:Y',end:Z'
///
/// (on one line). A pool reads <out now>/<instances made>, which is also the most that were ever out at
/// once. The "at60s" figures are taken at 60 s of game time, or at the end of a shorter run. Resident
/// memory is read once the heap has handed back the pages it holds freed (which the engine's keeper does
/// within a second anyway), so that it tells what the game holds, not where the allocator's slack stood in
/// that frame: that moves by several megabytes while a planet is being carved. The figures as the frames left
/// them follow at the end.
class AutoplaySummary {
  public:
    static constexpr double kProgressSeconds = 60.0;

    AutoplaySummary(uint32_t seed, double seconds) : seed_(seed), seconds_(seconds) {}

    /// Reads the game after a frame.
    void Observe(Engine& engine);
    /// The progress line, once each minute of game time has passed.
    std::optional<std::string> Progress(int round, int givenUp);
    /// The summary line (taken at the last observed frame).
    std::string Line() const;
    /// The pools that made instances after the first minute, "name <made at 60 s> -> <made now>, ...".
    std::string PoolGrowth() const;
    /// Error lines logged since the process started.
    uint64_t Errors() const;

    struct RssSample {
        double gameSeconds = 0.0;
        long kb = 0;
    };
    /// Resident memory at the start and at every minute of game time.
    const std::vector<RssSample>& RssSamples() const { return rss_; }

  private:
    struct Resident {
        long kb = 0;
        long beforeReleaseKb = 0;  ///< as the frame left it
    };
    Resident ReadResident() const;
    /// Instances made per pool, pools of one template name added up.
    static std::map<std::string, std::pair<int, int>> Pools();
    void CountWeapons();
    void CountCraters();

    uint32_t seed_;
    double seconds_;
    FreedMemoryKeeper* keeper_ = nullptr;
    mutable std::optional<std::pair<int64_t, Resident>> lastRead_;  // the frame read, and what it read
    int64_t frames_ = 0;
    double gameTime_ = 0.0;
    std::array<int, 11> launches_{};
    std::array<int, 11> picks_{};
    std::array<float, 11> lastMarks_{};
    int lastWeapon_ = 0;
    bool beamWasOn_ = false;
    uint64_t craters_ = 0;
    uint64_t lastStamp_ = 0;
    uint64_t lastClearStamp_ = 0;
    uint64_t lastVolume_ = 0;
    long rssStart_ = 0;
    std::optional<Resident> rssAt60_;
    std::map<std::string, int> poolsAt60_;
    std::vector<RssSample> rss_;
    double nextProgress_ = kProgressSeconds;
};

}  // namespace wb
