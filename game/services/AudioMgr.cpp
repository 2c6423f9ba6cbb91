#include "game/services/AudioMgr.h"

namespace wb {

AudioMgr::AudioMgr(GameMgr& gamemgr) : gameMgr(gamemgr) {}

}  // namespace wb
