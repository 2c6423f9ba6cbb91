/*
 * Keeps the node holding the authored masks alive across scene changes.
 */
#include "game/core/LayermaskMgr.h"

#include "engine/scene/Node.h"

namespace wb {

void LayermaskMgr::Awake() {
    GetNode().DontDestroyOnLoad();
}

}  // namespace wb
