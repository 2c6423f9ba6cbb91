#include "game/weapons/RocketController.h"

#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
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

// The salvo spreads its rockets and bends their curves by up to this much.
constexpr float kSalvoSpread = 0.35f;
// A rocket that reaches the end of its curve flies on to the point this far from the world origin along
// its heading.
constexpr float kStraightReach = 50.0f;

}  // namespace

void RocketController::FlyToTarget(Vec3 _targetPos, Vec3 _deltaCurve) {
    Node& node = GetNode();
    tween::Kill(node);
    const Vec3 start = node.Position();
    const float distance = glm::length(_targetPos - start);
    const float bend = Random::Range(8.0f, 15.0f);
    const Vec3 control =
        start + (_targetPos - start) * 0.35f + SafeNormalize(_deltaCurve) * (distance / bend);
    heading_ = _targetPos;
    straight_ = false;
    PathOptions options;
    options.subdivisionsPerSegment = 10;
    options.orientToPath = true;
    options.lookAhead = 0.0f;
    tween::Path(node, {control, _targetPos}, speed, options)
        .SetSpeedBased()
        .SetEase(Ease::Linear)
        .OnComplete([this] { FlyStraight(); });
}

void RocketController::FlyStraight() {
    // The curve ended above the surface: on along the heading, through the planet if it lies ahead.
    Node& node = GetNode();
    tween::Kill(node);
    heading_ = SafeNormalize(node.Forward()) * kStraightReach;
    straight_ = true;
    tween::Move(node, heading_, speed).SetSpeedBased().SetEase(Ease::Linear).OnComplete([this] {
        SimplePool::Despawn(GetNode());
    });
}

void RocketController::OnCollisionEnter(const Collision& collision) {
    Node& node = GetNode();
    tween::Kill(node);
    if (ShieldRule::IsShield(collision.tag)) {
        ShieldRule::DamageStruck(collision.node, GameConfig::Damage_SmallRocket);
    } else if (PlanetMgr* planet = PlanetMgr::instance) {
        planet->DestroyAtPos(collision.point, radiusHole, power, static_cast<int>(VoxelModifyMode::Set),
                             PaintType::PaintShape, radiusSurface, 1.0f);
    }
    if (explosionPrefab) {
        SimplePool::Spawn(explosionPrefab, node.Position(), kIdentity);
    }
    SimplePool::Despawn(node);
}

void RocketController::OnDisable() {
    BaseWeaponController::OnDisable();
    // Tweens outlive a node's activity: a rocket sent back mid-flight must not go on moving in the pool.
    tween::Kill(GetNode());
}

nlohmann::json RocketController::DumpState() const {
    return {{"flight", straight_ ? "straight" : "curve"}, {"heading", {heading_.x, heading_.y, heading_.z}}};
}

void RocketController::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::SmallRocket);
    if (!prefab) {
        return;
    }
    // The bound is drawn again before every rocket: 4 with probability 1/3, 5 with 4/9, 6 with 2/9.
    int spawned = 0;
    while (spawned < Random::Range(4, 7)) {
        const Vec2 u = Random::InsideUnitCircle();
        const Vec3 offset(kSalvoSpread * u.x, kSalvoSpread * u.y, 0.0f);
        Node& rocket = SimplePool::Spawn(prefab, context.launchPoint + offset, kIdentity);
        ++spawned;
        if (auto* controller = rocket.GetComponent<RocketController>()) {
            controller->FlyToTarget(context.hitPoint + Random::InsideUnitSphere(), offset);
        }
    }
}

}  // namespace wb
