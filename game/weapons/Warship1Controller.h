#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Template.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

class MissileFollow;
struct LaunchContext;

/// The warship: chases an invisible marker ("targetMove") with its homing steering while the marker makes
/// curved runs that dip toward the planet and climb out; fires a volley from every fire point whenever the
/// planet lies within 12 units ahead; after two or three more runs it follows the marker out into space
/// and goes back to its pool.
class Warship1Controller : public Cloneable<Warship1Controller, BaseWeaponController> {
  public:
    // --- template values ---
    /// The shell (its root carries a BaseBullet).
    TemplatePtr bulletPrefab;
    /// Seconds between volleys.
    float fireRate = 0.45f;

    // --- found or kept at run time ---
    ComponentRef<MissileFollow> movingController;
    /// The children of "firepoints", in child order.
    std::vector<NodeRef> trFirePoints;
    NodeRef trTargetTemp;
    /// Runs still to make after the current one.
    int countAttack = 0;

    /// Starts the runs at the touched point and the firing.
    void StartMove(Vec3 targetpos);

    void Awake() override;
    void OnDisable() override;
    nlohmann::json DumpState() const override;

    /// The ship from around the launch point, its first run at the touched point.
    static void Launch(const LaunchContext& context);

  private:
    void StartMovingTarget(Vec3 _targetPos);
    void OnRunEnd();
    Routine ieAttack();
    /// 1 for the run at the touched point; the leaving flight is not counted.
    int run_ = 0;
    bool leaving_ = false;
    int volleys_ = 0;
};

}  // namespace wb
