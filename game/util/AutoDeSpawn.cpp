#include "game/util/AutoDeSpawn.h"

#include "engine/scene/Node.h"
#include "game/util/SimplePool.h"

namespace wb {

void AutoDeSpawn::OnEnable() {
    StartRoutine(ieDespawn());
}

// A node returned early by other code must not receive this stale return after it is handed out again.
void AutoDeSpawn::OnDisable() {
    StopAllRoutines();
}

Routine AutoDeSpawn::ieDespawn() {
    if (settings.ignoreTimescale) {
        co_await WaitRealtime{settings.timeDelay};
    } else {
        co_await WaitSeconds{settings.timeDelay};
    }
    if (settings.probalityNoDespawn <= 0.0f) {
        SimplePool::Despawn(GetNode());
    }
}

}  // namespace wb
