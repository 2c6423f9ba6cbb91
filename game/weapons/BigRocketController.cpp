/*
 * Sends a pooled rocket on a straight flight that ends at its first collision. Launch takes an
 * instance from the pool, aims it and then gives it its speed. The collision hurts a shield or
 * carves the planet, spawns the explosion and returns the rocket to its pool.
 */
#include "game/weapons/BigRocketController.h"

#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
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

constexpr float kLaunchSpeed = 7.5f;

}  // namespace

void BigRocketController::OnCollisionEnter(const Collision& collision) {
    Node& node = GetNode();
    if (ShieldRule::IsShield(collision.tag)) {
        ShieldRule::DamageStruck(collision.node, GameConfig::Damage_Missile);
    } else if (PlanetMgr* planet = PlanetMgr::instance) {
        // Carved at the point of contact, not at the rocket's centre, which is still short of the
        // surface.
        planet->DestroyAtPos(collision.point, radiusHole, power, static_cast<int>(VoxelModifyMode::Set),
                             PaintType::PaintShape, radiusSurface, 1.0f);
    }
    if (prefabExplosion) {
        // Turned as the rocket was, so the blast follows its line of flight.
        SimplePool::Spawn(prefabExplosion, node.Position(), node.Rotation());
    }
    SimplePool::Despawn(node);
}

nlohmann::json BigRocketController::DumpState() const {
    const Rigidbody* body = GetNode().GetComponent<Rigidbody>();
    const Vec3 v = body != nullptr ? body->velocity : Vec3(0.0f);
    return {{"velocity", {v.x, v.y, v.z}}};
}

void BigRocketController::Launch(const LaunchContext& context) {
    const TemplatePtr prefab = GameMgr::instance->prefabMgr->GetPrefab(PrefabName::BigRocket);
    if (!prefab) {
        return;
    }
    Node& rocket = SimplePool::Spawn(prefab, context.launchPoint, kIdentity);
    // Must come before the velocity is set, since that is taken from the rocket's forward axis.
    rocket.SetForward(context.hitPoint - rocket.Position());
    if (auto* body = rocket.GetComponent<Rigidbody>()) {
        // Clears motion left from an earlier use; the spin matters most, as no later line here
        // sets it.
        body->velocity = Vec3(0.0f);
        body->angularVelocity = Vec3(0.0f);
        // The speed does not depend on the distance: a point 15 units away is 2 seconds off, one
        // 30 units away 4 seconds.
        body->velocity = rocket.Forward() * kLaunchSpeed;
    }
}

}  // namespace wb
