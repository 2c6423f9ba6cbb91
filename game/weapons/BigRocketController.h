#pragma once

#include "engine/scene/Template.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

struct LaunchContext;

/// The big rocket: the launch gives it a straight velocity toward the touched point; on contact it digs
/// a deep tunnel, or hurts the shield it struck, and explodes.
class BigRocketController : public Cloneable<BigRocketController, BaseWeaponController> {
  public:
    // --- template values ---
    int power = 30;
    float radiusHole = 1.6f;
    float radiusSurface = 2.2f;
    TemplatePtr prefabExplosion;

    void OnCollisionEnter(const Collision& collision) override;
    nlohmann::json DumpState() const override;

    /// Spawns the rocket at the launch point, turned toward the touched point and flying at 7.5 units a
    /// second.
    static void Launch(const LaunchContext& context);
};

}  // namespace wb
