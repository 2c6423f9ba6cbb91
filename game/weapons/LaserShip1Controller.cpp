/*
 * Takes a spawned ship down to its orbit, then keeps it circling and burning until its time runs
 * out. Launch only places and aims the ship; enabling it starts the descent tween, and the end of
 * that tween starts two routines that run side by side. One turns the ship and despawns it once
 * lifetime_ is spent, the other switches the beam and casts it frame by frame. The beam routine
 * has no end of its own, so disabling has to stop it. phase_ and beam_ steer nothing and are kept
 * for DumpState.
 */
#include "game/weapons/LaserShip1Controller.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "game/core/GameConfig.h"
#include "game/core/GameMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/util/SimplePool.h"
#include "game/weapons/LaserController.h"
#include "game/weapons/ShipBeam.h"

namespace wb {

namespace {

constexpr float kLaunchDistance = 35.0f;
constexpr float kOrbitMin = 12.8f;
constexpr float kOrbitMax = 14.0f;
constexpr float kDescentSpeed = 3.0f;
// Per frame, not per second: the orbit runs at the frame rate.
constexpr float kOrbitDegreesPerFrame = 0.07f;
constexpr float kBeamOffSeconds = 5.0f;
// The beam burns on one frame in six: after a burn the tick counts 5 down to -1.
const ShipBeam::Burn kBurn{.shieldDamage = GameConfig::Damage_LaserShip1,
                           .radiusHole = 0.95f,
                           .paintType = PaintType::PaintShape,
                           .radiusSurface = 1.0f,
                           .ticksBetween = 5};

}  // namespace

void LaserShip1Controller::Awake() {
    laserController = GetNode().GetComponentInChildren<LaserController>(true);
}

void LaserShip1Controller::OnEnable() {
    BaseWeaponController::OnEnable();
    phase_ = Phase::Descending;
    beam_ = Beam::Waiting;
    lifetime_ = 0.0f;
    timeActive_ = 0.0f;
    beamRemaining_ = 0.0f;
    burns_ = 0;
    orbitRadius_ = Random::Range(kOrbitMin, kOrbitMax);
    Node& node = GetNode();
    tween::Kill(node);
    // Only the distance from the origin changes, so the ship sinks straight down. The end point
    // comes from the current position, which must therefore be set before the ship is enabled.
    tween::Move(node, SafeNormalize(node.Position()) * orbitRadius_, kDescentSpeed)
        .SetSpeedBased()
        .SetEase(Ease::OutSine)
        .OnComplete([this] {
            phase_ = Phase::Orbit;
            StartRoutine(ieFlyToOrbit());
            StartRoutine(ieActiveLaser(static_cast<float>(Random::Range(20, 40))));
        });
}

void LaserShip1Controller::OnDisable() {
    BaseWeaponController::OnDisable();
    StopAllRoutines();
    // The descent is a tween, which outlives the node's activity.
    tween::Kill(GetNode());
    // OnEnable does not switch the beam off, so a ship despawned while burning would show it
    // during its next descent.
    SetBeamActive(false);
}

Routine LaserShip1Controller::ieFlyToOrbit() {
    // Turning about an axis through the origin keeps the distance orbitRadius_; the closer the
    // axis lies to the ship's own direction, the smaller the circle it flies.
    const Vec3 axis = Random::InsideUnitSphere();
    lifetime_ = static_cast<float>(Random::Range(35, 55));
    while (true) {
        // Position and orientation turn together, so the nose stays on the planet centre.
        GetNode().RotateAround(Vec3(0.0f), axis, kOrbitDegreesPerFrame);
        lifetime_ -= Engine::Get().time.deltaTime;
        if (lifetime_ < 0.0f) {
            SimplePool::Despawn(GetNode());
            co_return;
        }
        co_await NextFrame{};
    }
}

Routine LaserShip1Controller::ieActiveLaser(float timeActive) {
    timeActive_ = timeActive;
    co_await WaitSeconds{Random::Range(2.0f, 3.0f)};
    SetBeamActive(true);
    beam_ = Beam::On;
    beamRemaining_ = timeActive;
    // Strike burns only below 0, so the first beam frame just runs the tick down to -1 and the
    // second is the first that can burn.
    int tick = 0;
    while (true) {
        // A miss leaves the beam at its last length and burns nothing.
        if (const auto hit = ShipBeam::Cast(GetNode())) {
            if (LaserController* laser = laserController.Get()) {
                laser->SetLaserToPos(hit->point, 0.0f);
            }
            burns_ += ShipBeam::Strike(*hit, kBurn, tick) ? 1 : 0;
        }
        beamRemaining_ -= Engine::Get().time.deltaTime;
        // Counts down on a miss too, so after a long gap the first hit burns at once.
        tick -= 1;
        if (beamRemaining_ <= 0.0f) {
            // Off for a while, then on again; the tick runs on across the pause.
            SetBeamActive(false);
            beam_ = Beam::Off;
            offUntil_ = Engine::Get().time.time + kBeamOffSeconds;
            co_await WaitSeconds{kBeamOffSeconds};
            beamRemaining_ = timeActive;
            SetBeamActive(true);
            beam_ = Beam::On;
        }
        co_await NextFrame{};
    }
}

void LaserShip1Controller::SetBeamActive(bool active) {
    if (LaserController* laser = laserController.Get()) {
        laser->GetNode().SetActive(active);
    }
}

nlohmann::json LaserShip1Controller::DumpState() const {
    const char* beam = beam_ == Beam::On ? "on" : (beam_ == Beam::Off ? "off" : "waiting");
    // During the off spell beamRemaining_ still holds the used-up on time, so the seconds left
    // come from offUntil_ instead.
    const double remaining =
        beam_ == Beam::Off ? std::max(0.0, offUntil_ - Engine::Get().time.time) : beamRemaining_;
    return {{"phase", phase_ == Phase::Orbit ? "orbit" : "descending"},
            {"beam", beam},
            {"orbitRadius", orbitRadius_},
            {"lifetime", lifetime_},
            {"timeActive", timeActive_},
            {"beamRemaining", remaining},
            {"burns", burns_}};
}

void LaserShip1Controller::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::LaserShip1);
    if (!prefab) {
        return;
    }
    Node& ship = SimplePool::Spawn(prefab, SafeNormalize(context.hitPoint) * kLaunchDistance, kIdentity);
    ship.SetForward(-ship.Position());
}

}  // namespace wb
