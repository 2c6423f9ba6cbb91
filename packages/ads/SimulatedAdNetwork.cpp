/*
 * Supplies the outcomes, delays and revenue of a pretend ad network. A load or show first takes
 * the oldest scripted code of its format, and only with an empty script does it fall back to the
 * settings and the random generator. The settings are public and read at each call, so changes
 * apply at once, except the seed, which needs Reseed.
 */
#include "packages/ads/SimulatedAdNetwork.h"

namespace wb {

SimulatedAdNetwork::SimulatedAdNetwork(AdNetworkSettings settings)
    : settings(settings), random_(settings.seed) {}

// Appends, so repeated calls queue up behind outcomes not yet used.
void SimulatedAdNetwork::ScriptLoads(AdFormat format, std::initializer_list<AdErrorCode> outcomes) {
    scriptedLoads_[Index(format)].insert(scriptedLoads_[Index(format)].end(), outcomes);
}

void SimulatedAdNetwork::ScriptShows(AdFormat format, std::initializer_list<AdErrorCode> outcomes) {
    scriptedShows_[Index(format)].insert(scriptedShows_[Index(format)].end(), outcomes);
}

void SimulatedAdNetwork::Reseed() {
    random_.seed(settings.seed);
}

// A chance at or beyond either limit is decided without using up a random number, so certain
// outcomes do not shift the sequence of later draws.
bool SimulatedAdNetwork::Draw(double chance) {
    if (chance >= 1.0) {
        return true;
    }
    if (chance <= 0.0) {
        return false;
    }
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < chance;
}

std::optional<AdErrorCode> SimulatedAdNetwork::Pop(std::deque<AdErrorCode>& script) {
    if (script.empty()) {
        return std::nullopt;
    }
    const AdErrorCode code = script.front();
    script.pop_front();
    return code;
}

AdErrorCode SimulatedAdNetwork::NextLoad(AdFormat format, bool networkReachable) {
    // A script wins even over a missing network: a queued None fills the load while offline.
    if (const auto scripted = Pop(scriptedLoads_[Index(format)])) {
        return *scripted;
    }
    if (!networkReachable) {
        return AdErrorCode::NoNetwork;
    }
    return Draw(settings.fillRate) ? AdErrorCode::None : AdErrorCode::NoFill;
}

AdErrorCode SimulatedAdNetwork::NextShow(AdFormat format) {
    if (const auto scripted = Pop(scriptedShows_[Index(format)])) {
        return *scripted;
    }
    // Here a successful draw means failure, the reverse of NextLoad.
    return Draw(settings.displayFailureRate) ? AdErrorCode::DisplayFailed : AdErrorCode::None;
}

double SimulatedAdNetwork::LoadSeconds(AdFormat format) const {
    switch (format) {
        case AdFormat::Interstitial:
            return settings.interstitialLoadSeconds;
        case AdFormat::Rewarded:
            return settings.rewardedLoadSeconds;
        case AdFormat::Banner:
            return settings.bannerLoadSeconds;
    }
    return 0.0;
}

// A format other than Rewarded, so also Banner, gets the interstitial's countdown.
double SimulatedAdNetwork::CountdownSeconds(AdFormat format) const {
    return format == AdFormat::Rewarded ? settings.rewardedCountdownSeconds
                                        : settings.interstitialCountdownSeconds;
}

double SimulatedAdNetwork::Revenue(AdFormat format) const {
    switch (format) {
        case AdFormat::Interstitial:
            return settings.interstitialRevenue;
        case AdFormat::Rewarded:
            return settings.rewardedRevenue;
        case AdFormat::Banner:
            return settings.bannerRevenue;
    }
    return 0.0;
}

}  // namespace wb
