/*
 * Keeps the node holding the authored materials alive across scene changes.
 */
#include "game/core/MaterialMgr.h"

#include "engine/scene/Node.h"

namespace wb {

void MaterialMgr::Awake() {
    GetNode().DontDestroyOnLoad();
}

}  // namespace wb
