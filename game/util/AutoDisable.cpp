#include "game/util/AutoDisable.h"

#include "engine/scene/Node.h"

namespace wb {

void AutoDisable::OnEnable() {
    StartRoutine(ieDisable());
}

void AutoDisable::OnDisable() {
    StopAllRoutines();
}

Routine AutoDisable::ieDisable() {
    if (ignoreTimescale) {
        co_await WaitRealtime{timeDelay};
    } else {
        co_await WaitSeconds{timeDelay};
    }
    GetNode().SetActive(false);
}

}  // namespace wb
