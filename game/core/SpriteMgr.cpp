/*
 * Keeps the node holding the authored sprites alive across scene changes.
 */
#include "game/core/SpriteMgr.h"

#include "engine/scene/Node.h"

namespace wb {

void SpriteMgr::Awake() {
    GetNode().DontDestroyOnLoad();
}

}  // namespace wb
