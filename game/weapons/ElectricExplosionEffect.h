#pragma once

#include "engine/tween/Tween.h"
#include "game/weapons/BaseEffectController.h"

namespace wb {

/// The electric bomb's explosion: a sphere carved around it that grows to `radiusExplosion` over
/// `timeExplosion`, with two particle systems sized to match.
class ElectricExplosionEffect : public Cloneable<ElectricExplosionEffect, BaseEffectController> {
  public:
    // --- template values ---
    /// Final crater radius, also the particles' start size.
    float radiusExplosion = 3.2f;
    /// Seconds the crater takes to grow, also the particles' start lifetime.
    float timeExplosion = 1.1f;

    TweenHandle tweenScaleRadius;

    void OnEnable() override;
    void OnDisable() override;
    nlohmann::json DumpState() const override;

  private:
    float radius_ = 0.0f;
};

}  // namespace wb
