/*
 * Carries a pooled shell through one flight. Enabling it sets its velocity and subscribes it to
 * the planet switch. A trigger contact or a planet switch sends it back to its pool, and disabling
 * it drops the subscription.
 */
#include "game/weapons/BaseBullet.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "game/core/GameConfig.h"
#include "game/core/GameEvents.h"
#include "game/core/GameMgr.h"
#include "game/planet/PlanetMgr.h"
#include "game/util/SimplePool.h"
#include "game/weapons/ShieldRule.h"
#include "packages/voxel/VoxelVolume.h"

namespace wb {

void BaseBullet::OnEnable() {
    if (auto* body = GetNode().GetComponent<Rigidbody>()) {
        // Set on every enabling, so a reused shell flies along the rotation its pool has just
        // given it.
        body->velocity = GetNode().Forward() * speed;
    }
    switchToken_ = GameMgr::instance->gameEvents->onSwitchPlanet.Subscribe([this] { OnSwitchPlanet(); });
}

void BaseBullet::OnDisable() {
    // The manager or its events may be gone when the shell is disabled, and then there is nothing
    // to unsubscribe from.
    if (GameMgr::instance != nullptr && GameMgr::instance->gameEvents) {
        GameMgr::instance->gameEvents->onSwitchPlanet.Unsubscribe(switchToken_);
    }
    switchToken_ = 0;
}

void BaseBullet::OnTriggerEnter(Collider& other) {
    Node& node = GetNode();
    // A shield takes the hit in place of the planet, so no crater is carved; the explosion and the
    // return to the pool follow either way.
    if (ShieldRule::IsShield(other.Tag())) {
        // The shield may sit on a child of the ship that owns it.
        ShieldRule::DamageUpward(other.GetNode(), GameConfig::Damame_Bulletwarship);
    } else if (PlanetMgr* planet = PlanetMgr::instance) {
        // Around the shell's own centre, where the trigger fired, not at a point on the surface.
        planet->ForceDestroyAtPos(node.Position(), radiusHole, power, static_cast<int>(VoxelModifyMode::Set),
                                  PaintType::PaintShape, radiusSurface, 1.0f);
    }
    if (explosionEffect) {
        SimplePool::Spawn(explosionEffect, node.Position(), kIdentity);
    }
    SimplePool::Despawn(node);
}

nlohmann::json BaseBullet::DumpState() const {
    const Rigidbody* body = GetNode().GetComponent<Rigidbody>();
    const Vec3 v = body != nullptr ? body->velocity : Vec3(0.0f);
    return {{"velocity", {v.x, v.y, v.z}}};
}

void BaseBullet::OnSwitchPlanet() {
    SimplePool::Despawn(GetNode());
}

}  // namespace wb
