#pragma once

#include <optional>
#include <string_view>

#include "packages/ads/AdTypes.h"

namespace wb {

/// "interstitial", "rewarded" or "banner".
std::optional<AdFormat> AdFormatByName(std::string_view name);

/// Starts the running engine's ad SDK with no network delays and puts one advertisement of `format` on
/// screen as soon as it has loaded (a banner: at the bottom, black), to look at the ad screens.
void StartAdsDemo(AdFormat format);

}  // namespace wb
