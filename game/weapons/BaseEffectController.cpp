#include "game/weapons/BaseEffectController.h"

#include "game/core/GameEvents.h"
#include "game/core/GameMgr.h"
#include "game/util/SimplePool.h"

namespace wb {

void BaseEffectController::OnEnable() {
    switchToken_ = GameMgr::instance->gameEvents->onSwitchPlanet.Subscribe([this] { OnSwitchPlanet(); });
}

void BaseEffectController::OnDisable() {
    if (GameMgr::instance != nullptr && GameMgr::instance->gameEvents) {
        GameMgr::instance->gameEvents->onSwitchPlanet.Unsubscribe(switchToken_);
    }
    switchToken_ = 0;
    // Every reuse from the pool starts allowed to clear the surface; a spawner may say otherwise.
    isClearSurface = true;
}

void BaseEffectController::OnSwitchPlanet() {
    SimplePool::Despawn(GetNode());
}

}  // namespace wb
