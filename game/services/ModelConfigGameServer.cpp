/*
 * Turns the text of a configuration document into a record. Parse first bounds the bracket depth,
 * then hands the text to the JSON library, and finally walks kFields, a table that pairs each key
 * with the member it fills. The variant in each row decides how a value is read, reset and
 * described, so the helpers need no code per field. Text that is refused as a whole yields no
 * record, while one bad value costs only its own field.
 */
#include "game/services/ModelConfigGameServer.h"

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Log.h"

namespace wb {
namespace {

using Json = nlohmann::json;
using Config = ModelConfigGameServer;

// A flag is an integer field that a boolean may also fill (true 1, false 0).
struct Flag {
    // A type of its own, since the helpers pick a variant alternative by type and a second plain
    // int32_t pointer would be ambiguous.
    int32_t Config::*member;
};
using Member = std::variant<std::string Config::*, int32_t Config::*, Flag>;

// One row per field: the key looked up in the document and the member it fills. A member without a
// row would keep its value from the defaults whatever the document says.
struct Field {
    const char* name;
    Member member;
};

// Declaration order, which is also the order of the log lines.
const std::array<Field, 22> kFields{{
    {"version_name", &Config::version_name},
    {"version_code", &Config::version_code},
    {"admob_show_banner", Flag{&Config::admob_show_banner}},
    {"admob_show_inter", Flag{&Config::admob_show_inter}},
    {"admob_show_native", Flag{&Config::admob_show_native}},
    {"admob_show_reward", Flag{&Config::admob_show_reward}},
    {"inter_start", &Config::inter_start},
    {"inter_delay", &Config::inter_delay},
    {"admob_banner", &Config::admob_banner},
    {"admob_inter", &Config::admob_inter},
    {"admob_native", &Config::admob_native},
    {"admob_reward", &Config::admob_reward},
    {"admob_account", &Config::admob_account},
    {"product", &Config::product},
    {"update_mode", &Config::update_mode},
    {"update_tile", &Config::update_tile},
    {"update_message", &Config::update_message},
    {"update_action", &Config::update_action},
    {"update_link", &Config::update_link},
    {"update_is_ads", Flag{&Config::update_is_ads}},
    {"banner_reload", &Config::banner_reload},
    {"event_inter_play", &Config::event_inter_play},
}};

// A whole number within 32 bits, also when written with a point (30.0, 3e1).
std::optional<int32_t> WholeNumber(const Json& value) {
    // Both limits fit a double exactly, so the comparisons below lose nothing at the edges.
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    // The parser gives integers without a minus sign as unsigned: 2147483647 passes, 2147483648 is
    // one too many.
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        return v <= static_cast<uint64_t>(hi) ? std::optional<int32_t>(static_cast<int32_t>(v))
                                              : std::nullopt;
    }
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        return v >= lo && v <= hi ? std::optional<int32_t>(static_cast<int32_t>(v)) : std::nullopt;
    }
    // 30.0 and 3e1 arrive here and give 30; 30.5 fails the trunc test. The range test comes before
    // the cast because converting a double that does not fit is undefined.
    if (value.is_number_float()) {
        const double v = value.get<double>();
        return std::isfinite(v) && std::trunc(v) == v && v >= lo && v <= hi
                   ? std::optional<int32_t>(static_cast<int32_t>(v))
                   : std::nullopt;
    }
    return std::nullopt;
}

const char* KindOf(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return "text";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_float:
            return "a fraction or a number outside 32 bits";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a number outside 32 bits";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        default:
            return "a value of another kind";
    }
}

