// ParseCSV with any separator, then the whole reader over a record of every field kind.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/core/CSVSerializer.h"
#include "game/core/DataPlanet.h"

namespace {

// Has a field for text, bool, three widths of signed integer, both floating types, an enumeration
// and arrays, so that the conversion branches of csv::Convert can be reached through one record.
struct Everything {
    std::string text;
    bool flag = false;
    int16_t small = 0;
    int32_t whole = 0;
    int64_t big = 0;
    float ratio = 0.0f;
    double precise = 0.0;
    wb::WeaponType weapon = wb::WeaponType::None;
    std::vector<int32_t> numbers;
    std::vector<wb::PlanetType> planets;

    // The span only refers to the fields, so the array behind it is static and outlives the call.
    // The names are plain lower-case letters, so a header such as "Big" also finds its field,
    // through its normalised key.
    static std::span<const wb::CsvField<Everything>> Fields() {
        static const std::array<wb::CsvField<Everything>, 10> fields{
            wb::MakeCsvField("text", &Everything::text),
            wb::MakeCsvField("flag", &Everything::flag),
            wb::MakeCsvField("small", &Everything::small),
            wb::MakeCsvField("whole", &Everything::whole),
            wb::MakeCsvField("big", &Everything::big),
            wb::MakeCsvField("ratio", &Everything::ratio),
            wb::MakeCsvField("precise", &Everything::precise),
            wb::MakeCsvField("weapon", &Everything::weapon),
            wb::MakeCsvField("numbers", &Everything::numbers),
            wb::MakeCsvField("planets", &Everything::planets),
        };
        return fields;
    }
};

template <class Record>
void ReadAll(std::string_view text) {
    // CsvDataError is the one accepted refusal, and a text without rows ends there before the
    // counts are compared. Any other exception leaves the function and stops the fuzzer.
    try {
        const auto records = wb::CSVSerializer::Deserialize<Record>(text, "fuzz");
        const auto rows = wb::CSVSerializer::ParseCSV(text, ',');
        // Exactly one record per data row, or an error: never part of a table.
        if (records.size() + 1 != rows.size()) {
            std::abort();
        }
    } catch (const wb::CsvDataError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the separator and the rest is the table: ";a;b" parses "a;b" with ';'.
    // ReadAll then reads the same text with commas.
    const char separator = static_cast<char>(data[0]);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const auto& row : wb::CSVSerializer::ParseCSV(text, separator)) {
        if (row.empty()) {
            std::abort();  // a row is kept only with at least one cell
        }
    }
    ReadAll<wb::DataPlanet>(text);
    ReadAll<Everything>(text);
    return 0;
}
