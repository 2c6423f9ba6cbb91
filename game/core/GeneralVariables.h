#pragma once

#include <map>

#include "game/core/GameTypes.h"

namespace wb {

class GameMgr;

/// Run-time values shared across the game: the spawn delay of each launched weapon, the height of the
/// screen's top inset in canvas units, and when the last interstitial was shown.
class GeneralVariables {
  public:
    /// Fills the spawn delays and measures the top inset from the platform's screen and safe area.
    explicit GeneralVariables(GameMgr& gamemgr);

    /// The inset band above the safe area, in units of the 2,500-unit reference canvas.
    static float TopSafeAreaUI(float screenHeightPixels, float safeAreaYMaxPixels);

    GameMgr& gameMgr;
    /// Minimum seconds between two launches of the same weapon. The held laser has no entry.
    std::map<WeaponType, float> TimeDelaySpawnWeapon;
    /// Game time of the last interstitial; far in the past so the first one is never held back.
    float markTimeLastShowInter = -1000.0f;
    float topSafeAreaUI = 0.0f;
};

}  // namespace wb
