/*
 * Turns CSV text into rows of cells, maps header texts to columns, and converts single cells to
 * typed values. The reader templates in the header call these in that order: ParseCSV,
 * BuildHeaderTable on the first row, then the csv functions for each non-empty cell that matches a
 * field. A conversion reports failure as CsvValueError, which knows only the cell; the reader adds
 * table, row and column and rethrows it as CsvDataError. Nothing is kept between calls.
 */
#include "game/core/CSVSerializer.h"

#include <algorithm>

namespace wb {
namespace {

// Row and column count from 1, and a 0 drops that part of the message, as for an empty table,
// where there is no row to point at.
std::string Describe(std::string table, int row, int column, const std::string& columnName,
                     const std::string& reason) {
    std::string where = "CSV table \"" + (table.empty() ? std::string("(unnamed)") : table) + "\"";
    if (row > 0) {
        where += ", row " + std::to_string(row);
    }
    if (column > 0) {
        where += ", column " + std::to_string(column) + " \"" + columnName + "\"";
    }
    return where + ": " + reason;
}

// A fixed ASCII list rather than std::isspace, which depends on the locale and is undefined for
// negative char values.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Quoted(std::string_view cell) {
    return "\"" + std::string(cell) + "\"";
}

// Keeps ASCII letters and digits only, so "Max HP" and "max_hp" both become "maxhp". A header
// without any such character gives the empty key.
std::string NormalisedKey(std::string_view text) {
    std::string key;
    for (char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            key += c;
        } else if (c >= 'A' && c <= 'Z') {
            key += Lower(c);
        }
    }
    return key;
}

}  // namespace

// The base class is initialised before the members, so Describe reads the strings before they are
// moved from.
CsvDataError::CsvDataError(std::string table, int row, int column, std::string columnName, std::string reason)
    : std::runtime_error(Describe(table, row, column, columnName, reason)),
      table_(std::move(table)),
      row_(row),
      column_(column),
      columnName_(std::move(columnName)),
      reason_(std::move(reason)) {}

// A small state machine with one flag, inQuotes. For example, a"b,c"d with a comma separator gives
// the cells ab,c and d: the quote joins the text before it, and its closing quote ends the cell
// even without a separator.
std::vector<CSVSerializer::Row> CSVSerializer::ParseCSV(std::string_view text, char separator) {
    std::vector<Row> rows;
    Row row;
    std::string cell;
    bool inQuotes = false;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        // The '\0' is only a filler at the end of the text; hasNext tells it from a real NUL byte,
        // which may also be the separator.
        const char next = i + 1 < n ? text[i + 1] : '\0';
        const bool hasNext = i + 1 < n;
        if (inQuotes) {
            // Escapes are tested before the closing quote; otherwise the first quote of a doubled
            // pair would end the cell.
            if ((c == '\\' || c == '"') && hasNext && next == '"') {
                cell += '"';
                ++i;
            } else if (c == '\\' && hasNext && next == 'n') {
                cell += '\n';
                ++i;
            } else if (c == '"') {
                // The closing quote ends the cell at once.
                row.push_back(std::move(cell));
                // A moved-from string has an unspecified value, so it is cleared before it
                // collects the next cell.
                cell.clear();
                inQuotes = false;
                if (hasNext && next == separator) {
                    ++i;
                }
            } else {
                cell += c;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            // An empty last cell is dropped here, so "a," gives one cell. A quoted empty one was
            // already stored at its closing quote, so a,"" gives two. For CR LF, the LF finds an
            // empty row and adds nothing.
            if (!cell.empty()) {
                row.push_back(std::move(cell));
                cell.clear();
            }
            if (!row.empty()) {
                rows.push_back(std::move(row));
                row.clear();
            }
        } else if (c == separator) {
            row.push_back(std::move(cell));
            cell.clear();
        } else if (c == '"') {
            inQuotes = true;  // text before the quote stays part of the cell
        } else {
            cell += c;
        }
    }
    // The last row may lack a line end, and a quote still open here has taken the rest of the text
    // into its cell.
    if (!cell.empty()) {
        row.push_back(std::move(cell));
    }
    if (!row.empty()) {
        rows.push_back(std::move(row));
    }
    return rows;
}

CSVSerializer::HeaderTable CSVSerializer::BuildHeaderTable(const Row& header, std::string_view table) {
    HeaderTable keys;
    for (size_t i = 0; i < header.size(); ++i) {
        const int column = static_cast<int>(i);
        const std::string& text = header[i];
        // The lookup also hits normalised keys, so order matters: "Max HP" followed by "maxhp"
        // throws, while "maxhp" followed by "Max HP" passes and "maxhp" stays with the first
        // column. Two empty header cells collide as well.
        if (auto it = keys.find(text); it != keys.end()) {
            throw CsvDataError(std::string(table), 1, column + 1, text,
                               "the header key \"" + text + "\" is already taken by column " +
                                   std::to_string(it->second + 1) + " \"" +
                                   header[static_cast<size_t>(it->second)] + "\"");
        }
        keys.emplace(text, column);
        keys.emplace(NormalisedKey(text), column);  // only when no such key exists yet
    }
    return keys;
}

