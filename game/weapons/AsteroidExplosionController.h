#pragma once

#include "engine/routine/Routine.h"
#include "game/weapons/BaseEffectController.h"

namespace wb {

/// A meteorite's explosion: clears a sphere-brushed disc of the surface that grows in 29 steps toward
/// `maxRadiusClear` over `timeClear`, then lingers a second and goes back to its pool.
class AsteroidExplosionController : public Cloneable<AsteroidExplosionController, BaseEffectController> {
  public:
    // --- template values ---
    float maxRadiusClear = 3.0f;
    float timeClear = 1.2f;

    void OnEnable() override;
    void OnDisable() override;
    nlohmann::json DumpState() const override;

  private:
    Routine ieClear();
    RoutineHandle routineClear_;
    float radius_ = 0.0f;
    int stepsDone_ = 0;
};

}  // namespace wb
