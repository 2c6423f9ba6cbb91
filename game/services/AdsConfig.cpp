/*
 * Picks an identifier set by reference, so the config must outlive it.
 */
#include "game/services/AdsConfig.h"

namespace wb {

const AdsConfig::PlatformIds& AdsConfig::ForPlatform(PlatformId id) const {
    return id == PlatformId::IPhone ? ios : android;
}

}  // namespace wb
