#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace wb {

/// The three advertisement formats of the SDK.
enum class AdFormat { Interstitial, Rewarded, Banner };

/// How an advertisement failed to load or to show.
enum class AdErrorCode {
    None,
    /// The network had no advertisement to give.
    NoFill,
    /// The device has no network.
    NoNetwork,
    NetworkTimeout,
    /// A load or a banner before the SDK finished initialising.
    NotInitialized,
    /// A full-screen advertisement is on screen already.
    FullscreenAdAlreadyShowing,
    /// The advertisement could not be presented.
    DisplayFailed,
    InternalError,
};

/// The SDK's name of an error code, as the game logs it ("NoFill").
std::string_view ToString(AdErrorCode code);
/// "interstitial", "rewarded", "banner": how the SDK names a format where a unit id must not appear.
std::string_view ToString(AdFormat format);

/// Where a banner sits on the screen.
enum class BannerPosition { TopCenter, BottomCenter };

/// The advertisement a notification is about.
struct AdInfo {
    std::string adUnitId;
    AdFormat format = AdFormat::Interstitial;
    /// The demand source that filled it.
    std::string networkName;
    /// What the impression earned, in US dollars (0 before it was shown).
    double revenue = 0.0;
};

struct AdErrorInfo {
    AdErrorCode code = AdErrorCode::None;
    /// For a developer; never shown to a player.
    std::string message;
};

/// What a rewarded advertisement grants once it has been watched to the end.
struct AdReward {
    std::string label;
    int amount = 0;
};

/// One call the game made into the SDK: its name and format, without unit ids or keys.
struct AdSdkCall {
    std::string name;
    /// Empty for calls about the SDK as a whole.
    std::string format;
    int64_t frame = 0;
    bool operator==(const AdSdkCall&) const = default;
};

}  // namespace wb
