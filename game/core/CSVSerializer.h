#pragma once

#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "game/core/GameTypes.h"

namespace wb {

/// A table that does not fit its record type: a missing or empty table, a header key given twice, a cell
/// that does not convert. Rows count from 1 at the header row, as a spreadsheet shows them (blank lines
/// are not rows); row and column are 0 when the error is about the whole table or row.
class CsvDataError : public std::runtime_error {
  public:
    CsvDataError(std::string table, int row, int column, std::string columnName, std::string reason);

    const std::string& Table() const { return table_; }
    int Row() const { return row_; }
    /// 1-based column index.
    int Column() const { return column_; }
    const std::string& ColumnName() const { return columnName_; }
    const std::string& Reason() const { return reason_; }

  private:
    std::string table_;
    int row_;
    int column_;
    std::string columnName_;
    std::string reason_;
};

/// A cell that does not convert to its field's type (the reader adds table, row and column).
struct CsvValueError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// One field of a record type as the reader sees it: its name (matched against the header keys), a type
/// name for messages, and a setter that converts a non-empty cell and stores it (throws CsvValueError).
template <class Record>
struct CsvField {
    std::string name;
    std::string typeName;
    std::function<void(Record&, std::string_view)> setter;
};

/// A record type the reader can fill: default-constructible, with the list of its fields in declaration
/// order.
template <class T>
concept CsvRecord = std::default_initializable<T> && requires {
    { T::Fields() } -> std::convertible_to<std::span<const CsvField<T>>>;
};

namespace csv {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumNames<E>::values;
};

/// The type as a message shows it.
template <class T>
std::string TypeName() {
    if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, bool>) {
        return "bool";
    } else if constexpr (std::is_enum_v<T>) {
        return "enumeration";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(sizeof(T) * 8) + "-bit integer";
    } else if constexpr (std::is_floating_point_v<T>) {
        return sizeof(T) == sizeof(float) ? "float" : "double";
    } else if constexpr (IsVector<T>::value) {
        return "array of " + TypeName<typename T::value_type>();
    } else {
        static_assert(sizeof(T) == 0, "no CSV conversion for this field type");
    }
}

std::string_view TrimSpaces(std::string_view text);
bool ParseBool(std::string_view cell);
/// An integer with an optional sign and surrounding spaces, within [min, max].
int64_t ParseInteger(std::string_view cell, int64_t min, int64_t max);
/// A whole number from a cell with a point: read as a double, rounded to nearest, halves to even.
int64_t ParseRoundedInteger(std::string_view cell, int64_t min, int64_t max);
double ParseFloating(std::string_view cell);
std::vector<std::string_view> SplitArray(std::string_view cell);
[[noreturn]] void ThrowUnknownEnumName(std::string_view cell);

/// Converts one cell (or one piece of an array cell) to T.
template <class T>
T Convert(std::string_view cell) {
    if constexpr (std::is_same_v<T, std::string>) {
        return std::string(cell);
    } else if constexpr (std::is_same_v<T, bool>) {
        return ParseBool(cell);
    } else if constexpr (NamedEnum<T>) {
        for (const auto& [name, value] : EnumNames<T>::values) {
            if (name == cell) {
                return value;
            }
        }
        using U = std::underlying_type_t<T>;
        try {
            return static_cast<T>(
                ParseInteger(cell, std::numeric_limits<U>::min(), std::numeric_limits<U>::max()));
        } catch (const CsvValueError&) {
            ThrowUnknownEnumName(cell);
        }
    } else if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) <= sizeof(int64_t) && std::is_signed_v<T>,
                      "signed 16-, 32- or 64-bit integers");
        constexpr int64_t lo = std::numeric_limits<T>::min();
        constexpr int64_t hi = std::numeric_limits<T>::max();
        if (cell.find('.') != std::string_view::npos) {
            return static_cast<T>(ParseRoundedInteger(cell, lo, hi));
        }
        return static_cast<T>(ParseInteger(cell, lo, hi));
    } else if constexpr (std::is_floating_point_v<T>) {
        const double value = ParseFloating(cell);
        if constexpr (std::is_same_v<T, float>) {
            if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
                throw CsvValueError("\"" + std::string(cell) + "\" is out of the range of a float");
            }
        }
        return static_cast<T>(value);
    } else if constexpr (IsVector<T>::value) {
        T result;
        for (std::string_view piece : SplitArray(cell)) {
            result.push_back(Convert<typename T::value_type>(piece));
        }
        return result;
    } else {
        static_assert(sizeof(T) == 0, "no CSV conversion for this field type");
    }
}

}  // namespace csv

