#pragma once

#include "engine/core/Event.h"

namespace wb {

class GameMgr;

/// A handler with no arguments and no result.
using OnEventNoPara = Event<>;

/// The game's event bus. A raise calls the handlers subscribed when it began, each once, in
/// subscription order; handlers that come or go during a raise only change later raises.
class GameEvents {
  public:
    explicit GameEvents(GameMgr& gamemgr) : gameMgr(gamemgr) {}

    GameMgr& gameMgr;
    /// Raised when the planet is regenerated or the player leaves gameplay: everything that is out
    /// (weapons, effects, shells) returns to its pool.
    OnEventNoPara onSwitchPlanet;
};

}  // namespace wb
