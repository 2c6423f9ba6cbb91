#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game/services/ModelConfigGameServer.h"

namespace wb {

class GameMgr;
class PrefsMgr;

/// The ad network's default unit identifiers of one platform.
struct AdUnitIds {
    std::string banner;
    std::string inter;
    std::string reward;
};

/// Where the configuration documents come from, and the built-in unit identifiers. Settings of the build.
struct RemoteConfigSettings {
    /// Scheme and host (and port) that the document paths are appended to.
    std::string configHost = "https://config.worldbreaker.example";
    // The ad network's published sample units: they serve test ads only, so a build that forgets to set
    // its own never shows real advertisements under someone else's account.
    AdUnitIds android{"ca-app-pub-3940256099942544/6300978111", "ca-app-pub-3940256099942544/1033173712",
                      "ca-app-pub-3940256099942544/5224354917"};
    AdUnitIds ios{"ca-app-pub-3940256099942544/2934735716", "ca-app-pub-3940256099942544/4411468910",
                  "ca-app-pub-3940256099942544/1712485313"};
};

/// The two configuration records (Android, iOS): built-in defaults, replaced by the last stored documents,
/// refreshed from the configuration host on request. Every reader uses Android_config, on every platform.
class RemoteConfigMgr {
  public:
    using ModelConfigGameServer = wb::ModelConfigGameServer;

    static constexpr std::string_view kAndroidDocumentPath = "/Adc/quarmel_android.json";
    static constexpr std::string_view kIosDocumentPath = "/Adc/quarmel_ios.json";

    /// Stores the back reference; the records stay all zero and empty until LoadDefaultConfig.
    explicit RemoteConfigMgr(GameMgr& gamemgr, RemoteConfigSettings settings = {});

    /// Builds both records from the defaults, then replaces each with its stored document when that is
    /// a JSON object (see ModelConfigGameServer::Parse); one that is not keeps the defaults, with a
    /// warning. Needs the game manager's prefsMgr.
    void LoadDefaultConfig();
    /// Downloads both documents (Android first, in the same frame); each that arrives and is a JSON object
    /// replaces its record and is stored exactly as received. Failures change nothing (one that arrives
    /// but does not parse is logged). Needs serverMgr and prefsMgr.
    void UpdateConfig();

    GameMgr& gameMgr;
    ModelConfigGameServer Ios_config;
    ModelConfigGameServer Android_config;
    RemoteConfigSettings settings;

  private:
    static ModelConfigGameServer Defaults(const AdUnitIds& units, int32_t bannerReload);
    ModelConfigGameServer AndroidDefaults() const;
    ModelConfigGameServer IosDefaults() const;
    void LoadStored(std::string_view key, const std::string& stored, ModelConfigGameServer& record);
    void Apply(const std::string& url, const std::string& text, ModelConfigGameServer& record,
               const ModelConfigGameServer& defaults, void (PrefsMgr::*store)(const std::string&));
};

}  // namespace wb