/// Describes a field of `Record` stored in `member`, converted by the type of the member.
template <class Record, class T>
CsvField<Record> MakeCsvField(std::string name, T Record::*member) {
    return CsvField<Record>{
        std::move(name), csv::TypeName<T>(),
        [member](Record& record, std::string_view cell) { record.*member = csv::Convert<T>(cell); }};
}

/// Reads CSV text into arrays of records by matching header names to record field names. Stateless.
///
/// Format: rows end at CR, LF or CR LF outside quotes; blank lines are no rows; cells are not trimmed. A
/// double quote opens a quoted section in which the separator and line ends are ordinary, "" and \" stand
/// for a quote and \n for a line feed; the closing quote ends the cell (and swallows a following
/// separator). A cell that ends at a separator is kept even when empty; an empty last cell of a row is not.
class CSVSerializer {
  public:
    using Row = std::vector<std::string>;
    /// Header key (exact header text, or its letters and digits in lower case) → 0-based column.
    using HeaderTable = std::unordered_map<std::string, int>;

    /// One record per data row of `text` (comma-separated), in order. Throws CsvDataError naming `table`.
    template <CsvRecord T>
    static std::vector<T> Deserialize(std::string_view text, std::string_view table = "") {
        return CreateArray<T>(ParseCSV(text, ','), table);
    }

    /// The rows of `text`, each a list of cells, for any separator character.
    static std::vector<Row> ParseCSV(std::string_view text, char separator);

    /// Header matching on rows[0], then one Create per further row. Throws CsvDataError; never returns
    /// part of the table.
    template <CsvRecord T>
    static std::vector<T> CreateArray(std::span<const Row> rows, std::string_view table = "") {
        if (rows.empty()) {
            throw CsvDataError(std::string(table), 0, 0, "",
                               "the table is missing or empty: it has no header row");
        }
        const HeaderTable header = BuildHeaderTable(rows[0], table);
        std::vector<T> records;
        records.reserve(rows.size() - 1);
        for (size_t r = 1; r < rows.size(); ++r) {
            try {
                records.push_back(Create<T>(rows[r], header));
            } catch (const CellError& e) {
                throw CsvDataError(std::string(table), static_cast<int>(r) + 1, e.column + 1,
                                   rows[0][static_cast<size_t>(e.column)], e.what());
            }
        }
        return records;
    }

    /// The header table of a header row. Registering a text that is already a key is an error.
    static HeaderTable BuildHeaderTable(const Row& header, std::string_view table = "");

    /// A record with default fields, each field filled from the cell of the column that matches its name.
    template <CsvRecord T>
    static T Create(const Row& cells, const HeaderTable& header) {
        T record{};
        for (const CsvField<T>& field : std::span<const CsvField<T>>(T::Fields())) {
            auto it = header.find(field.name);
            if (it == header.end() || static_cast<size_t>(it->second) >= cells.size()) {
                continue;
            }
            try {
                SetValue(record, field, cells[static_cast<size_t>(it->second)]);
            } catch (const CsvValueError& e) {
                throw CellError(it->second, "field " + field.name + " (" + field.typeName + "): " + e.what());
            }
        }
        return record;
    }

    /// Converts `cell` to the field's type and stores it; an empty cell leaves the field as it is.
    template <class T>
    static void SetValue(T& record, const CsvField<T>& field, std::string_view cell) {
        if (cell.empty()) {
            return;
        }
        field.setter(record, cell);
    }

  private:
    struct CellError : CsvValueError {
        CellError(int col, const std::string& reason) : CsvValueError(reason), column(col) {}
        int column;
    };
};

}  // namespace wb