// Reads one present, non-null value into `config`; false when it cannot be read as the field's type.
bool ReadValue(const Json& value, const Member& member, Config& config) {
    if (const auto* text = std::get_if<std::string Config::*>(&member)) {
        if (!value.is_string()) {
            return false;
        }
        config.*(*text) = value.get<std::string>();
        return true;
    }
    // A flag that holds no boolean is read like any whole number, so 2 is stored as 2 and not
    // reduced to 1.
    int32_t Config::*whole = nullptr;
    if (const auto* flag = std::get_if<Flag>(&member)) {
        whole = flag->member;
        if (value.is_boolean()) {
            config.*whole = value.get<bool>() ? 1 : 0;
            return true;
        }
    } else {
        whole = std::get<int32_t Config::*>(member);
    }
    // The member is written only on success, so after a failure it still holds the default that
    // Parse reports as kept.
    const std::optional<int32_t> number = WholeNumber(value);
    if (number) {
        config.*whole = *number;
    }
    return number.has_value();
}

std::string Describe(const Config& config, const Member& member) {
    if (const auto* text = std::get_if<std::string Config::*>(&member)) {
        return "\"" + config.*(*text) + "\"";
    }
    const auto* flag = std::get_if<Flag>(&member);
    return std::to_string(config.*(flag != nullptr ? flag->member : std::get<int32_t Config::*>(member)));
}

const char* Expected(const Member& member) {
    return std::holds_alternative<std::string Config::*>(member) ? "text"
           : std::holds_alternative<Flag>(member)                ? "a whole number or a boolean"
                                                                 : "a whole number";
}

void Reset(Config& config, const Member& member) {
    if (const auto* text = std::get_if<std::string Config::*>(&member)) {
        (config.*(*text)).clear();
    } else if (const auto* flag = std::get_if<Flag>(&member)) {
        config.*(flag->member) = 0;
    } else {
        config.*(std::get<int32_t Config::*>(member)) = 0;
    }
}

}  // namespace

bool ModelConfigGameServer::NestingWithin(std::string_view text, int maxDepth) {
    // Example with maxDepth 1: [1] reaches depth 1 and passes; in [[1]] the second bracket makes
    // it 2 and the scan stops.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i;  // the escaped character cannot end the string
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket is ignored rather than taking the depth below zero, which
            // would let later brackets open more levels than allowed.
            --depth;
        }
    }
    // Unclosed brackets or strings pass too; whether the text is valid JSON is left to the parser.
    return true;
}

std::optional<ModelConfigGameServer> ModelConfigGameServer::Parse(std::string_view text,
                                                                  const ModelConfigGameServer& defaults,
                                                                  std::string* whyNot) {
    const auto refuse = [whyNot](std::string reason) {
        if (whyNot != nullptr) {
            *whyNot = std::move(reason);
        }
        return std::nullopt;
    };
    // Checked before the parser sees the text: a deep document costs it time (and stack) per level.
    if (!NestingWithin(text, kMaxNesting)) {
        return refuse("it is nested deeper than " + std::to_string(kMaxNesting) + " levels");
    }
    // With exceptions off, malformed text gives a discarded value instead of a throw.
    const Json document = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        return refuse("it is not valid JSON");
    }
    // Needed before the loop: a lookup in an array or a number finds no key, so every field would
    // be reset and the text accepted.
    if (!document.is_object()) {
        return refuse("it is not a JSON object");
    }
    // The defaults survive only where a value is unreadable. With 60 as the default for
    // inter_delay, the text "abc" keeps 60, but a document without the key gives 0.
    ModelConfigGameServer config = defaults;
    for (const Field& field : kFields) {
        auto it = document.find(field.name);
        // A missing field and a null one read as 0 or empty.
        if (it == document.end() || it->is_null()) {
            Reset(config, field.member);
        } else if (!ReadValue(*it, field.member, config)) {
            Log::Warning(std::string("Configuration: \"") + field.name + "\" holds " + KindOf(*it) +
                         " where " + Expected(field.member) + " belongs; keeping " +
                         Describe(config, field.member));
        }
    }
    return config;
}

std::optional<ModelConfigGameServer> ModelConfigGameServer::Parse(std::string_view text) {
    return Parse(text, ModelConfigGameServer{});
}

}  // namespace wb
