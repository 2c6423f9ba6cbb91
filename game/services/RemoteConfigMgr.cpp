/*
 * Fills the two configuration records in two stages. LoadDefaultConfig sets the built-in values
 * and lays the stored documents over them; UpdateConfig downloads fresh ones, and Apply puts each
 * into its record and into the preferences, where the next LoadDefaultConfig finds it. Both paths
 * parse over the same built-in defaults, so a document yields the same record on arrival and after
 * a restart.
 */
#include "game/services/RemoteConfigMgr.h"

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "game/core/GameMgr.h"
#include "game/services/PrefsMgr.h"
#include "game/services/ServerMgr.h"

namespace wb {

RemoteConfigMgr::RemoteConfigMgr(GameMgr& gamemgr, RemoteConfigSettings initial)
    : gameMgr(gamemgr), settings(std::move(initial)) {}

RemoteConfigMgr::ModelConfigGameServer RemoteConfigMgr::Defaults(const AdUnitIds& units,
                                                                 int32_t bannerReload) {
    // What is not set here stays 0 or empty. These values stand only without a usable document or
    // for a field whose value cannot be read; a key the document omits becomes 0 or empty instead.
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
    config.banner_reload = bannerReload;
    return config;
}

RemoteConfigMgr::ModelConfigGameServer RemoteConfigMgr::AndroidDefaults() const {
    return Defaults(settings.android, 0);
}

RemoteConfigMgr::ModelConfigGameServer RemoteConfigMgr::IosDefaults() const {
    return Defaults(settings.ios, 60);
}

void RemoteConfigMgr::LoadDefaultConfig() {
    Expect(gameMgr.prefsMgr != nullptr, "LoadDefaultConfig needs the preferences manager");
    // The defaults come first because LoadStored takes the current record as the base to parse
    // over.
    Android_config = AndroidDefaults();
    Ios_config = IosDefaults();
    // A stored document replaces the record as a whole; one that does not parse leaves the defaults.
    LoadStored(gameMgr.prefsMgr->PrefAndroidConfig, gameMgr.prefsMgr->AndroidConfig(), Android_config);
    LoadStored(gameMgr.prefsMgr->PrefIOSConfig, gameMgr.prefsMgr->IOSConfig(), Ios_config);
}

void RemoteConfigMgr::LoadStored(std::string_view key, const std::string& stored,
                                 ModelConfigGameServer& record) {
    // Having nothing stored is normal before the first successful download, so there is no
    // warning.
    if (stored.empty()) {
        return;
    }
    std::string whyNot;
    // Parse works on a copy, so the record can be both its defaults and its target and is
    // untouched on failure.
    if (auto parsed = ModelConfigGameServer::Parse(stored, record, &whyNot)) {
        record = std::move(*parsed);
        return;
    }
    Log::Warning("RemoteConfigMgr: the stored \"" + std::string(key) +
                 "\" is not a configuration document (" + whyNot + "); keeping the built-in defaults");
}

void RemoteConfigMgr::Apply(const std::string& url, const std::string& text, ModelConfigGameServer& record,
                            const ModelConfigGameServer& defaults,
                            void (PrefsMgr::*store)(const std::string&)) {
    std::string whyNot;
    auto parsed = ModelConfigGameServer::Parse(text, defaults, &whyNot);
    if (!parsed) {
        Log::Warning("RemoteConfigMgr: " + url + " is not a configuration document (" + whyNot +
                     "); keeping the current record");
        return;
    }
    // Reached only once the text has parsed, so a bad download never overwrites a good stored
    // document.
    record = std::move(*parsed);
    (gameMgr.prefsMgr.get()->*store)(text);  // exactly as received
}

void RemoteConfigMgr::UpdateConfig() {
    Expect(gameMgr.serverMgr != nullptr && gameMgr.prefsMgr != nullptr,
           "UpdateConfig needs the server and preferences managers");
    // The callbacks run in routines on the game manager's node, and the game manager owns this manager.
    const std::string androidUrl = settings.configHost + std::string(kAndroidDocumentPath);
    // The URL is captured by value because the local may be gone when the callback runs.
    gameMgr.serverMgr->DownloadFromURL(
        androidUrl, [this, androidUrl](HttpRequestCallback result, const std::string& text) {
            if (result == HttpRequestCallback::Success) {
                // The type of Apply's last parameter picks the setter among the two AndroidConfig
                // overloads.
                Apply(androidUrl, text, Android_config, AndroidDefaults(), &PrefsMgr::AndroidConfig);
            }
        });
    const std::string iosUrl = settings.configHost + std::string(kIosDocumentPath);
    gameMgr.serverMgr->DownloadFromURL(
        iosUrl, [this, iosUrl](HttpRequestCallback result, const std::string& text) {
            if (result == HttpRequestCallback::Success) {
                Apply(iosUrl, text, Ios_config, IosDefaults(), &PrefsMgr::IOSConfig);
            }
        });
}

}  // namespace wb
