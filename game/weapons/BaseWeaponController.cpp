/*
 * Ties a weapon's time in use to the planet switch: it subscribes on enabling, returns its node to
 * the pool when the event fires, and unsubscribes on disabling. Overrides of OnEnable and
 * OnDisable must call these versions.
 */
#include "game/weapons/BaseWeaponController.h"

#include "game/core/GameEvents.h"
#include "game/core/GameMgr.h"
#include "game/util/SimplePool.h"

namespace wb {

void BaseWeaponController::OnEnable() {
    switchToken_ = GameMgr::instance->gameEvents->onSwitchPlanet.Subscribe([this] { OnSwitchPlanet(); });
}

void BaseWeaponController::OnDisable() {
    if (GameMgr::instance != nullptr && GameMgr::instance->gameEvents) {
        GameMgr::instance->gameEvents->onSwitchPlanet.Unsubscribe(switchToken_);
    }
    switchToken_ = 0;
}

void BaseWeaponController::TakeDamage(float) {}

void BaseWeaponController::OnSwitchPlanet() {
    SimplePool::Despawn(GetNode());
}

}  // namespace wb
