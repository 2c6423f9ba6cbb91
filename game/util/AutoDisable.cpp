/*
 * Starts a one-shot timer at each enable that switches the node off.
 */
#include "game/util/AutoDisable.h"

#include "engine/scene/Node.h"

namespace wb {

void AutoDisable::OnEnable() {
    StartRoutine(ieDisable());
}

void AutoDisable::OnDisable() {
    // Drops a pending timer, so the next enable gets the full delay.
    StopAllRoutines();
}

Routine AutoDisable::ieDisable() {
    if (settings.ignoreTimescale) {
        co_await WaitRealtime{settings.timeDelay};
    } else {
        co_await WaitSeconds{settings.timeDelay};
    }
    GetNode().SetActive(false);
}

}  // namespace wb
