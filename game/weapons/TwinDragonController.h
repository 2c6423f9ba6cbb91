#pragma once

#include <optional>
#include <vector>

#include "engine/core/AnimationCurve.h"
#include "engine/core/Math.h"
#include "engine/routine/Routine.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/weapons/BaseWeaponController.h"

namespace wb {

class Animator;
class ChainFollowRig;
class LaserController;
struct LaunchContext;

/// The twin dragon: dives in an S-bend from far above the touched point to a low orbit of radius 11.5,
/// snakes through six to eight random points of that orbit and climbs out again, all in one path, then
/// goes back to its pool. Every 6 to 9 seconds it plays its attack animation, whose events start and
/// stop the two heads' beams; a running beam burns the planet, or a shield, where it points.
class TwinDragonController : public Cloneable<TwinDragonController, BaseWeaponController> {
  public:
    // --- template values ---
    /// The ease of the whole flight.
    AnimationCurve cuverMove = AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f);

    // --- found or kept at run time ---
    /// The children of "Body", in child order.
    std::vector<NodeRef> trBodys;
    /// The flight path of the current run.
    std::vector<Vec3> wayPoints;
    NodeRef trContainBody;
    ComponentRef<LaserController> laserHeadLeft;
    ComponentRef<LaserController> laserHeadRight;
    RoutineHandle corouLaserHeadLeft;
    RoutineHandle corouLaserHeadRight;
    ComponentRef<Animator> m_animator;
    ComponentRef<ChainFollowRig> bodyRig;

    /// Builds the path from the touched point and starts the flight and the attack timer.
    void StartMove(Vec3 pointStart);

    // Called by the attack animation's events only.
    void HeadLeftAttack();
    void HeadRightAttack();
    void StopLaserHeadLeft();
    void StopLaserHeadRight();

    TwinDragonController();
    TwinDragonController(const TwinDragonController& other);
    void Awake() override;
    void OnDisable() override;
    nlohmann::json DumpState() const override;

    /// The dragon from around the launch point, toward the touched point.
    static void Launch(const LaunchContext& context);

  private:
    void BuildPath(Vec3 n);
    void ResetBody();
    void TurnAlongPath();
    float Progress() const;
    Routine ieFrequence();
    Routine ieLaserAttack(NodeRef _trHead, bool _isleft);

    TweenHandle flight_;
    /// The same curve the flight's tween follows, for the heading along it.
    std::optional<CatmullRomPath> path_;
    double nextAttackAt_ = -1.0;
    int attacks_ = 0;
    bool flipped_ = false;
};

}  // namespace wb
