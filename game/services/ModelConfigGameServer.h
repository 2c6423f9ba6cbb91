#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wb {

/// The configuration record that governs advertisements. One JSON object per document, with keys equal
/// to the field names. The flags switch a format on only when they are exactly 1.
struct ModelConfigGameServer {
    std::string version_name;
    int32_t version_code = 0;
    int32_t admob_show_banner = 0;
    int32_t admob_show_inter = 0;
    int32_t admob_show_native = 0;
    int32_t admob_show_reward = 0;
    int32_t inter_start = 0;
    /// Minimum game time between two interstitials, seconds.
    int32_t inter_delay = 0;
    std::string admob_banner;
    std::string admob_inter;
    std::string admob_native;
    std::string admob_reward;
    std::string admob_account;
    std::string product;
    int32_t update_mode = 0;
    std::string update_tile;
    std::string update_message;
    std::string update_action;
    std::string update_link;
    int32_t update_is_ads = 0;
    /// Seconds.
    int32_t banner_reload = 0;
    int32_t event_inter_play = 0;

    /// The record of a document. A field the document lacks is 0 or empty; keys that are no field are
    /// ignored. Empty when the text is not a JSON object or a field holds a value of the wrong type (a
    /// string for a number, a number outside 32 bits, a fraction).
    static std::optional<ModelConfigGameServer> Parse(std::string_view text);

    bool operator==(const ModelConfigGameServer&) const = default;
};

}  // namespace wb
