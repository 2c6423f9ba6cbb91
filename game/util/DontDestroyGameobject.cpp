/*
 * Marks its node on waking to outlive scene loads.
 */
#include "game/util/DontDestroyGameobject.h"

#include "engine/scene/Node.h"

namespace wb {

void DontDestroyGameobject::Awake() {
    GetNode().DontDestroyOnLoad();
}

}  // namespace wb
