#pragma once

#include <string>

#include "engine/platform/Platform.h"

namespace wb {

/// Settings of the build for the ad SDK: its key and the game's three ad units, per platform. They are
/// the credentials of the game's ad account: nothing writes them to the log.
struct AdsConfig {
    struct PlatformIds {
        /// 86 letters, digits, '-' or '_'.
        std::string sdkKey;
        /// 16 lower-case hexadecimal digits each.
        std::string interstitialUnitId;
        std::string rewardedUnitId;
        std::string bannerUnitId;
    };

    // One account: the key is the same on both platforms, the units are the platform's own.
    PlatformIds android{
        "lZPx8kZd_jM3RnzWHZXQg2xW4cv7gfziovzi_FjmaJNTGF1IJUBL6DOp_r_dfXbuL4b61gCf7ffYN3HgsCgAUg",
        "66b71ae3c4695d2d", "36714c08f9ed145b", "2e3a9e65869e8cb0"};
    PlatformIds ios{"lZPx8kZd_jM3RnzWHZXQg2xW4cv7gfziovzi_FjmaJNTGF1IJUBL6DOp_r_dfXbuL4b61gCf7ffYN3HgsCgAUg",
                    "a3173b60c74a2d40", "c857dd5f1ae5a901", "5119bfe19d93d6a7"};

    /// The identifiers for a platform: the iOS set on an iPhone, the Android set elsewhere (the desktop too).
    const PlatformIds& ForPlatform(PlatformId id) const;
};

}  // namespace wb
