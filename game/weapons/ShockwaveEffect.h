#pragma once

#include "game/weapons/BaseEffectController.h"

namespace wb {

/// A shock wave: clears a decal-brushed disc of the surface that grows linearly to `maxRadiusClear` over
/// `timeClear` seconds, one stroke a frame, then goes back to its pool.
class ShockwaveEffect : public Cloneable<ShockwaveEffect, BaseEffectController> {
  public:
    // --- template values ---
    float maxRadiusClear = 4.0f;
    float timeClear = 0.8f;

    /// Seconds since the effect was enabled.
    float time_temp = 0.0f;

    void OnEnable() override;
    void Update() override;
    nlohmann::json DumpState() const override;
};

}  // namespace wb
