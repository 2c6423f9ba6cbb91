#pragma once

namespace wb {

class GameMgr;

/// Plays the game's sound effects and switches the effects level of the mixer.
class AudioMgr {
  public:
    explicit AudioMgr(GameMgr& gameMgr);

    GameMgr& gameMgr;
};

}  // namespace wb
