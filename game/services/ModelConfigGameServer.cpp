#include "game/services/ModelConfigGameServer.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace wb {
namespace {

using Json = nlohmann::json;

// A present field of the wrong type rejects the whole document.
bool Read(const Json& document, const char* key, std::string& field) {
    auto it = document.find(key);
    if (it == document.end()) {
        return true;
    }
    if (!it->is_string()) {
        return false;
    }
    field = it->get<std::string>();
    return true;
}

bool Read(const Json& document, const char* key, int32_t& field) {
    auto it = document.find(key);
    if (it == document.end()) {
        return true;
    }
    if (it->is_number_unsigned()) {
        const uint64_t value = it->get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return false;
        }
        field = static_cast<int32_t>(value);
        return true;
    }
    if (it->is_number_integer()) {
        const int64_t value = it->get<int64_t>();
        if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
            return false;
        }
        field = static_cast<int32_t>(value);
        return true;
    }
    return false;
}

}  // namespace

std::optional<ModelConfigGameServer> ModelConfigGameServer::Parse(std::string_view text) {
    const Json document = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        return std::nullopt;
    }
    ModelConfigGameServer config;
    const bool ok = Read(document, "version_name", config.version_name) &&
                    Read(document, "version_code", config.version_code) &&
                    Read(document, "admob_show_banner", config.admob_show_banner) &&
                    Read(document, "admob_show_inter", config.admob_show_inter) &&
                    Read(document, "admob_show_native", config.admob_show_native) &&
                    Read(document, "admob_show_reward", config.admob_show_reward) &&
                    Read(document, "inter_start", config.inter_start) &&
                    Read(document, "inter_delay", config.inter_delay) &&
                    Read(document, "admob_banner", config.admob_banner) &&
                    Read(document, "admob_inter", config.admob_inter) &&
                    Read(document, "admob_native", config.admob_native) &&
                    Read(document, "admob_reward", config.admob_reward) &&
                    Read(document, "admob_account", config.admob_account) &&
                    Read(document, "product", config.product) &&
                    Read(document, "update_mode", config.update_mode) &&
                    Read(document, "update_tile", config.update_tile) &&
                    Read(document, "update_message", config.update_message) &&
                    Read(document, "update_action", config.update_action) &&
                    Read(document, "update_link", config.update_link) &&
                    Read(document, "update_is_ads", config.update_is_ads) &&
                    Read(document, "banner_reload", config.banner_reload) &&
                    Read(document, "event_inter_play", config.event_inter_play);
    if (!ok) {
        return std::nullopt;
    }
    return config;
}

}  // namespace wb
