#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace wb {

/// What the preference store keeps under a key.
using PreferenceValue = std::variant<int32_t, float, std::string>;
using PreferenceValues = std::map<std::string, PreferenceValue, std::less<>>;

/// The values of a preference file's text: a JSON object whose members are 32-bit integers, floats (within
/// a float's range) or strings. A member of any other kind is left out with a warning that names it and
/// `source`. Empty, with the reason in `whyNot`, when the text is not a JSON object.
std::optional<PreferenceValues> ReadPreferenceDocument(std::string_view text, std::string_view source,
                                                       std::string* whyNot = nullptr);

/// The text of a preference file holding `values`, which ReadPreferenceDocument reads back as they are. A
/// string that is not UTF-8 has its bad bytes replaced (U+FFFD).
std::string WritePreferenceDocument(const PreferenceValues& values);

}  // namespace wb
