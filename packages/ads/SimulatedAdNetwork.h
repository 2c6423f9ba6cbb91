#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <random>

#include "packages/ads/AdTypes.h"

namespace wb {

/// How the local simulated ad network behaves. Latencies and countdowns are seconds of real time: the
/// network and the advertisement's own clock do not stop when the game pauses.
struct AdNetworkSettings {
    /// Chance that a load is filled (0 to 1); an unfilled load fails with NoFill.
    double fillRate = 1.0;
    /// Chance that a loaded full-screen advertisement fails to show (DisplayFailed).
    double displayFailureRate = 0.0;
    double initLatencySeconds = 0.5;
    double interstitialLoadSeconds = 1.5;
    double rewardedLoadSeconds = 2.0;
    double bannerLoadSeconds = 0.8;
    /// How long a shown advertisement runs before it can be closed (a rewarded one: before it rewards).
    double interstitialCountdownSeconds = 5.0;
    double rewardedCountdownSeconds = 15.0;
    /// Earned per impression, US dollars.
    double interstitialRevenue = 0.004;
    double rewardedRevenue = 0.012;
    double bannerRevenue = 0.0004;
    /// What a watched rewarded advertisement grants.
    AdReward reward{"reward", 1};
    /// Seeds the fill and display draws, so that a run is repeatable.
    uint32_t seed = 1;
};

/// Decides the outcome of each load and each show: first from the scripted queues of the format (tests
/// queue exact outcomes), then by drawing against the settings.
class SimulatedAdNetwork {
  public:
    explicit SimulatedAdNetwork(AdNetworkSettings settings = {});

    AdNetworkSettings settings;

    /// The next loads of `format` end with these codes, in order (None: filled).
    void ScriptLoads(AdFormat format, std::initializer_list<AdErrorCode> outcomes);
    /// The next shows of `format` end with these codes, in order (None: shown).
    void ScriptShows(AdFormat format, std::initializer_list<AdErrorCode> outcomes);
    /// Draws the seed again from the settings.
    void Reseed();

    /// The outcome of a load that starts now; None when it fills.
    AdErrorCode NextLoad(AdFormat format, bool networkReachable);
    /// The outcome of a show that starts now; None when it plays.
    AdErrorCode NextShow(AdFormat format);
    /// Seconds a load of `format` takes.
    double LoadSeconds(AdFormat format) const;
    double CountdownSeconds(AdFormat format) const;
    double Revenue(AdFormat format) const;

  private:
    static size_t Index(AdFormat format) { return static_cast<size_t>(format); }
    bool Draw(double chance);
    static std::optional<AdErrorCode> Pop(std::deque<AdErrorCode>& script);

    std::array<std::deque<AdErrorCode>, 3> scriptedLoads_;
    std::array<std::deque<AdErrorCode>, 3> scriptedShows_;
    std::mt19937 random_;
};

}  // namespace wb
