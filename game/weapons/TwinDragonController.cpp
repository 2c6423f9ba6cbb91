/*
 * Flies a pooled dragon along one randomly built path around the world origin while its two heads
 * fire. Launch hands the hit point to StartMove, which builds wayPoints and starts the tween;
 * path_ holds the same curve, so that the tween's updates can turn the dragon along it. Beside the
 * flight, ieFrequence plays an attack animation whose events start and stop a beam routine per
 * head. The flight's end despawns the node, and OnDisable stops what still runs.
 */
#include "game/weapons/TwinDragonController.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/ChainFollowRig.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/time/Time.h"
#include "game/core/GameConfig.h"
#include "game/core/GameMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"
#include "game/weapons/LaserController.h"
#include "game/weapons/ShipBeam.h"

namespace wb {

namespace {

constexpr float kStartDistance = 40.0f;
constexpr float kOrbit = 11.5f;
constexpr float kClimbOut = 35.0f;
// The first orbit target lies at least this far from the dive point.
constexpr float kFirstTargetMinDistance = 3.0f;
// Points on the orbit about this far apart.
constexpr float kOrbitSpacing = 1.8f;
constexpr float kOrbitJitter = 0.7f;
constexpr float kBend = 2.0f;
constexpr float kFlightSpeed = 3.0f;
constexpr const char* kAttackState = "TwinDragon_Attack_1";
// A beam that meets nothing is drawn toward the point this far from the world origin along it.
constexpr float kBeamMissReach = 30.0f;
// A head beam burns every third frame while it keeps hitting: 3 to a shield, or a small subtractive
// crater with the decal.
constexpr ShipBeam::Burn kBeamBurn{.shieldDamage = GameConfig::Damage_LaserDragon,
                                   .radiusHole = 0.95f,
                                   .paintType = PaintType::PaintShape,
                                   .radiusSurface = 1.0f,
                                   .ticksBetween = 2};

}  // namespace

TwinDragonController::TwinDragonController() {
    // The static initialiser runs once, at the first construction, however many dragons follow.
    static const bool registered = [] {
        Animator::RegisterEvent("HeadLeftAttack", &TwinDragonController::HeadLeftAttack);
        Animator::RegisterEvent("HeadRightAttack", &TwinDragonController::HeadRightAttack);
        Animator::RegisterEvent("StopLaserHeadLeft", &TwinDragonController::StopLaserHeadLeft);
        Animator::RegisterEvent("StopLaserHeadRight", &TwinDragonController::StopLaserHeadRight);
        return true;
    }();
    (void)registered;
}

// A copy takes the authored curve only; what it finds and runs is its own.
TwinDragonController::TwinDragonController(const TwinDragonController& other)
    : Cloneable(other), cuverMove(other.cuverMove) {}

// Finds the parts by node name. A missing part leaves its reference empty, and the methods that
// use it test for that. Clearing trBodys keeps a repeated call from listing segments twice.
void TwinDragonController::Awake() {
    Node* root = &GetNode();
    trContainBody = TransformUltil::FindTransformRecursive(root, "Body");
    trBodys.clear();
    if (Node* body = trContainBody.Get()) {
        for (int i = 0; i < body->ChildCount(); ++i) {
            trBodys.emplace_back(body->Child(i));
        }
    }
    if (Node* left = TransformUltil::FindTransformRecursive(root, "LaserBeamLeft")) {
        laserHeadLeft = left->GetComponent<LaserController>();
    }
    if (Node* right = TransformUltil::FindTransformRecursive(root, "LaserBeamRight")) {
        laserHeadRight = right->GetComponent<LaserController>();
    }
    m_animator = root->GetComponent<Animator>();
    bodyRig = root->GetComponent<ChainFollowRig>();
}

// Order matters: old routines stop before the new attack timer starts, and the body rig stays off
// while the node jumps to its start and the segments are put back.
void TwinDragonController::StartMove(Vec3 pointStart) {
    Node& node = GetNode();
    StopAllRoutines();
    if (ChainFollowRig* rig = bodyRig.Get()) {
        rig->SetEnabled(false);
    }
    StartRoutine(ieFrequence());

    const Vec3 n = SafeNormalize(pointStart);
    tween::Kill(node);
    node.SetPosition(n * kStartDistance);
    BuildPath(n);

    // Rolled so that the dive pulls up into the first orbit leg over the dragon's back.
    const Vec3 leg = wayPoints[4] - wayPoints[3];
    node.SetRight(SafeNormalize(glm::cross(leg, wayPoints[3] - wayPoints[2])));
    // SetRight settles one axis and can leave up facing away from the first orbit leg. If they are
    // 120 degrees apart, half a turn about forward reverses up and leaves 60.
    flipped_ = Angle(leg, node.Up()) > 90.0f;
    if (flipped_) {
        node.Rotate(kForward, 180.0f, Space::Self);
        Log::Info("flip");
    }

    ResetBody();
    if (ChainFollowRig* rig = bodyRig.Get()) {
        rig->SetEnabled(true);
    }

    PathOptions options;
    options.subdivisionsPerSegment = 10;
    options.closed = false;
    // The same points the tween will run through, to turn the dragon along them.
    std::vector<Vec3> points{node.Position()};
    for (const Vec3& p : wayPoints) {
        if (glm::length(p - points.back()) > 1e-5f) {
            points.push_back(p);
        }
    }
    // Subdivisions and closing must match the tween's options, or the same fraction of the length
    // would be another spot and the heading would not fit the position.
    path_.emplace(std::move(points), options.subdivisionsPerSegment, options.closed);
    flight_ = tween::Path(node, wayPoints, kFlightSpeed, options)
                  .SetSpeedBased()
                  .SetEase(cuverMove)
                  .OnUpdate([this] { TurnAlongPath(); })
                  .OnComplete([this] { SimplePool::Despawn(GetNode()); });
}

// Lays out four points inward along the unit vector n, then the orbit targets with points between
// them, then the climb out. StartMove and the bend below rely on index 3 being the foot of the
// dive and index 4 the point after it.
void TwinDragonController::BuildPath(Vec3 n) {
    wayPoints.clear();
    for (const float radius : {35.0f, 25.0f, 17.0f, kOrbit}) {
        wayPoints.push_back(n * radius);
    }
    const int count = Random::Range(6, 9);
    for (int i = 0; i < count; ++i) {
        Vec3 p = SafeNormalize(Random::InsideUnitSphere()) * kOrbit;
        if (i == 0) {
            // At 3 units or more the spacing gives at least round(3 / 1.8) = 2 steps, so index 4
            // is a point on the way to the target and the first leg has a usable direction.
            while (glm::distance(p, wayPoints.back()) < kFirstTargetMinDistance) {
                p = SafeNormalize(Random::InsideUnitSphere()) * kOrbit;
            }
        }
        const Vec3 last = wayPoints.back();
        // A straight distance of 9 gives 5 steps, so 4 points in between. Under 2.7 the count is 0
        // or 1 and the loop adds nothing.
        const int steps = static_cast<int>(std::lround(glm::distance(p, last) / kOrbitSpacing));
        for (int j = 1; j < steps; ++j) {
            const Vec3 q = last + (p - last) * (static_cast<float>(j) / static_cast<float>(steps));
            // The first leg runs along a clean arc, later ones wander a little.
            const Vec3 e = i == 0 ? Vec3(0.0f) : Random::InsideUnitSphere();
            // The straight line between targets cuts below the orbit, so its points are pushed out
            // to the radius. Normalising again after the jitter leaves only the sideways part of
            // it.
            const Vec3 w = SafeNormalize(q) * kOrbit + e * kOrbitJitter;
            wayPoints.push_back(SafeNormalize(w) * kOrbit);
        }
        wayPoints.push_back(p);
    }
    wayPoints.push_back(SafeNormalize(wayPoints.back()) * kClimbOut);
    // The S-bend of the dive.
    wayPoints[2] += SafeNormalize(wayPoints[3] - wayPoints[4]) * kBend;
    // Shifts this point 2 units along the first leg's direction, against the shift above. Points 3
    // and 4 stay put, so both use the same direction.
    wayPoints[1] += SafeNormalize(wayPoints[4] - wayPoints[3]) * kBend;
}

// Puts the segments back into their starting chain. Height passes down the chain: -0.1 holds up to
// index 24, then every further segment adds 0.03, giving -0.07, -0.04 and so on. After a missing
// segment the height starts again from 0.
void TwinDragonController::ResetBody() {
    if (trBodys.empty()) {
        return;
    }
    if (Node* first = trBodys[0].Get()) {
        first->localPosition = Vec3(0.0f, -0.1f, 0.15f);
    }
    for (size_t k = 1; k < trBodys.size(); ++k) {
        Node* segment = trBodys[k].Get();
        const Node* previous = trBodys[k - 1].Get();
        if (segment == nullptr) {
            continue;
        }
        const float y = previous != nullptr ? previous->localPosition.y : 0.0f;
        if (k <= 2) {
            segment->localPosition = Vec3(0.0f, y, 0.15f);
        } else if (k <= 7) {
            segment->localPosition = Vec3(0.0f, y, 0.024f);
        } else if (k <= 24) {
            segment->localPosition = Vec3(0.0f, y, 0.08f);
        } else {
            segment->localPosition = Vec3(0.0f, y + 0.03f, 0.0f);
        }
        segment->SetLocalEulerAngles(Vec3(-90.0f, 0.0f, 0.0f));
    }
}

// Applies the tween's own ease, so that path_ is read where the node is. With the linear curve, 5
// seconds of a 20-second flight give 0.25. Without an active flight it is 0.
float TwinDragonController::Progress() const {
    const float duration = flight_.Duration();
    if (!flight_.IsActive() || duration <= 0.0f) {
        return 0.0f;
    }
    return cuverMove.Evaluate(glm::clamp(flight_.Elapsed() / duration, 0.0f, 1.0f));
}

void TwinDragonController::TurnAlongPath() {
    if (!path_) {
        return;
    }
    // Forward along the direction of travel; the roll carries on from the dragon's own up, so that the
    // dive set up before the flight pulls out over its back.
    const Vec3 direction = path_->TangentAtDistance(Progress() * path_->Length());
    if (glm::length(direction) > 1e-6f) {
        Node& node = GetNode();
        node.SetRotation(LookRotation(direction, node.Up()));
    }
}

// Two waits precede the first attack, 3 to 6 and then 6 to 9 seconds, so it comes 9 to 15 seconds
// after the start of the flight.
Routine TwinDragonController::ieFrequence() {
    nextAttackAt_ = Time().time + Random::Range(3.0f, 6.0f);
    co_await WaitSeconds{nextAttackAt_ - Time().time};
    while (true) {
        nextAttackAt_ = Time().time + Random::Range(6.0f, 9.0f);
        co_await WaitSeconds{nextAttackAt_ - Time().time};
        if (Animator* animator = m_animator.Get()) {
            ++attacks_;
            animator->Play(kAttackState, 0, 0.0f);
        }
    }
}

// Stops this head's earlier routine first, so that a repeated event does not leave two driving one
// beam.
void TwinDragonController::HeadLeftAttack() {
    StopLaserHeadLeft();
    if (LaserController* beam = laserHeadLeft.Get()) {
        corouLaserHeadLeft = StartRoutine(ieLaserAttack(beam->GetNode().Ref(), true));
    }
}

void TwinDragonController::HeadRightAttack() {
    StopLaserHeadRight();
    if (LaserController* beam = laserHeadRight.Get()) {
        corouLaserHeadRight = StartRoutine(ieLaserAttack(beam->GetNode().Ref(), false));
    }
}

void TwinDragonController::StopLaserHeadLeft() {
    if (corouLaserHeadLeft) {
        StopRoutine(corouLaserHeadLeft);
    }
}

void TwinDragonController::StopLaserHeadRight() {
    if (corouLaserHeadRight) {
        StopRoutine(corouLaserHeadRight);
    }
}

// Aims one head's beam anew each frame until stopped. The references are looked up on every pass,
// so the routine ends by itself once the head or beam is gone.
Routine TwinDragonController::ieLaserAttack(NodeRef _trHead, bool _isleft) {
    int tick = 0;
    while (true) {
        const Node* head = _trHead.Get();
        LaserController* beam = _isleft ? laserHeadLeft.Get() : laserHeadRight.Get();
        if (head == nullptr || beam == nullptr) {
            co_return;
        }
        if (const auto hit = ShipBeam::Cast(*head)) {
            beam->SetLaserToPos(hit->point, 0.0f);
            ShipBeam::Strike(*hit, kBeamBurn, tick);
        } else {
            beam->SetLaserToPos(head->Forward() * kBeamMissReach, 0.0f);
        }
        tick -= 1;
        co_await NextFrame{};
    }
}

// The tween's callbacks hold this object, so it is killed before it can turn or despawn a dragon
// already put away.
void TwinDragonController::OnDisable() {
    BaseWeaponController::OnDisable();
    StopAllRoutines();
    tween::Kill(GetNode());
}

nlohmann::json TwinDragonController::DumpState() const {
    const double now = Time().time;
    return {{"progress", Progress()},
            {"waypoints", wayPoints.size()},
            {"flip", flipped_},
            {"attackIn", nextAttackAt_ >= 0.0 ? std::max(0.0, nextAttackAt_ - now) : 0.0},
            {"attacks", attacks_},
            {"beamLeft", corouLaserHeadLeft.IsRunning()},
            {"beamRight", corouLaserHeadRight.IsRunning()}};
}

// The spawn point holds only until StartMove sets the node 40 units out over the touched point.
// Without a prefab nothing is launched.
void TwinDragonController::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::MachineDragon);
    if (!prefab) {
        return;
    }
    const Vec2 u = Random::InsideUnitCircle();
    Node& dragon = SimplePool::Spawn(prefab, context.launchPoint + Vec3(u.x, u.y, 0.0f), kIdentity);
    if (auto* controller = dragon.GetComponent<TwinDragonController>()) {
        controller->StartMove(context.hitPoint);
    }
}

}  // namespace wb
