#pragma once

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Node.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

class LaserController;
struct LaunchContext;

/// The laser ship: sinks from where it was launched to a low orbit, circles the planet around a random
/// axis for 35 to 54 seconds and burns the ground under it with a beam that is on for 20 to 39 seconds
/// and off for 5 in turn. Everything starts when it is spawned.
class LaserShip1Controller : public Cloneable<LaserShip1Controller, BaseWeaponController> {
  public:
    /// The ship's beam: the first LaserController on the ship or below it, inactive ones included.
    ComponentRef<LaserController> laserController;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    nlohmann::json DumpState() const override;

    /// The ship 35 units out from the world origin toward the touched point, its nose at the origin.
    static void Launch(const LaunchContext& context);

  private:
    Routine ieFlyToOrbit();
    Routine ieActiveLaser(float timeActive);
    void SetBeamActive(bool active);

    // What the dump reports.
    enum class Phase { Descending, Orbit };
    enum class Beam { Waiting, On, Off };
    Phase phase_ = Phase::Descending;
    Beam beam_ = Beam::Waiting;
    float orbitRadius_ = 0.0f;
    /// Orbit seconds left.
    float lifetime_ = 0.0f;
    /// The beam's on time of this ship, and the seconds left of the current on or off spell.
    float timeActive_ = 0.0f;
    float beamRemaining_ = 0.0f;
    /// Game time at which the beam's off spell ends.
    double offUntil_ = 0.0;
    /// Damage calls so far (craters on the planet and hits on shields).
    int burns_ = 0;
};

}  // namespace wb
