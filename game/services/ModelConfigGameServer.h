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

    /// Deeper documents are refused before they are parsed.
    static constexpr int kMaxNesting = 64;

    /// The record of a document, read field by field: a whole number fills an integer field (30.0 too),
    /// a boolean a 0/1 flag, text a string field; a field the document lacks or holds as null is 0 or
    /// empty. A value that cannot be read (text where a number belongs, a fraction, a number outside
    /// 32 bits) is logged by name and the field keeps its value in `defaults`. Keys that are no field are
    /// ignored. Empty, with the reason in `whyNot`, when the text is not a JSON object or is nested deeper
    /// than kMaxNesting.
    static std::optional<ModelConfigGameServer> Parse(std::string_view text,
                                                      const ModelConfigGameServer& defaults,
                                                      std::string* whyNot = nullptr);
    /// Parse over a record of zeros and empty strings.
    static std::optional<ModelConfigGameServer> Parse(std::string_view text);
    /// Whether no bracket of `text` outside strings opens more than `maxDepth` levels. One pass, no
    /// parsing: cheap on any text.
    static bool NestingWithin(std::string_view text, int maxDepth);

    bool operator==(const ModelConfigGameServer&) const = default;
};

}  // namespace wb
