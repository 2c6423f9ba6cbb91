#include "game/weapons/AsteroidController.h"

#include "engine/core/Random.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/GameConfig.h"
#include "game/core/GameMgr.h"
#include "game/core/PrefabsMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/planet/WeaponLaunch.h"
#include "game/util/SimplePool.h"
#include "game/util/TransformUltil.h"
#include "game/weapons/BaseEffectController.h"
#include "game/weapons/ShieldRule.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

namespace {

constexpr float kFlightSpeed = 5.0f;
constexpr float kTumble = 5.0f;

}  // namespace

void AsteroidController::Awake() {
    // Direct children are searched first, so the rock's own "model" child is the one found.
    trModel = TransformUltil::FindTransformRecursive(&GetNode(), "model");
    m_rigibody = GetNode().GetComponent<Rigidbody>();
}

void AsteroidController::OnEnable() {
    BaseWeaponController::OnEnable();
    deltaRotate = Random::InsideUnitSphere() * kTumble;
}

void AsteroidController::Update() {
    // Per frame, not per second: the tumble is part of the rock's look, not of its flight.
    if (Node* model = trModel.Get()) {
        model->Rotate(deltaRotate, Space::Self);
    }
}

void AsteroidController::SetVelocity(Vec3 targetFly) {
    if (Rigidbody* body = m_rigibody.Get()) {
        body->velocity = SafeNormalize(targetFly - GetNode().Position()) * kFlightSpeed;
    }
}

void AsteroidController::OnCollisionEnter(const Collision& collision) {
    Node& node = GetNode();
    const Vec3 position = node.Position();
    BaseEffectController* effect = nullptr;
    if (explosionPrefab) {
        Node& explosion = SimplePool::Spawn(explosionPrefab, position, kIdentity);
        explosion.SetForward(-position);
        effect = explosion.GetComponent<BaseEffectController>();
    }
    if (ShieldRule::IsShield(collision.tag)) {
        ShieldRule::DamageStruck(collision.node, GameConfig::Damage_Meteorite);
        // The blast spends itself on the shield: the planet's skin stays as it is.
        if (effect != nullptr) {
            effect->isClearSurface = false;
        }
    } else {
        if (PlanetMgr* planet = PlanetMgr::instance) {
            planet->DestroyAtPos(collision.point, radiusHole, power, static_cast<int>(VoxelModifyMode::Set),
                                 PaintType::PaintShape, radiusSurface, 1.0f);
        }
        if (effect != nullptr) {
            effect->isClearSurface = true;
        }
    }
    GameMgr* game = GameMgr::instance;
    if (const TemplatePtr burst = game != nullptr && game->prefabMgr
                                      ? game->prefabMgr->GetPrefab(PrefabName::BaseEffectExplosion)
                                      : nullptr) {
        // Its forward axis points at the world origin, so its -z faces out of the planet toward the rock.
        SimplePool::Spawn(burst, position, LookRotation(-position));
    }
    SimplePool::Despawn(node);
}

nlohmann::json AsteroidController::DumpState() const {
    const Rigidbody* body = m_rigibody.Get();
    const Vec3 v = body != nullptr ? body->velocity : Vec3(0.0f);
    return {{"velocity", {v.x, v.y, v.z}}, {"deltaRotate", {deltaRotate.x, deltaRotate.y, deltaRotate.z}}};
}

void AsteroidController::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetRandomAsteroid();
    if (!prefab) {
        return;
    }
    const Vec2 u = Random::InsideUnitCircle();
    Node& rock = SimplePool::Spawn(prefab, context.launchPoint + Vec3(u.x, u.y, 0.0f), kIdentity);
    if (auto* controller = rock.GetComponent<AsteroidController>()) {
        controller->SetVelocity(context.hitPoint);
    }
}

}  // namespace wb
