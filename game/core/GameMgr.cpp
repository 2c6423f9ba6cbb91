#include "game/core/GameMgr.h"

namespace wb {

void GameMgr::OnDestroy() {
    // Nobody may reach a manager through a game manager that is gone.
    if (instance == this) {
        instance = nullptr;
    }
}

}  // namespace wb
