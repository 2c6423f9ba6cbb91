#pragma once

#include <functional>
#include <string>

#include "engine/routine/Routine.h"
#include "game/core/GameTypes.h"

namespace wb {

class GameMgr;

/// The game's web requests. Each runs as a routine on the game manager's node, so it outlives whoever
/// asked for it and its callback runs on the main thread.
class ServerMgr {
  public:
    /// (Success, body as text) or (Error, "").
    using Callback = std::function<void(HttpRequestCallback, const std::string&)>;

    explicit ServerMgr(GameMgr& gamemgr);

    /// Sends a GET for `url` and, when it completes, calls `callback` (may be empty) once: Error with an
    /// empty text after a connection error or an HTTP error status, else Success with the body. Stopping
    /// the returned routine (or deactivating the game manager's node) drops the request.
    RoutineHandle DownloadFromURL(const std::string& url, Callback callback = {});

    GameMgr& gameMgr;

  private:
    static Routine ieDownloadFromURL(std::string url, Callback callback);
};

}  // namespace wb
