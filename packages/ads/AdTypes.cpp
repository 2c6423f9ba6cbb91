/*
 * Turns the SDK's error codes and formats into fixed names, which AdSdk copies into its messages
 * and call list. The views point at string literals, so they stay valid for the whole run.
 */
#include "packages/ads/AdTypes.h"

namespace wb {

std::string_view ToString(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::None:
            return "None";
        case AdErrorCode::NoFill:
            return "NoFill";
        case AdErrorCode::NoNetwork:
            return "NoNetwork";
        case AdErrorCode::NetworkTimeout:
            return "NetworkTimeout";
        case AdErrorCode::NotInitialized:
            return "NotInitialized";
        case AdErrorCode::FullscreenAdAlreadyShowing:
            return "FullscreenAdAlreadyShowing";
        case AdErrorCode::DisplayFailed:
            return "DisplayFailed";
        case AdErrorCode::InternalError:
            return "InternalError";
    }
    // Reached only by a value outside the named codes; without a default case, compilers can still
    // warn about a missing one.
    return "Unspecified";
}

std::string_view ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::Banner:
            return "banner";
    }
    return "unknown";
}

}  // namespace wb
