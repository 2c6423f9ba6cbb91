#include "game/services/ServerMgr.h"

#include <memory>
#include <optional>

#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "game/core/GameMgr.h"

namespace wb {

ServerMgr::ServerMgr(GameMgr& gamemgr) : gameMgr(gamemgr) {}

RoutineHandle ServerMgr::DownloadFromURL(const std::string& url, Callback callback) {
    return gameMgr.StartRoutine(ieDownloadFromURL(url, std::move(callback)));
}

Routine ServerMgr::ieDownloadFromURL(std::string url, Callback callback) {
    auto response = std::make_shared<std::optional<HttpResponse>>();
    HttpClient& client = HttpClient::Get();
    const HttpClient::RequestId id = client.Get(url, [response](const HttpResponse& r) { *response = r; });

    // A routine stopped before the answer came drops its request.
    struct DropUnfinished {
        HttpClient::RequestId id;
        std::shared_ptr<std::optional<HttpResponse>> response;
        ~DropUnfinished() {
            // The client may be gone already when the engine shuts down.
            HttpClient* http = HttpClient::Find();
            if (!response->has_value() && http != nullptr) {
                http->Cancel(id);
            }
        }
    } guard{id, response};

    // A named awaiter: g++ 12 destroys a temporary one's lambda twice inside a coroutine.
    const WaitUntil answered([response] { return response->has_value(); });
    co_await answered;

    const HttpResponse& result = **response;
    if (!result.Ok()) {
        Log::Warning("ServerMgr: GET " + url + " failed: " + result.error);
    }
    if (callback) {
        if (result.Ok()) {
            callback(HttpRequestCallback::Success, result.body);
        } else {
            callback(HttpRequestCallback::Error, std::string());
        }
    }
}

}  // namespace wb
