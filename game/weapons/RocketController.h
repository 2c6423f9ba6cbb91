#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Template.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

struct LaunchContext;

/// The small rocket: a short curved flight to a point near the touched spot, a tunnel where it strikes,
/// and a straight flight on when it strikes nothing. Moved by tweens; its body is kinematic.
class RocketController : public Cloneable<RocketController, BaseWeaponController> {
  public:
    // --- template values ---
    /// Units per second, on the curve and on the straight flight after it.
    float speed = 12.0f;
    TemplatePtr explosionPrefab;
    /// Digging steps of the tunnel.
    int power = 12;
    float radiusHole = 0.8f;
    float radiusSurface = 1.0f;

    /// Flies a Catmull-Rom curve from here through a control point bent by `_deltaCurve` to `_targetPos`.
    void FlyToTarget(Vec3 _targetPos, Vec3 _deltaCurve);

    void OnCollisionEnter(const Collision& collision) override;
    void OnDisable() override;
    nlohmann::json DumpState() const override;

    /// The salvo of the weapon input loop: four to six rockets from around the launch point, each to a
    /// point of the unit ball around the touched point; one launch for the spawn delay.
    static void Launch(const LaunchContext& context);

  private:
    void FlyStraight();
    /// Where the rocket is heading: the end of its curve, then the end of its straight flight.
    Vec3 heading_{0.0f};
    bool straight_ = false;
};

}  // namespace wb
