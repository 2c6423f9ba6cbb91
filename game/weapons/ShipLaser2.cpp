/*
 * Flies a ship through one attack, each step started by the end of the one before. Launch spawns
 * it and calls FlyToTarget, whose move tween leads to a turn and then to StartAttack. The charge
 * is timed by the game manager rather than by the ship, so its callback compares attack_ before it
 * starts the beam routine. That routine burns, pauses and hands over to an exit tween that
 * despawns the ship. phase_ and phaseEnds_ follow these steps for DumpState and decide nothing in
 * the flight.
 */
#include "game/weapons/ShipLaser2.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/tween/Tween.h"
#include "game/core/GameConfig.h"
#include "game/core/GameMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/services/AudioConfig.h"
#include "game/services/AudioMgr.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"
#include "game/weapons/LaserController.h"
#include "game/weapons/ShieldRule.h"
#include "game/weapons/ShipBeam.h"
#include "game/weapons/ShockwaveEffect.h"

namespace wb {

namespace {

// The ship stops this far from the world origin, straight above the touched point.
constexpr float kAttackDistance = 13.0f;
constexpr float kTurnSeconds = 1.5f;
constexpr float kBeamSeconds = 2.0f;
// The beam hits on one frame in ten: after a hit the tick counts 9 down to -1.
constexpr int kTicksBetweenBurns = 9;
constexpr float kPauseSeconds = 2.0f;
// The exit has a fixed duration, however far the ship is from its end.
constexpr float kExitDistance = 50.0f;
// From 13 to 50 units out is 37 units, an average of 7.4 units per second.
constexpr float kExitSeconds = 5.0f;
// At the default 180 degrees per second a full turn takes 2 seconds. The spin-up thus outlasts the
// default 1.5 second charge, and the steady loop takes over while the beam is already on.
const Vec3 kFullTurn{0.0f, 0.0f, 360.0f};

double Now() {
    return Engine::Get().time.time;
}

}  // namespace

void ShipLaser2::Awake() {
    laserController = GetNode().GetComponentInChildren<LaserController>(true);
    trModel = TransformUltil::FindTransformRecursive(&GetNode(), "model");
    effectPreAttack = TransformUltil::FindTransformRecursive(&GetNode(), "EffectConvergent");
}

void ShipLaser2::OnEnable() {
    BaseWeaponController::OnEnable();
    phase_ = Phase::Idle;
    shockwaves_ = 0;
    burns_ = 0;
    // OnDisable leaves the beam and the glow as they were, so a reused ship has to be reset here.
    SetBeamActive(false);
    if (Node* glow = effectPreAttack.Get()) {
        glow->SetActive(false);
    }
}

void ShipLaser2::OnDisable() {
    BaseWeaponController::OnDisable();
    // A charge still waiting on the game manager belongs to this use: it must not fire on the next one.
    ++attack_;
    if (Node* model = trModel.Get()) {
        // The steady spin loops without end and belongs to the model's node, so killing the ship's
        // own tweens would not stop it.
        tween::Kill(*model);
    }
    tween::Kill(GetNode());
}

void ShipLaser2::FlyToTarget(Vec3 targetpos) {
    Node& node = GetNode();
    tween::Kill(node);
    node.SetForward(SafeNormalize(targetpos - node.Position()));
    phase_ = Phase::Approach;
    // The direction is taken from the origin, not from the ship: a touched point at (0, 10, 0)
    // puts the stop at (0, 13, 0).
    tween::Move(node, SafeNormalize(targetpos) * kAttackDistance, speed)
        .SetSpeedBased()
        .SetEase(Ease::OutSine)
        .OnComplete([this] {
            Node& ship = GetNode();
            phase_ = Phase::Turn;
            // Worked out only after the move has ended, because the direction to the origin
            // depends on where the ship stands. The beam is later cast along this nose.
            tween::Rotate(ship, LookRotation(-ship.Position()), kTurnSeconds)
                .SetEase(Ease::InSine)
                .OnComplete([this] { StartAttack(); });
        });
}

void ShipLaser2::StartAttack() {
    GameMgr* game = GameMgr::instance;
    if (game->audioMgr) {
        game->audioMgr->PlaySound(AudioConfig::Sound_Laser_Charge, true);
    }
    if (Node* glow = effectPreAttack.Get()) {
        glow->SetActive(true);
    }
    if (Node* model = trModel.Get()) {
        // Starting from zero makes the first turn a full 360 degrees and lets it end at the angle
        // where the loop begins.
        model->localRotation = kIdentity;
        tween::Kill(*model);
        // Spins up over the first turn, then on at full speed.
        tween::RotateLocal(*model, kFullTurn, rotateSpeed, RotateMode::FastBeyond360)
            .SetSpeedBased()
            .SetEase(Ease::InSine)
            .OnComplete([this] {
                if (Node* spun = trModel.Get()) {
                    // A whole turn ends in the orientation it began with, so restarting the loop
                    // shows no jump.
                    tween::RotateLocal(*spun, kFullTurn, rotateSpeed, RotateMode::FastBeyond360)
                        .SetSpeedBased()
                        .SetEase(Ease::Linear)
                        .SetLoops(-1, LoopType::Restart);
                }
            });
    }
    phase_ = Phase::Charge;
    phaseEnds_ = Now() + timeConvergent;
    // The callback keeps this number. If the charge was started as attack 1 and the ship is
    // despawned, attack_ becomes 2 and the late callback returns without firing, even when the
    // ship is in use again.
    const uint32_t attack = ++attack_;
    game->DelayActionUseRoutine(timeConvergent, [self = ComponentRef<ShipLaser2>(this), attack] {
        ShipLaser2* ship = self.Get();
        if (ship == nullptr || ship->attack_ != attack || !ship->GetNode().ActiveInHierarchy()) {
            return;
        }
        if (Node* glow = ship->effectPreAttack.Get()) {
            glow->SetActive(false);
        }
        ship->StartRoutine(ship->ieActiveLaser(kBeamSeconds));
    });
}

void ShipLaser2::Spin(Ease ease) {
    if (Node* model = trModel.Get()) {
        // Ends the endless loop; the single tween that replaces it lets the model come to rest.
        tween::Kill(*model);
        tween::RotateLocal(*model, kFullTurn, rotateSpeed, RotateMode::FastBeyond360)
            .SetSpeedBased()
            .SetEase(ease);
    }
}

Routine ShipLaser2::ieActiveLaser(float timeActive) {
    if (GameMgr::instance->audioMgr) {
        GameMgr::instance->audioMgr->PlaySound(AudioConfig::Sound_Laser_Beam, true);
    }
    SetBeamActive(true);
    phase_ = Phase::Beam;
    phaseEnds_ = Now() + timeActive;
    bool firstHit = true;
    float remaining = timeActive;
    // The first beam frame cannot burn, the second can. At 60 frames per second a 2 second beam
    // with a steady hit burns on frames 2, 12 and so on to 112, about 12 times.
    int tick = 0;
    const ShipBeam::Burn burn{.shieldDamage = GameConfig::Damage_LaserShip2,
                              .radiusHole = radiusHole,
                              .paintType = PaintType::PaintSphere,
                              .radiusSurface = radiusSurface,
                              .ticksBetween = kTicksBetweenBurns};
    while (true) {
        // A miss leaves the beam at its last length and damages nothing.
        if (const auto hit = ShipBeam::Cast(GetNode())) {
            if (firstHit) {
                firstHit = false;
                if (shockwaveEffect) {
                    // The hit point doubles as the direction from the origin, so the wave faces
                    // straight outward.
                    Node& wave = SimplePool::Spawn(shockwaveEffect, hit->point, LookRotation(hit->point));
                    // A wave that starts on a shield does not repaint the planet.
                    if (auto* effect = wave.GetComponent<ShockwaveEffect>()) {
                        // Written for both outcomes, so a reused wave does not keep the value of
                        // its last use.
                        effect->isClearSurface = !ShieldRule::IsShield(hit->tag);
                    }
                    ++shockwaves_;
                }
            }
            if (LaserController* laser = laserController.Get()) {
                laser->SetLaserToPos(hit->point, 0.0f);
            }
            burns_ += ShipBeam::Strike(*hit, burn, tick) ? 1 : 0;
        }
        // Time is taken off after the cast, so even a very long first frame gets one cast.
        remaining -= Engine::Get().time.deltaTime;
        tick -= 1;
        if (remaining <= 0.0f) {
            SetBeamActive(false);
            Spin(Ease::OutSine);
            phase_ = Phase::Pause;
            phaseEnds_ = Now() + kPauseSeconds;
            co_await WaitSeconds{kPauseSeconds};
            Node& ship = GetNode();
            tween::Kill(ship);
            phase_ = Phase::Exit;
            phaseEnds_ = Now() + kExitSeconds;
            tween::Move(ship, SafeNormalize(ship.Position()) * kExitDistance, kExitSeconds)
                .SetEase(Ease::InSine)
                .OnComplete([this] { SimplePool::Despawn(GetNode()); });
            co_return;
        }
        co_await NextFrame{};
    }
}

void ShipLaser2::SetBeamActive(bool active) {
    if (LaserController* laser = laserController.Get()) {
        laser->GetNode().SetActive(active);
    }
}

nlohmann::json ShipLaser2::DumpState() const {
    // Indexed by the value of Phase, so the names must stay in the order of the enum.
    static constexpr const char* kPhases[] = {"idle", "approach", "turn", "charge", "beam", "pause", "exit"};
    nlohmann::json state = {
        {"phase", kPhases[static_cast<int>(phase_)]}, {"shockwaves", shockwaves_}, {"burns", burns_}};
    // Relies on the enum's order too: the phases before Charge never set phaseEnds_.
    if (phase_ >= Phase::Charge) {
        state["remaining"] = std::max(0.0, phaseEnds_ - Now());
    }
    return state;
}

void ShipLaser2::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::LaserShip2);
    if (!prefab) {
        return;
    }
    const Vec2 u = Random::InsideUnitCircle();
    Node& ship = SimplePool::Spawn(prefab, context.launchPoint + Vec3(u.x, u.y, 0.0f), kIdentity);
    if (auto* controller = ship.GetComponent<ShipLaser2>()) {
        // Has to follow the spawn: it reads the ship's position, and enabling the ship sets the
        // phase back to idle.
        controller->FlyToTarget(context.hitPoint);
    }
}

}  // namespace wb
