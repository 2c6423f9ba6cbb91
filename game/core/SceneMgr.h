#pragma once

namespace wb {

class GameMgr;

/// Puts the game back in home mode. The way into gameplay is the home screen's play action.
class SceneMgr {
  public:
    explicit SceneMgr(GameMgr& gamemgr) : gameMgr(gamemgr) {}

    /// Time scale back to 1, home canvases on and gameplay canvases off, the home screen shown and the
    /// gameplay screen hidden.
    void LoadSceneHome();

    GameMgr& gameMgr;
};

}  // namespace wb
