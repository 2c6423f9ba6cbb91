/*
 * Steers a ship indirectly: tweens move a separate marker node, and the MissileFollow on the
 * ship's node chases it. StartMove makes the marker, starts the first run and starts the firing
 * routine, which goes on independently of the runs. Each finished marker path calls OnRunEnd,
 * which either starts another run or sends the marker outward and despawns the ship when the
 * marker arrives. OnDisable ends the routine and destroys the marker, so a pooled ship needs
 * StartMove again on each use.
 */
#include "game/weapons/Warship1Controller.h"

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/Tween.h"
#include "game/core/GameMgr.h"
#include "game/core/LayermaskMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"
#include "game/weapons/MissileFollow.h"

namespace wb {

namespace {

// The first marker sits this far ahead of the ship, toward the touched point, so the ship turns at once.
constexpr float kFirstMarkerLead = 2.0f;
// Every run is aimed at a point this far from the world origin.
constexpr float kRunAim = 10.0f;
constexpr float kFireReach = 12.0f;
// Further runs go to points at least this far from the ship.
constexpr float kNextRunMinDistance = 8.0f;
constexpr float kLeaveReach = 50.0f;

PathOptions RunPath() {
    PathOptions options;
    options.subdivisionsPerSegment = 10;
    return options;
}

}  // namespace

void Warship1Controller::Awake() {
    movingController = GetNode().GetComponent<MissileFollow>();
    trFirePoints.clear();
    if (Node* firePoints = TransformUltil::FindTransformRecursive(&GetNode(), "firepoints")) {
        for (int i = 0; i < firePoints->ChildCount(); ++i) {
            trFirePoints.emplace_back(firePoints->Child(i));
        }
    }
}

void Warship1Controller::StartMove(Vec3 targetpos) {
    // The integer upper bound is exclusive, so this gives 2 or 3. With 2, the ship makes three
    // runs in all: the count drops to 1 and 0 as the second and third begin, and the end of the
    // third starts the leaving flight.
    countAttack = Random::Range(2, 4);
    run_ = 0;
    leaving_ = false;
    volleys_ = 0;
    const Vec3 ship = GetNode().Position();
    if (!trTargetTemp) {
        Node& marker = Engine::Get().world.CreateNode("targetMove");
        marker.SetPosition(ship + SafeNormalize(targetpos - ship) * kFirstMarkerLead);
        trTargetTemp = marker.Ref();
    }
    if (MissileFollow* follow = movingController.Get()) {
        follow->target = trTargetTemp;
    }
    // Only the direction of `targetpos` from the world origin counts: (0, 0, 5) becomes (0, 0,
    // 10).
    StartMovingTarget(SafeNormalize(targetpos) * kRunAim);
    StartRoutine(ieAttack());
}

// Builds one run from three points: a lowered middle, an end 11 to 12 units from the origin, and
// an exit beyond it, brought to 14 to 16 units. For a ship at (15, 0, 0), a target of (0, 10, 0)
// and an end drawn at 12, the middle is (6.75, 5.4, 0) and the exit is first about (-4.3, 16.2,
// 0), then rescaled to the drawn distance.
void Warship1Controller::StartMovingTarget(Vec3 _targetPos) {
    Node* marker = trTargetTemp.Get();
    MissileFollow* follow = movingController.Get();
    if (marker == nullptr || follow == nullptr) {
        return;
    }
    ++run_;
    const Vec3 ship = GetNode().Position();
    const Vec3 end = SafeNormalize(_targetPos) * Random::Range(11.0f, 12.0f);
    // The run dips: its middle is pulled a tenth of the way toward the world origin.
    const Vec3 mid = (ship + end) * 0.5f * 0.9f;
    const Vec3 dir = SafeNormalize(end - mid);
    Vec3 exit = end + dir * (glm::length(ship - _targetPos) / 3.0f);
    exit = SafeNormalize(exit) * Random::Range(14.0f, 16.0f);
    // Two tweens on the marker would both set its position, so the old one goes first.
    tween::Kill(*marker);
    tween::Path(*marker, {mid, end, exit}, follow->speed, RunPath())
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .OnComplete([this] { OnRunEnd(); });
}

// Runs when the marker finishes its path, not when the ship does; the ship may still be trailing,
// so the next choice starts from its actual position.
void Warship1Controller::OnRunEnd() {
    Node* marker = trTargetTemp.Get();
    MissileFollow* follow = movingController.Get();
    if (marker == nullptr || follow == nullptr) {
        return;
    }
    const Vec3 ship = GetNode().Position();
    if (countAttack <= 0) {
        leaving_ = true;
        // The random part is at most 9 against 12 outward, so the direction stays within about 49
        // degrees of the ship's own and leads away from the origin.
        const Vec3 away = SafeNormalize(SafeNormalize(ship) * 12.0f + Random::InsideUnitSphere() * 9.0f);
        tween::Move(*marker, away * kLeaveReach, follow->speed)
            .SetSpeedBased()
            .SetEase(Ease::Linear)
            .OnComplete([this] { SimplePool::Despawn(GetNode()); });
        return;
    }
    Vec3 next;
    // Draws until the point is far enough away. For a ship 14 units out, a point straight below it
    // is 4 away and is refused, while one 40 degrees aside is about 9 away and is taken.
    do {
        next = SafeNormalize(SafeNormalize(ship) * 12.0f + Random::InsideUnitSphere() * 11.0f);
    } while (glm::length(ship - next * kRunAim) < kNextRunMinDistance);
    StartMovingTarget(next * kRunAim);
    countAttack -= 1;
}

// Loops until OnDisable stops it. Both branches wait at least a frame, without which the loop
// would never give control back. A missing layer mask counts as nothing ahead.
Routine Warship1Controller::ieAttack() {
    while (true) {
        // Only the planet's layers decide: a shield ahead does not make the ship open fire.
        const uint32_t mask =
            GameMgr::instance->layermaskMgr != nullptr ? GameMgr::instance->layermaskMgr->maskCorePlanet : 0u;
        const Node& node = GetNode();
        if (mask != 0u && Raycast(node.Position(), node.Forward(), kFireReach, mask)) {
            if (bulletPrefab) {
                for (const NodeRef& point : trFirePoints) {
                    if (const Node* firePoint = point.Get()) {
                        SimplePool::Spawn(bulletPrefab, firePoint->Position(), firePoint->Rotation());
                    }
                }
            }
            // Counts each time the ray hits, even with no shell template or no fire points.
            ++volleys_;
            co_await WaitSeconds{fireRate};
            co_await NextFrame{};
        } else {
            co_await NextFrame{};
        }
    }
}

void Warship1Controller::OnDisable() {
    BaseWeaponController::OnDisable();
    StopAllRoutines();
    // The marker is the ship's own: it goes with the ship, and the next use makes a new one.
    if (Node* marker = trTargetTemp.Get()) {
        Destroy(*marker);
    }
    // StartMove creates a marker only when this reference is empty.
    trTargetTemp.Reset();
}

nlohmann::json Warship1Controller::DumpState() const {
    return {{"run", run_}, {"countAttack", countAttack}, {"leaving", leaving_}, {"volleys", volleys_}};
}

void Warship1Controller::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::Warship1);
    if (!prefab) {
        return;
    }
    const Vec2 u = Random::InsideUnitCircle();
    Node& ship = SimplePool::Spawn(prefab, context.launchPoint + Vec3(u.x, u.y, 0.0f), kIdentity);
    if (auto* controller = ship.GetComponent<Warship1Controller>()) {
        controller->StartMove(context.hitPoint);
    }
}

}  // namespace wb
