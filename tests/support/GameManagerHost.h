#pragma once

#include "engine/scene/Node.h"
#include "game/core/GameMgr.h"

namespace wb::test {

/// A game manager that only hosts the managers a test builds by hand (its own start-up is off).
inline GameMgr& ManagerHost(Node& node) {
    GameMgr& host = node.AddComponent<GameMgr>();
    host.buildManagersOnStart = false;
    return host;
}

}  // namespace wb::test
