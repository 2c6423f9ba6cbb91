#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "engine/tween/Ease.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

class LaserController;
struct LaunchContext;

/// The beam ship: flies to a point 13 units above the touched spot, turns its nose to the planet centre,
/// charges with a spinning model and a converging glow, fires one thick beam for 2 seconds that sends a
/// shock wave out from its first hit, winds down and leaves straight outward.
class ShipLaser2 : public Cloneable<ShipLaser2, BaseWeaponController> {
  public:
    // --- template values ---
    float radiusHole = 1.6f;
    float radiusSurface = 2.2f;
    /// Seconds of charging before the beam.
    float timeConvergent = 1.5f;
    /// Units per second on the approach.
    float speed = 10.0f;
    /// The shock-wave template (its root carries a ShockwaveEffect).
    TemplatePtr shockwaveEffect;
    /// Degrees per second of the model's spin.
    float rotateSpeed = 180.0f;

    // --- found when created ---
    /// The first LaserController on the ship or below it, inactive ones included.
    ComponentRef<LaserController> laserController;
    /// "model": the part that spins.
    NodeRef trModel;
    /// "EffectConvergent": the glow shown while charging.
    NodeRef effectPreAttack;

    /// Starts the whole run at the touched point.
    void FlyToTarget(Vec3 targetpos);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    nlohmann::json DumpState() const override;

    /// The ship from around the launch point, at the touched point.
    static void Launch(const LaunchContext& context);

  private:
    void StartAttack();
    void Spin(Ease ease);
    Routine ieActiveLaser(float timeActive);
    void SetBeamActive(bool active);

    enum class Phase { Idle, Approach, Turn, Charge, Beam, Pause, Exit };
    Phase phase_ = Phase::Idle;
    /// Counts the ship's uses and attacks: the charge waits on the game manager and outlives a despawn,
    /// so when it fires it starts the beam only if the ship is still on the attack it was asked for.
    uint32_t attack_ = 0;
    /// Game time at which the current phase ends (charge, beam, pause, exit).
    double phaseEnds_ = 0.0;
    int shockwaves_ = 0;
    int burns_ = 0;
};

}  // namespace wb
