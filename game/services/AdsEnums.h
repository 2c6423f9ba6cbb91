#pragma once

namespace wb {

/// The ad networks the facade dispatches to.
enum class AdsNetwork : int {
    Admob = 0,
    Applovin = 1,
};

/// The advertisement formats.
enum class AdsType : int {
    Banner = 0,
    Interstitial = 1,
    RewardVideo = 2,
};

/// Where an advertisement is asked for; every caller passes General and the networks ignore it.
enum class AdditionAdsType : int {
    General = 0,
    BannerPauseGame = 1,
};

}  // namespace wb
