#include "game/weapons/ElectricBomb.h"

#include "engine/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameConfig.h"
#include "game/core/GameMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/util/SimplePool.h"
#include "game/weapons/ShieldRule.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

namespace {

constexpr float kFlightSpeed = 15.0f;
// A force, not an acceleration: how hard the pull is depends on the bomb's mass.
constexpr float kPull = 2.5f;
constexpr float kFuseSeconds = 3.0f;
// The small crater where it lands.
constexpr float kLandingRadius = 1.0f;
constexpr int kLandingRepeats = 3;
constexpr float kLandingHardness = 2.0f;

}  // namespace

void ElectricBomb::Awake() {
    m_rigibody = GetNode().GetComponent<Rigidbody>();
}

void ElectricBomb::OnEnable() {
    BaseWeaponController::OnEnable();
    isFirstTrigger = true;
    landing_.reset();
}

void ElectricBomb::OnDisable() {
    BaseWeaponController::OnDisable();
    if (landing_) {
        landing_->ended = true;
        landing_->lastPosition = GetNode().Position();
    }
}

void ElectricBomb::FlyToTarget(Vec3 targetpos) {
    Node& node = GetNode();
    node.SetForward(targetpos - node.Position());
    if (Rigidbody* body = m_rigibody.Get()) {
        body->velocity = SafeNormalize(targetpos - node.Position()) * kFlightSpeed;
    }
}

void ElectricBomb::Update() {
    // The pull goes on after landing: a bomb whose ground is carved away sinks into the hole.
    if (Rigidbody* body = m_rigibody.Get()) {
        body->AddForce(SafeNormalize(GetNode().Position()) * -kPull, ForceMode::Force);
    }
}

void ElectricBomb::OnCollisionEnter(const Collision& collision) {
    if (!isFirstTrigger) {
        return;
    }
    isFirstTrigger = false;
    Node& node = GetNode();
    if (ShieldRule::IsShield(collision.tag)) {
        ShieldRule::DamageStruck(collision.node, GameConfig::Damage_Bomb);
    } else if (PlanetMgr* planet = PlanetMgr::instance) {
        planet->ForceDestroyAtPos(collision.point, kLandingRadius, kLandingRepeats,
                                  static_cast<int>(VoxelModifyMode::Set), PaintType::PaintShape,
                                  kLandingRadius, kLandingHardness);
    }
    if (Rigidbody* body = m_rigibody.Get()) {
        body->velocity = Vec3(0.0f);
    }
    GameMgr* game = GameMgr::instance;
    const Vec3 position = node.Position();
    if (const TemplatePtr burst =
            game->prefabMgr ? game->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion) : nullptr) {
        SimplePool::Spawn(burst, position, LookRotation(-position));
    }
    // On the game manager, so that sending the bomb back to its pool (a planet switch) does not stop it.
    auto landing = std::make_shared<Landing>();
    landing->landedAt = Engine::Get().time.time;
    landing_ = landing;
    game->StartRoutine(game->ieDelayAction(kFuseSeconds, [bomb = node.Ref(), effect = explosionEffect,
                                                          landing] { Detonate(bomb, effect, *landing); }));
}

void ElectricBomb::Detonate(const NodeRef& bomb, const TemplatePtr& effect, const Landing& landing) {
    // A bomb that went back to its pool before its fuse ran out (a planet switch) still goes off where it
    // was; if the pool has handed its node out again, that node is another bomb now and is left alone.
    Node* node = bomb.Get();
    const Vec3 position = landing.ended || node == nullptr ? landing.lastPosition : node->Position();
    if (effect) {
        SimplePool::Spawn(effect, position, kIdentity);
    }
    if (!landing.ended && node != nullptr) {
        SimplePool::Despawn(*node);
    }
}

nlohmann::json ElectricBomb::DumpState() const {
    if (!landing_) {
        return {{"state", "flying"}};
    }
    const double left = kFuseSeconds - (Engine::Get().time.time - landing_->landedAt);
    return {{"state", "landed"}, {"countdown", std::max(0.0, left)}};
}

void ElectricBomb::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::ElectricBomb);
    if (!prefab) {
        return;
    }
    Node& bomb = SimplePool::Spawn(prefab, context.launchPoint + Random::InsideUnitSphere(), kIdentity);
    if (auto* controller = bomb.GetComponent<ElectricBomb>()) {
        controller->FlyToTarget(context.hitPoint);
    }
}

}  // namespace wb
