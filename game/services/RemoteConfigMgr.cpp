#include "game/services/RemoteConfigMgr.h"

#include "engine/core/Assert.h"
#include "game/core/GameMgr.h"
#include "game/services/PrefsMgr.h"
#include "game/services/ServerMgr.h"

namespace wb {

RemoteConfigMgr::RemoteConfigMgr(GameMgr& gamemgr, RemoteConfigSettings initial)
    : gameMgr(gamemgr), settings(std::move(initial)) {}

RemoteConfigMgr::ModelConfigGameServer RemoteConfigMgr::Defaults(const AdUnitIds& units) {
    ModelConfigGameServer config;
    config.admob_show_banner = 1;
    config.admob_show_inter = 1;
    config.admob_show_native = 1;
    config.admob_show_reward = 1;
    config.inter_start = 0;
    config.inter_delay = 60;
    config.admob_banner = units.banner;
    config.admob_inter = units.inter;
    config.admob_reward = units.reward;
    config.admob_native = "";
    return config;
}

void RemoteConfigMgr::LoadDefaultConfig() {
    Expect(gameMgr.prefsMgr != nullptr, "LoadDefaultConfig needs the preferences manager");
    Android_config = Defaults(settings.android);
    Ios_config = Defaults(settings.ios);
    Ios_config.banner_reload = 60;

    // A stored document replaces the record as a whole; one that does not parse is ignored.
    if (const std::string stored = gameMgr.prefsMgr->AndroidConfig(); !stored.empty()) {
        if (auto parsed = ModelConfigGameServer::Parse(stored)) {
            Android_config = std::move(*parsed);
        }
    }
    if (const std::string stored = gameMgr.prefsMgr->IOSConfig(); !stored.empty()) {
        if (auto parsed = ModelConfigGameServer::Parse(stored)) {
            Ios_config = std::move(*parsed);
        }
    }
}

void RemoteConfigMgr::UpdateConfig() {
    Expect(gameMgr.serverMgr != nullptr && gameMgr.prefsMgr != nullptr,
           "UpdateConfig needs the server and preferences managers");
    // The callbacks run in routines on the game manager's node, and the game manager owns this manager.
    gameMgr.serverMgr->DownloadFromURL(settings.configHost + std::string(kAndroidDocumentPath),
                                       [this](HttpRequestCallback result, const std::string& text) {
                                           if (result != HttpRequestCallback::Success) {
                                               return;
                                           }
                                           if (auto parsed = ModelConfigGameServer::Parse(text)) {
                                               Android_config = std::move(*parsed);
                                               gameMgr.prefsMgr->AndroidConfig(text);
                                           }
                                       });
    gameMgr.serverMgr->DownloadFromURL(settings.configHost + std::string(kIosDocumentPath),
                                       [this](HttpRequestCallback result, const std::string& text) {
                                           if (result != HttpRequestCallback::Success) {
                                               return;
                                           }
                                           if (auto parsed = ModelConfigGameServer::Parse(text)) {
                                               Ios_config = std::move(*parsed);
                                               gameMgr.prefsMgr->IOSConfig(text);
                                           }
                                       });
}

}  // namespace wb