namespace csv {

std::string_view TrimSpaces(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool ParseBool(std::string_view cell) {
    const std::string_view word = TrimSpaces(cell);
    // Only the cell's side is lowered, so the expected word must be given in lower case.
    auto equalsIgnoringCase = [&](std::string_view expected) {
        return word.size() == expected.size() && std::equal(word.begin(), word.end(), expected.begin(),
                                                            [](char a, char b) { return Lower(a) == b; });
    };
    if (equalsIgnoringCase("true")) {
        return true;
    }
    if (equalsIgnoringCase("false")) {
        return false;
    }
    throw CsvValueError(Quoted(cell) + " is not a bool (true or false)");
}

// The sign is taken off by hand and the digits are read as an unsigned magnitude. Each bound is
// checked on its own side of zero, so min must not be above 0 nor max below it.
int64_t ParseInteger(std::string_view cell, int64_t min, int64_t max) {
    std::string_view digits = TrimSpaces(cell);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // Requiring a digit here rejects an empty cell, a lone sign and a second sign as in "+-5".
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') {
        throw CsvValueError(Quoted(cell) + " is not an integer");
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error == std::errc::result_out_of_range) {
        throw CsvValueError(Quoted(cell) + " is out of the integer's range");
    }
    // Parsing stops at the first character that is not a digit, so "12x" is caught by the end not
    // being reached.
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        throw CsvValueError(Quoted(cell) + " is not an integer");
    }
    // Adding 1 before negating avoids overflow at INT64_MIN. For min -32768 the limit is 32767 + 1
    // = 32768; for min 0 the unsigned sum wraps to 0, so "-0" passes and "-1" does not.
    const uint64_t limit = negative ? static_cast<uint64_t>(-(min + 1)) + 1 : static_cast<uint64_t>(max);
    if (magnitude > limit) {
        throw CsvValueError(Quoted(cell) + " is out of the integer's range");
    }
    // Negating through unsigned keeps the most negative value exact.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

double ParseFloating(std::string_view cell) {
    std::string_view number = TrimSpaces(cell);
    // from_chars takes no leading '+'; a sign after it would be a second sign.
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
            throw CsvValueError(Quoted(cell) + " is not a number");
        }
    }
    double value = 0.0;
    // from_chars ignores the locale, so the decimal mark is a point. It also accepts "inf" and
    // "nan", so the result need not be finite.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range) {
        throw CsvValueError(Quoted(cell) + " is out of the number's range");
    }
    if (number.empty() || error != std::errc{} || end != number.data() + number.size()) {
        throw CsvValueError(Quoted(cell) + " is not a number");
    }
    return value;
}

int64_t ParseRoundedInteger(std::string_view cell, int64_t min, int64_t max) {
    const double value = ParseFloating(cell);
    // Halves go to the even neighbour (2.5 → 2, 3.5 → 4), independent of the FPU rounding mode.
    double rounded = std::floor(value);
    // floor rounds down for negatives too, so the fraction is never negative: -2.5 gives -3 and
    // 0.5, and as -3 is odd the result is -2.
    const double fraction = value - rounded;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(rounded, 2.0) != 0.0)) {
        rounded += 1.0;
    }
    // 2^63 is exact as a double; anything at or above it does not fit.
    if (!std::isfinite(rounded) || rounded < static_cast<double>(min) ||
        rounded >= -static_cast<double>(INT64_MIN) || static_cast<int64_t>(rounded) > max) {
        // The bounds apply after rounding: for 16 bits "-32768.5" becomes -32768 and fits, while
        // "32767.5" becomes 32768 and fails. The checks against min and 2^63 come before the cast,
        // which is undefined for a double outside int64_t.
        throw CsvValueError(Quoted(cell) + " is out of the integer's range");
    }
    return static_cast<int64_t>(rounded);
}

// The pieces are views into the cell and must not outlive it. There is one more piece than commas:
// "1,,3" gives "1", "" and "3", and an empty piece fails in a number array. Pieces are not trimmed
// here.
std::vector<std::string_view> SplitArray(std::string_view cell) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (true) {
        const size_t comma = cell.find(',', start);
        if (comma == std::string_view::npos) {
            pieces.push_back(cell.substr(start));
            return pieces;
        }
        pieces.push_back(cell.substr(start, comma - start));
        start = comma + 1;
    }
}

// Convert ends here when no name equals the cell exactly and ParseInteger refuses it too, so a
// number outside the underlying type's range gets this message as well.
void ThrowUnknownEnumName(std::string_view cell) {
    throw CsvValueError(Quoted(cell) + " is neither the name nor the number of a value of the enumeration");
}

}  // namespace csv
}  // namespace wb
