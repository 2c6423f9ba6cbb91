/*
 * Converts between JSON text and the map of preference values. Reading tries each member as an
 * integer, then a float, then a string, and the way a number is written decides its type: 3 is an
 * integer and 3.0 a float. Writing keeps that difference, so a whole float does not come back as
 * an integer.
 */
#include "engine/prefs/PreferenceDocument.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace wb {
namespace {

// The parser stores non-negative integers as unsigned and negative ones as signed, so each form
// has its own range check. 2147483647 passes; 2147483648 gives empty and, not being a float
// either, is left out by the reader.
std::optional<int32_t> AsInt32(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        return v <= uint64_t{INT32_MAX} ? std::optional<int32_t>(static_cast<int32_t>(v)) : std::nullopt;
    }
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        return v >= INT32_MIN && v <= INT32_MAX ? std::optional<int32_t>(static_cast<int32_t>(v))
                                                : std::nullopt;
    }
    return std::nullopt;
}

// A number with a point or an exponent that a float holds: one beyond its range would become infinite,
// which the next save writes as null.
std::optional<float> AsFloat(const nlohmann::json& value) {
    if (!value.is_number_float()) {
        return std::nullopt;
    }
    const double v = value.get<double>();
    // 1e39 fits a double but not a float, whose limit is about 3.4e38, so it gives empty.
    return std::fabs(v) <= std::numeric_limits<float>::max() ? std::optional<float>(static_cast<float>(v))
                                                             : std::nullopt;
}

}  // namespace

std::optional<PreferenceValues> ReadPreferenceDocument(std::string_view text, std::string_view source,
                                                       std::string* whyNot) {
    // With exceptions off, broken text comes back as a discarded value.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded() || !document.is_object()) {
        if (whyNot != nullptr) {
            *whyNot = "it is not a JSON object";
        }
        return std::nullopt;
    }
    PreferenceValues values;
    for (auto it = document.begin(); it != document.end(); ++it) {
        const nlohmann::json& value = it.value();
        if (const std::optional<int32_t> whole = AsInt32(value)) {
            values[it.key()] = *whole;
        } else if (const std::optional<float> number = AsFloat(value)) {
            values[it.key()] = *number;
        } else if (value.is_string()) {
            values[it.key()] = value.get<std::string>();
        } else {
            Log::Warning("Preferences: ignored the value of \"" + it.key() + "\" in " + std::string(source) +
                         ": it is not a 32-bit integer, a float or a string");
        }
    }
    return values;
}

std::string WritePreferenceDocument(const PreferenceValues& values) {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& entry : values) {
        // The visitor assigns the held type itself. A float widens to double exactly, so narrowing
        // it after a read restores the same value.
        std::visit([&document, &entry](const auto& v) { document[entry.first] = v; }, entry.second);
    }
    // By default dump throws on bad UTF-8, so one bad string would stop the whole save.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace wb
